#pragma once
// The dealer's weighted dice: each die draws a face from its own list of 26 faces, in which
// 1 and 6 appear five times and 2..5 four times (5/26 and 4/26). Shuffling a list changes
// the order of its faces, never their weights.
#include <cstdint>
#include <vector>

namespace sicbo {

// The 26 faces in the order the table is built with.
std::vector<int32_t> WeightedDiceFaces();

// Shuffles the list twice with the game's random source (GenerateDiceFrequency).
void GenerateDiceFrequency(std::vector<int32_t>& DiceFreq);

// A uniformly random element of the list (face 1 when the list is empty).
int32_t DrawDie(const std::vector<int32_t>& DiceFreq);

}  // namespace sicbo

/*
 * Supplies the face list, shuffles it in place and picks one element by random index without
 * removing it, so a list never runs out.
 */
#include "single/dice_weights.h"

#include "engine/random.h"
#include "player/csharp_extensions.h"

namespace sicbo {

std::vector<int32_t> WeightedDiceFaces() {
    return {6, 6, 6, 6, 6, 1, 1, 1, 1, 1, 4, 4, 4, 4, 5, 5, 5, 5, 2, 2, 2, 2, 3, 3, 3, 3};
}

void GenerateDiceFrequency(std::vector<int32_t>& DiceFreq) {
    CSharpExtensions::ShuffleContent(DiceFreq);
    CSharpExtensions::ShuffleContent(DiceFreq);
}

int32_t DrawDie(const std::vector<int32_t>& DiceFreq) {
    // An empty list has no valid index for the draw below.
    if (DiceFreq.empty()) return 1;
    return DiceFreq[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(DiceFreq.size())))];
}

}  // namespace sicbo

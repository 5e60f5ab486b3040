#pragma once
// The game's sound clips, synthesised at start-up (the game ships no recordings): one clip
// for every name the screens play, each a short tone, chirp or noise burst of its own, and
// two looping tunes for the music.
#include <memory>
#include <vector>

#include "engine/audio.h"

namespace sicbo {

// Clip names in the order GeneralFX keeps them.
const std::vector<const char*>& SoundBankNames();
std::vector<std::shared_ptr<engine::AudioClip>> BuildSoundBank();

}  // namespace sicbo

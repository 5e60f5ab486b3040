#pragma once
// The game's sound clips, synthesised: clicks, chip clacks, dice rattles, clock ticks,
// fanfares and two looping music pieces. Made once and kept as WAV files in the user's cache
// folder, so later starts only read them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace render {

constexpr int kSynthRate = 44100;

// Every clip name the game plays, exactly as the game names them.
const std::vector<std::string>& GameClipNames();
// Clips meant to loop (music, rattles): they are made to join end to start without a click.
bool IsLoopingClip(const std::string& name);

// Mono samples (-1..1) at kSynthRate; empty for a name that is not one of the game's clips.
std::vector<float> SynthesiseClip(const std::string& name);

// 16-bit PCM WAV.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate);
// False for anything that is not a PCM WAV of 8 or 16 bits.
bool DecodeWav(const std::vector<uint8_t>& bytes, std::vector<float>& samples, int& channels, int& rate);

// $XDG_CACHE_HOME/sicbo/sounds/<version> (or ~/.cache/..., or the setting render.soundCacheDir).
std::string SoundCacheDir();
// A file name for a clip name ("dealer chip collect sound" -> "dealer_chip_collect_sound.wav").
std::string ClipFileName(const std::string& name);

// The game's clips, read from the cache folder and made (and written there) where missing or
// unreadable. A cache that cannot be written only costs the synthesis at each start.
std::vector<std::shared_ptr<engine::AudioClip>> LoadGameClips(const std::string& cacheDir = SoundCacheDir());

}  // namespace render

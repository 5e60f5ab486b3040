/*
 * Computes the game's sound clips from a table of recipes, with no audio files involved.
 * BuildSoundBank runs Synthesise over each table row and wraps the samples in a clip, and
 * SoundBankNames lists the same rows, so names and clips share one order. The noise generator
 * starts from a fixed seed for each clip, which makes a clip independent of the others.
 */
#include "shell/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace sicbo {
namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

enum class Shape { Tone, Chirp, Noise, Tune };

// For Noise, freq is the cut-off of the low-pass filter, and for Tune it is the base note that the
// steps multiply. Only Chirp reads freq2.
struct Recipe {
    const char* name;
    Shape shape;
    float seconds;
    float freq;   // start frequency (Hz)
    float freq2;  // end frequency for chirps
};

// Row order is the order of both public lists, so inserting a row shifts the index of those after
// it.
const Recipe kRecipes[] = {
    {"buttonclick", Shape::Tone, 0.06f, 1200, 0},
    {"click_button_sound", Shape::Tone, 0.08f, 900, 0},
    {"close_button_sound", Shape::Chirp, 0.12f, 700, 350},
    {"popup", Shape::Chirp, 0.15f, 500, 1000},
    {"level_up_sound", Shape::Chirp, 0.8f, 400, 1600},
    {"rewards_popup_sound", Shape::Chirp, 0.6f, 600, 1400},
    {"bonus", Shape::Tune, 1.5f, 660, 0},
    {"spinwheelfast", Shape::Noise, 0.6f, 3000, 0},
    {"spinwheelmid", Shape::Noise, 0.8f, 1800, 0},
    {"spinwheelslow", Shape::Noise, 1.0f, 900, 0},
    {"cheatbox", Shape::Chirp, 0.7f, 300, 900},
    {"betsound", Shape::Noise, 0.08f, 4000, 0},
    {"nocoin", Shape::Chirp, 0.25f, 300, 150},
    {"dice_shake_sound", Shape::Noise, 1.2f, 2500, 0},
    {"dealer chip collect sound", Shape::Noise, 0.4f, 3500, 0},
    {"dealer chip collect", Shape::Noise, 0.35f, 3000, 0},
    {"win_bet_sound", Shape::Chirp, 0.5f, 800, 1200},
    {"timersingle", Shape::Tone, 0.05f, 1000, 0},
    {"timerdouble", Shape::Tone, 0.1f, 1500, 0},
    {"lobbymusic", Shape::Tune, 8.0f, 220, 0},
    {"bgmusic", Shape::Tune, 8.0f, 262, 0},
    {"MulDiceShake", Shape::Noise, 1.2f, 2200, 0},
};

// A small repeatable noise (the bank must sound the same on every run).
float Noise(uint32_t& state) {
    // Unsigned arithmetic wraps around by definition, and the sequence depends on that.
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. The result runs from -1 to
    // just below 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
}

std::vector<float> Synthesise(const Recipe& r) {
    // The fraction is cut off; 1.5 seconds gives 33075 samples.
    const int count = static_cast<int>(r.seconds * kRate);
    std::vector<float> samples(count);
    uint32_t seed = 12345u;
    float phase = 0.0f, lowpass = 0.0f;
    // A pentatonic walk for the tunes.
    const float steps[] = {1.0f, 1.125f, 1.25f, 1.5f, 1.6875f, 1.5f, 1.25f, 1.125f};
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float progress = t / r.seconds;
        float value = 0.0f;
        switch (r.shape) {
            case Shape::Tone:
                // The phase is accumulated rather than computed from t, so a change of frequency
                // in a chirp or tune bends the wave without a jump.
                phase += 2 * kPi * r.freq / kRate;
                value = std::sin(phase) * std::exp(-6.0f * progress);
                break;
            case Shape::Chirp:
                // The frequency moves in a straight line: from 700 to 350 it is 525 at the halfway
                // point. The volume falls to zero alongside it.
                phase += 2 * kPi * (r.freq + (r.freq2 - r.freq) * progress) / kRate;
                value = std::sin(phase) * (1.0f - progress);
                break;
            case Shape::Noise: {
                // The filter's share of new input per sample: about 0.26 at 900 Hz. At 4000 Hz the
                // formula gives 1.14, and the limit of 1 keeps the filter from overshooting.
                const float alpha = std::min(1.0f, 2 * kPi * r.freq / kRate);
                lowpass += alpha * (Noise(seed) - lowpass);
                // Rattles: bursts of 60 ms.
                const float burst = std::fmod(t, 0.06f) < 0.03f ? 1.0f : 0.3f;
                value = lowpass * burst * (1.0f - 0.5f * progress);
                break;
            }
            case Shape::Tune: {
                // Eight notes of a quarter second make a two-second round: an 8-second tune plays
                // it four times, and a 1.5-second one stops after six notes.
                const int note = static_cast<int>(t / 0.25f) % 8;
                phase += 2 * kPi * r.freq * steps[note] / kRate;
                const float inNote = std::fmod(t, 0.25f) / 0.25f;
                // Each note starts at full level and sinks towards 30 percent, which sets repeated
                // pitches apart.
                value = 0.6f * std::sin(phase) * (1.0f - 0.7f * inNote);
                break;
            }
        }
        // No shape exceeds 1 in size, so the samples stay within -0.5 and 0.5.
        samples[i] = 0.5f * value;
    }
    return samples;
}

}  // namespace

const std::vector<const char*>& SoundBankNames() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> out;
        for (const auto& r : kRecipes) out.push_back(r.name);
        return out;
    }();
    return names;
}

// Synthesises everything anew at each call, unlike the names, which are built once.
std::vector<std::shared_ptr<engine::AudioClip>> BuildSoundBank() {
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (const auto& r : kRecipes) {
        clips.push_back(engine::AudioClip::Create(r.name, Synthesise(r), 1, kRate));
    }
    return clips;
}

}  // namespace sicbo

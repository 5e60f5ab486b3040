// Synthesis of the game's clips: a few oscillators, envelopes and filters, mixed by hand.
#include "render/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(kSynthRate);

// Xorshift generator: the same seed gives the same sequence, which makes the clips repeatable. A
// state of zero would stay zero under the shifts, so seed 0 is replaced by 1.
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 1) {}
    uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2 to the 24th, so 0 can
    // occur but 1 cannot. DiceShake relies on that: 7 plus a truncated draw times 5 gives 7 to 11.
    float Uniform() { return (Next() >> 8) / 16777216.0f; }  // 0..1
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
    float Noise() { return Uniform() * 2.0f - 1.0f; }

private:
    uint32_t s_;
};

// A buffer that sounds are added into; with `wrap`, what runs past the end continues at
// the start (loops join seamlessly).
struct Track {
    std::vector<float> s;
    bool wrap = false;
    explicit Track(float seconds, bool loop = false) : s(static_cast<size_t>(seconds * kRate), 0.0f), wrap(loop) {}
    // Mixes by adding, so sounds may overlap in any order. Without wrap, positions outside the
    // buffer are dropped. With wrap they are brought back in; the second modulo is needed because
    // % keeps the sign of i: for n = 10, -1 becomes 9 and 12 becomes 2. The empty check keeps n
    // above zero.
    void Add(long i, float v) {
        if (s.empty()) return;
        if (wrap) {
            long n = static_cast<long>(s.size());
            s[static_cast<size_t>(((i % n) + n) % n)] += v;
        } else if (i >= 0 && i < static_cast<long>(s.size())) {
            s[static_cast<size_t>(i)] += v;
        }
    }
    long At(float seconds) const { return static_cast<long>(seconds * kRate); }
};

// Two-pole resonant band-pass (biquad, constant peak gain).
struct BandPass {
    // x1, x2 and y1, y2 hold the last two inputs and outputs, so an instance must see one signal,
    // sample by sample in order.
    float b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(float freq, float q) {
        // alpha sets the width of the band: a larger q makes it narrower and lets it ring longer,
        // and q must not be zero. There is no b1 because it is zero in this filter.
        float w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float operator()(float x) {
        float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct LowPass {
    float a, y = 0;
    // a is the share of the gap to the input that y closes on each sample. At 900 Hz the exponent
    // is about -0.128, so a is about 0.12.
    explicit LowPass(float freq) : a(1.0f - std::exp(-2 * kPi * freq / kRate)) {}
    float operator()(float x) { return y += a * (x - y); }
};

// Equal temperament with note 69 at 440 Hz: note 81 gives 880 and note 57 gives 220.
float Midi(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// An impact: filtered noise with a fast decay (chips, dice, wheel pegs).
void Knock(Track& t, float at, float freq, float q, float decay, float gain, Rng& rng, float freq2 = 0) {
    BandPass bp(freq, q), bp2(freq2 > 0 ? freq2 : freq, q);
    long start = t.At(at);
    // Six time constants: the envelope has by then fallen to about 0.0025. A decay of 0.018 runs
    // for about 0.108 seconds. One random number is drawn per sample, so a longer decay also
    // shifts every later draw from the same rng.
    long n = static_cast<long>(decay * 6 * kRate);
    for (long i = 0; i < n; ++i) {
        float env = std::exp(-(i / kRate) / decay);
        float x = rng.Noise() * (i < 40 ? 1.0f : 0.6f);
        float y = bp(x) + (freq2 > 0 ? bp2(x) * 0.6f : 0.0f);
        t.Add(start + i, y * env * gain * 3.0f);
    }
}

// A struck tone with a few partials (bells, coins, chimes).
void Bell(Track& t, float at, float freq, float decay, float gain,
          std::initializer_list<std::pair<float, float>> partials) {
    long start = t.At(at);
    long n = static_cast<long>(decay * 6 * kRate);
    for (long i = 0; i < n; ++i) {
        float ts = i / kRate;
        float attack = std::min(1.0f, ts / 0.002f);
        float v = 0;
        // Each partial decays in decay / ratio, so high ones die first: with decay 0.12, ratio
        // 2.76 fades over about 0.043 seconds. Ratios must be above zero.
        for (auto [ratio, amp] : partials)
            v += amp * std::sin(2 * kPi * freq * ratio * ts) * std::exp(-ts / (decay / ratio));
        t.Add(start + i, v * attack * gain);
    }
}

enum class Wave { Sine, Triangle, Square, Saw };
// phase counts cycles, not radians; only the fraction matters, so 2.25 is a quarter cycle and
// gives 1 for a sine.
float Osc(Wave w, float phase) {
    float p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2 * kPi * p);
        case Wave::Triangle: return 1.0f - 4.0f * std::fabs(p - 0.5f);
        case Wave::Square:  // soft: a few odd harmonics
            return (std::sin(2 * kPi * p) + std::sin(6 * kPi * p) / 3 + std::sin(10 * kPi * p) / 5) * 0.8f;
        case Wave::Saw: return (std::sin(2 * kPi * p) - std::sin(4 * kPi * p) / 2 + std::sin(6 * kPi * p) / 3) * 0.7f;
    }
    return 0;
}

// A held note with attack and release; freq may glide to freqEnd.
void Note(Track& t, float at, float length, float freq, float gain, Wave w, float attack = 0.01f, float release = 0.1f,
          float freqEnd = 0) {
    long start = t.At(at);
    long n = static_cast<long>((length + release) * kRate);
    float phase = 0;
    for (long i = 0; i < n; ++i) {
        float ts = i / kRate;
        // The glide is linear over length and then holds through the release: 950 to 430 over 0.08
        // seconds stands at 690 halfway. A freqEnd of 0 means no glide.
        float f = freqEnd > 0 ? freq + (freqEnd - freq) * std::min(1.0f, ts / length) : freq;
        // Phase is accumulated rather than computed as f times ts, because with a changing f that
        // product would bend the pitch past the intended glide.
        phase += f / kRate;
        float env = std::min(1.0f, ts / attack);
        if (ts > length) env *= std::exp(-(ts - length) / (release * 0.3f));
        t.Add(start + i, Osc(w, phase) * env * gain);
    }
}

// An electric-piano-like note (two-operator FM), for the music's melody.
void Keys(Track& t, float at, float length, float freq, float gain) {
    long start = t.At(at);
    long n = static_cast<long>((length + 0.6f) * kRate);
    for (long i = 0; i < n; ++i) {
        float ts = i / kRate;
        float env = std::min(1.0f, ts / 0.005f) * std::exp(-ts / (length * 0.9f + 0.2f));
        // The modulator runs at twice the note's frequency and fades with a 0.25 second constant,
        // so the note starts bright and settles towards a plain sine.
        float mod = std::sin(2 * kPi * freq * 2 * ts) * 1.2f * std::exp(-ts / 0.25f);
        t.Add(start + i, std::sin(2 * kPi * freq * ts + mod) * env * gain);
    }
}

void Tick(Track& t, float at, float freq, float gain, Rng& rng) {
    Bell(t, at, freq, 0.012f, gain, {{1.0f, 1.0f}, {2.3f, 0.3f}});
    Knock(t, at, freq * 2.5f, 2.0f, 0.004f, gain * 0.5f, rng);
}

void ChipClack(Track& t, float at, float gain, Rng& rng) {
    // Clay chips: a bright knock and a second, quieter one as the chip settles.
    float f = rng.Range(2800, 3600);
    Knock(t, at, f, 5.0f, 0.018f, gain, rng, f * 1.6f);
    Knock(t, at + rng.Range(0.008f, 0.016f), f * 1.1f, 5.0f, 0.012f, gain * 0.55f, rng);
}

// Scales up as well as down, so gains inside a clip matter only relative to each other. Silence is
// left alone, as m is then zero and would be the divisor.
void Normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (float& v : s) v *= peak / m;
}

// Fades the ends of a one-shot so nothing clicks.
void FadeEnds(std::vector<float>& s) {
    // About 0.7 ms in and 10 ms out at kSynthRate. Halving the size keeps the ramps from
    // overlapping in a short buffer, and for sizes 0 and 1 both counts are zero, so neither loop
    // runs.
    size_t in = std::min<size_t>(s.size() / 2, 32), out = std::min<size_t>(s.size() / 2, 441);
    for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
}

std::vector<float> DiceShake(float seconds, uint32_t seed) {
    Rng rng(seed);
    Track t(seconds, true);
    // Dice rattling in a cup: bursts of knocks on every shake of the hand.
    float shakes = std::round(seconds * 4.0f);
    // shakes is a whole number, so the bursts fill the loop evenly: 1.25 seconds gives 5 shakes of
    // 0.25 each. Knocks near the end spill over to the start through the wrapping track.
    float period = seconds / shakes;
    for (int s = 0; s < static_cast<int>(shakes); ++s) {
        float base = s * period;
        int hits = 7 + static_cast<int>(rng.Uniform() * 5);
        for (int h = 0; h < hits; ++h) {
            // The power above 1 crowds knocks towards the start of the shake: a draw of 0.5
            // becomes about 0.33 and, with a period of 0.25, lands about 0.07 seconds in.
            float at = base + std::pow(rng.Uniform(), 1.6f) * period * 0.85f;
            Knock(t, at, rng.Range(1400, 4200), rng.Range(3, 7), rng.Range(0.006f, 0.016f), rng.Range(0.3f, 1.0f), rng);
        }
        // The cup's hollow thump at each turn.
        Knock(t, base, 260, 2.0f, 0.03f, 0.5f, rng);
    }
    return t.s;
}

std::vector<float> ChipSweep(float seconds, int clacks, uint32_t seed) {
    Rng rng(seed);
    Track t(seconds);
    // Chips gathered by the rake: clacks coming closer together, over a soft slide.
    for (int i = 0; i < clacks; ++i) {
        float x = static_cast<float>(i) / clacks;
        // Ease-out curve: with 10 clacks in 0.7 seconds the first gap is about 0.093 seconds and
        // the last about 0.015. The factor 0.7 leaves the end free for the last clacks to ring
        // out.
        ChipClack(t, (1 - (1 - x) * (1 - x)) * seconds * 0.7f, rng.Range(0.4f, 0.9f), rng);
    }
    LowPass lp(900);
    for (size_t i = 0; i < t.s.size(); ++i) {
        float ts = i / kRate;
        float swell = std::sin(kPi * std::min(1.0f, ts / (seconds * 0.8f)));
        t.s[i] += lp(rng.Noise()) * swell * 0.25f;
    }
    return t.s;
}

std::vector<float> Music(bool lobby) {
    // Eight bars of four beats at 120 beats a minute: sixteen seconds that loop.
    const float beat = 0.5f;
    Track t(32 * beat, true);
    Rng rng(lobby ? 11 : 23);
    // Chords as MIDI notes (root first).
    std::vector<std::vector<int>> chords =
        lobby ? std::vector<std::vector<int>>{{48, 64, 67, 71}, {45, 64, 67, 72}, {50, 65, 69, 72}, {43, 65, 67, 71}}
              : std::vector<std::vector<int>>{{45, 64, 69, 72}, {41, 65, 69, 72}, {48, 64, 67, 72}, {43, 62, 67, 71}};
    for (int bar = 0; bar < 8; ++bar) {
        const auto& c = chords[bar % 4];
        float bt = bar * 4 * beat;
        // Bass on one and three, a walking step on four.
        Note(t, bt, beat * 1.6f, Midi(c[0]), 0.32f, Wave::Sine, 0.01f, 0.15f);
        Note(t, bt + 2 * beat, beat * 1.2f, Midi(c[0]), 0.28f, Wave::Sine, 0.01f, 0.15f);
        Note(t, bt + 3.5f * beat, beat * 0.4f, Midi(c[0] + 7), 0.18f, Wave::Sine, 0.01f, 0.1f);
        // Soft pad.
        for (size_t k = 1; k < c.size(); ++k)
            Note(t, bt, 4 * beat, Midi(c[k] - (lobby ? 0 : 12)), 0.06f, Wave::Triangle, 0.25f, 0.4f);
        // Brushed hi-hat on the off-beats.
        for (int b = 0; b < 4; ++b) Knock(t, bt + (b + 0.5f) * beat, 8000, 1.5f, 0.02f, 0.12f, rng);
    }
    // A melody over the pentatonic scale, the same phrase twice with a different ending.
    const int scale[] = {60, 62, 64, 67, 69, 72, 74, 76};
    // Indices into scale, not notes. The 16 entries pair with rhythm, whose beats add up to 16, so
    // two passes fill the 32 beats exactly. Another sum would leave a gap or wrap the melody over
    // its own start.
    const int phrase[16] = {4, 5, 4, 2, 3, 2, 1, 0, 2, 3, 4, 6, 5, 4, 3, 4};
    const float rhythm[16] = {1, 0.5f, 0.5f, 2, 1, 1, 1, 1, 1, 0.5f, 0.5f, 2, 1, 1, 1, 1};
    float at = 0;
    for (int rep = 0; rep < 2; ++rep)
        for (int i = 0; i < 16; ++i) {
            // In the second pass the last four steps drop by two scale degrees: 5, 4, 3, 4 become
            // 3, 2, 1, 2.
            int idx = phrase[i] + (rep == 1 && i >= 12 ? -2 : 0);
            idx = std::clamp(idx, 0, 7);
            int note = scale[idx] + (lobby ? 12 : 0);
            Keys(t, at, rhythm[i] * beat * 0.9f, Midi(note), lobby ? 0.16f : 0.13f);
            at += rhythm[i] * beat;
        }
    return t.s;
}
}  // namespace

// Built on the first call and kept, so the reference stays valid. A name added here needs an entry
// in ClipRecipes too, or SynthesiseClip returns nothing for it.
const std::vector<std::string>& GameClipNames() {
    static const std::vector<std::string> names = {"buttonclick",
                                                   "click_button_sound",
                                                   "close_button_sound",
                                                   "popup",
                                                   "level_up_sound",
                                                   "rewards_popup_sound",
                                                   "bonus",
                                                   "spinwheelfast",
                                                   "spinwheelmid",
                                                   "spinwheelslow",
                                                   "cheatbox",
                                                   "betsound",
                                                   "nocoin",
                                                   "dice_shake_sound",
                                                   "dealer chip collect sound",
                                                   "dealer chip collect",
                                                   "win_bet_sound",
                                                   "timersingle",
                                                   "timerdouble",
                                                   "lobbymusic",
                                                   "bgmusic",
                                                   "MulDiceShake"};
    return names;
}

// These are the clips painted on wrapping tracks. The two choices must agree: a name listed here
// skips FadeEnds, and it is the wrapping that makes the ends meet.
bool IsLoopingClip(const std::string& name) {
    return name == "lobbymusic" || name == "bgmusic" || name == "dice_shake_sound" || name == "MulDiceShake";
}

namespace {

std::vector<float> ButtonClick(Rng& rng, const std::string&) {
    Track t(0.07f);
    Knock(t, 0, 3000, 3, 0.005f, 1.0f, rng);
    Bell(t, 0, 1800, 0.015f, 0.5f, {{1, 1}});
    return t.s;
}

std::vector<float> ClickButtonSound(Rng& rng, const std::string&) {
    Track t(0.12f);
    Note(t, 0, 0.04f, 1100, 0.6f, Wave::Sine, 0.002f, 0.03f, 1700);
    Knock(t, 0, 2500, 3, 0.004f, 0.6f, rng);
    return t.s;
}

std::vector<float> CloseButtonSound(Rng&, const std::string&) {
    Track t(0.16f);
    Note(t, 0, 0.08f, 950, 0.6f, Wave::Sine, 0.002f, 0.05f, 430);
    return t.s;
}

std::vector<float> Popup(Rng&, const std::string&) {
    // Shorter than the bells' own loops, the second of which would end at about 1.04 seconds; Add
    // drops the rest and FadeEnds smooths the cut.
    Track t(0.45f);
    Bell(t, 0, Midi(88), 0.12f, 0.6f, {{1, 1}, {2, 0.25f}});
    Bell(t, 0.08f, Midi(95), 0.16f, 0.6f, {{1, 1}, {2, 0.25f}});
    return t.s;
}

std::vector<float> LevelUpSound(Rng& rng, const std::string&) {
    Track t(1.6f);
    const int arp[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) Note(t, i * 0.11f, 0.1f, Midi(arp[i]), 0.3f, Wave::Square, 0.005f, 0.12f);
    for (int n : {72, 76, 79, 84}) Note(t, 0.48f, 0.8f, Midi(n), 0.16f, Wave::Square, 0.01f, 0.3f);
    for (int i = 0; i < 10; ++i)
        Bell(t, 0.48f + i * 0.07f, rng.Range(2500, 4200), 0.08f, 0.12f, {{1, 1}, {2.76f, 0.3f}});
    return t.s;
}

std::vector<float> RewardsPopupSound(Rng& rng, const std::string&) {
    Track t(1.0f);
    const int arp[] = {79, 83, 86, 91};
    for (int i = 0; i < 4; ++i) Bell(t, i * 0.06f, Midi(arp[i]), 0.25f, 0.4f, {{1, 1}, {2, 0.2f}, {3, 0.1f}});
    for (int i = 0; i < 12; ++i) Bell(t, 0.25f + i * 0.04f, rng.Range(3000, 5000), 0.05f, 0.1f, {{1, 1}});
    return t.s;
}

std::vector<float> Bonus(Rng& rng, const std::string&) {
    // Coins start within the first 1.3 seconds, leaving half a second for ringing. The power 0.8
    // leans them slightly later: a draw of 0.5 starts at about 0.75 seconds.
    Track t(1.8f);
    // A shower of coins.
    for (int i = 0; i < 28; ++i)
        Bell(t, std::pow(rng.Uniform(), 0.8f) * 1.3f, rng.Range(2400, 4600), 0.12f, rng.Range(0.2f, 0.45f),
             {{1, 1}, {2.76f, 0.4f}, {5.4f, 0.15f}});
    return t.s;
}

std::vector<float> SpinWheel(Rng& rng, const std::string& name) {
    float length = name == "spinwheelslow" ? 1.6f : 1.0f;
    Track t(length);
    // For the slow wheel the gap grows by 12% after each tick: 0.15, 0.168, about 0.188 seconds.
    // The other two keep theirs.
    float at = 0, gap = name == "spinwheelfast" ? 0.05f : name == "spinwheelmid" ? 0.1f : 0.15f;
    while (at < length - 0.05f) {
        Tick(t, at, 2200, 0.7f, rng);
        at += gap;
        if (name == "spinwheelslow") gap *= 1.12f;  // the wheel coming to rest
    }
    return t.s;
}

std::vector<float> CheatBox(Rng& rng, const std::string&) {
    Track t(1.5f);
    // The lid's creak, then a magic chime.
    LowPass lp(1200);
    long n = t.At(0.45f);
    float phase = 0;
    for (long i = 0; i < n; ++i) {
        float ts = i / kRate;
        float f = 90 + 60 * (ts / 0.45f) + 8 * std::sin(2 * kPi * 11 * ts);
        phase += f / kRate;
        // Zero at both ends, so the creak has faded out just as the chime enters at 0.45.
        float env = std::sin(kPi * ts / 0.45f);
        t.Add(i, lp(Osc(Wave::Saw, phase) + rng.Noise() * 0.3f) * env * 0.5f);
    }
    const int arp[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) Bell(t, 0.45f + i * 0.08f, Midi(arp[i]), 0.3f, 0.35f, {{1, 1}, {2, 0.2f}});
    return t.s;
}

std::vector<float> BetSound(Rng& rng, const std::string&) {
    Track t(0.12f);
    ChipClack(t, 0, 1.0f, rng);
    return t.s;
}

std::vector<float> NoCoin(Rng&, const std::string&) {
    Track t(0.45f);
    Note(t, 0, 0.13f, 330, 0.5f, Wave::Square, 0.005f, 0.05f);
    Note(t, 0.17f, 0.18f, 220, 0.5f, Wave::Square, 0.005f, 0.08f);
    LowPass lp(1800);
    for (float& v : t.s) v = lp(v);
    return t.s;
}

// Uses its own fixed seed and ignores the generator passed in, as do the three functions after it.
std::vector<float> DiceShakeSound(Rng&, const std::string&) { return DiceShake(1.0f, 101); }

std::vector<float> MultiplayerDiceShake(Rng&, const std::string&) { return DiceShake(1.25f, 202); }

std::vector<float> DealerChipCollectSound(Rng&, const std::string&) { return ChipSweep(0.7f, 10, 303); }

std::vector<float> DealerChipCollect(Rng&, const std::string&) { return ChipSweep(0.9f, 14, 404); }

std::vector<float> WinBetSound(Rng& rng, const std::string&) {
    Track t(1.3f);
    const int arp[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) Bell(t, i * 0.07f, Midi(arp[i]), 0.3f, 0.3f, {{1, 1}, {2, 0.3f}, {3, 0.1f}});
    for (int n : {72, 76, 79}) Note(t, 0.38f, 0.5f, Midi(n), 0.1f, Wave::Triangle, 0.02f, 0.3f);
    for (int i = 0; i < 8; ++i) ChipClack(t, 0.3f + i * 0.06f, 0.25f, rng);
    return t.s;
}

std::vector<float> TimerSingle(Rng& rng, const std::string&) {
    Track t(0.09f);
    Tick(t, 0, 1000, 1.0f, rng);
    return t.s;
}

std::vector<float> TimerDouble(Rng& rng, const std::string&) {
    Track t(0.26f);
    Tick(t, 0, 1400, 1.0f, rng);
    Tick(t, 0.12f, 1400, 1.0f, rng);
    return t.s;
}

std::vector<float> BackgroundMusic(Rng&, const std::string& name) { return Music(name == "lobbymusic"); }

}  // namespace

// Every clip the game names, with the painter that makes it and its loudest sample.
struct ClipRecipe {
    const char* name;
    // Gets the name as well as the generator because SpinWheel and BackgroundMusic serve several
    // clips.
    std::vector<float> (*make)(Rng&, const std::string&);
    // Target for Normalise; the music's 0.55 keeps it below the 0.8 of the effects.
    float peak;
};

const std::vector<ClipRecipe>& ClipRecipes() {
    static const std::vector<ClipRecipe> recipes = {
        {"buttonclick", ButtonClick, 0.8f},
        {"click_button_sound", ClickButtonSound, 0.8f},
        {"close_button_sound", CloseButtonSound, 0.8f},
        {"popup", Popup, 0.8f},
        {"level_up_sound", LevelUpSound, 0.8f},
        {"rewards_popup_sound", RewardsPopupSound, 0.8f},
        {"bonus", Bonus, 0.8f},
        {"spinwheelfast", SpinWheel, 0.8f},
        {"spinwheelmid", SpinWheel, 0.8f},
        {"spinwheelslow", SpinWheel, 0.8f},
        {"cheatbox", CheatBox, 0.8f},
        {"betsound", BetSound, 0.8f},
        {"nocoin", NoCoin, 0.8f},
        {"dice_shake_sound", DiceShakeSound, 0.8f},
        {"MulDiceShake", MultiplayerDiceShake, 0.8f},
        {"dealer chip collect sound", DealerChipCollectSound, 0.8f},
        {"dealer chip collect", DealerChipCollect, 0.8f},
        {"win_bet_sound", WinBetSound, 0.8f},
        {"timersingle", TimerSingle, 0.8f},
        {"timerdouble", TimerDouble, 0.8f},
        {"lobbymusic", BackgroundMusic, 0.55f},
        {"bgmusic", BackgroundMusic, 0.55f},
    };
    return recipes;
}

std::vector<float> SynthesiseClip(const std::string& name) {
    for (const ClipRecipe& recipe : ClipRecipes()) {
        if (name != recipe.name) continue;
        // Seeded by the name's length, as the cached clips always were.
        Rng rng(0x5eed + static_cast<uint32_t>(name.size()));
        // Names of equal length, such as timersingle and timerdouble, start from the same random
        // state, and renaming a clip to another length can change its noise.
        std::vector<float> out = recipe.make(rng, name);
        Normalise(out, recipe.peak);
        // Fading a loop would put a dip at the seam on each pass. For the others it comes after
        // Normalise and only lowers samples, so the peak remains an upper limit.
        if (!IsLoopingClip(name)) FadeEnds(out);
        return out;
    }
    return {};
}

}  // namespace render

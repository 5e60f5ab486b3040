/*
 * Produces repeatable pseudo-random numbers from four 64-bit state words. Seed() spreads one
 * number over the state, NextU64() advances it, and the ranges and floats are computed from its
 * output. Each draw changes the state, so the order and number of calls decide later results.
 * Random forwards to one shared generator and takes no lock.
 */
#include "engine/random.h"

#include <chrono>

namespace engine {
namespace {
// Advances x itself, so the four calls in Seed() give four different words. Even seed 0 thus
// avoids the all-zero state, in which the generator would be stuck.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Unbiased value in [0, bound) by rejection.
uint64_t Bounded(Rng& rng, uint64_t bound) {
    // This is 2^64 mod bound, and bound must not be 0. For bound 6 it is 4: draws 0 to 3 are
    // rejected, leaving a count divisible by 6.
    uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        uint64_t r = rng.NextU64();
        if (r >= threshold) return r % bound;
    }
}
}  // namespace

void Rng::Seed(uint64_t seed) {
    uint64_t x = seed;
    for (auto& v : s_) v = SplitMix(x);
}

uint64_t Rng::NextU64() {  // xoshiro256**
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Rng::Range(int min, int maxExclusive) { return static_cast<int>(Range64(min, maxExclusive)); }

int64_t Rng::Range64(int64_t min, int64_t maxExclusive) {
    // An empty range uses up no draw.
    if (maxExclusive <= min) return min;
    // Unsigned arithmetic stays exact where the signed difference would overflow; -5 to 5 gives
    // 10.
    uint64_t span = static_cast<uint64_t>(maxExclusive) - static_cast<uint64_t>(min);
    return static_cast<int64_t>(static_cast<uint64_t>(min) + Bounded(*this, span));
}

float Rng::value() {
    // 24 random bits over 2^24 - 1, so both 0 and 1 can come up.
    return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

float Rng::Range(float min, float max) {
    float t = value();
    return min + (max - min) * t;
}

Rng::State Rng::state() const { return State{{s_[0], s_[1], s_[2], s_[3]}}; }
void Rng::setState(const State& st) {
    for (int i = 0; i < 4; ++i) s_[i] = st.s[i];
}

Rng& Random::generator() {
    static Rng rng(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return rng;
}
void Random::InitState(uint64_t seed) { generator().Seed(seed); }
int Random::Range(int min, int maxExclusive) { return generator().Range(min, maxExclusive); }
int64_t Random::Range64(int64_t min, int64_t maxExclusive) { return generator().Range64(min, maxExclusive); }
float Random::Range(float min, float max) { return generator().Range(min, max); }
float Random::value() { return generator().value(); }

}  // namespace engine

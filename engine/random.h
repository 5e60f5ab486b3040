#pragma once
// The game's uniform random source. One seedable generator, so tests are repeatable; the
// same seed gives the same sequence on every platform (no std:: distributions inside).
#include <cstdint>

namespace engine {

class Rng {
public:
    explicit Rng(uint64_t seed = 0x5eed5eedULL) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // Whole number in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    int64_t Range64(int64_t min, int64_t maxExclusive);
    // Float in [min, max] (either order).
    float Range(float min, float max);
    // Float in [0, 1].
    float value();

    struct State {
        uint64_t s[4];
    };
    State state() const;
    void setState(const State& st);

private:
    uint64_t s_[4];
};

// The shared generator used by the game (seeded from the system clock at start-up).
struct Random {
    static void InitState(uint64_t seed);
    static int Range(int min, int maxExclusive);
    static int64_t Range64(int64_t min, int64_t maxExclusive);
    static float Range(float min, float max);
    static float value();
    static Rng& generator();
};

}  // namespace engine

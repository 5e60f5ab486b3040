#pragma once
// Small helpers every screen shares: the short amount forms with K, M, B and T suffixes, the
// name check, the list shuffle and a map lookup with a fallback.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/random.h"

namespace sicbo {

struct CSharpExtensions {
    // Short amount forms. Below the first suffix an amount is shown whole; above it, divided
    // by 1000 per step with at most two decimals (halves away from zero, trailing zeros
    // dropped), so 1500 -> "1.5K", 12345 -> "12.35K", 999999 -> "1000K".
    static std::string ToKMB(int64_t num);       // K, M, B (B has no upper end)
    static std::string ToKMBT(int64_t num);      // K, M, B, T
    static std::string ToBT(int64_t num);        // whole up to 999999999, then B, T
    static std::string ToTrillion(int64_t num);  // whole up to 999999999999, then T

    // True when the text holds only ASCII letters and digits (the empty text counts).
    static bool isAlphaNumeric(std::string_view strToCheck);

    // Shuffles in place with the game's one random source (repeatable with its seed).
    template <class T>
    static void ShuffleContent(std::vector<T>& mlist) {
        const int count = static_cast<int>(mlist.size());
        for (int index = 0; index < count - 1; ++index) {
            int j = engine::Random::Range(index, count);
            using std::swap;
            swap(mlist[index], mlist[j]);
        }
    }

    // The map's value for key, or val when the key is absent.
    template <class Map, class Key, class Value>
    static Value GetDefault(const Map& instance, const Key& key, Value val) {
        auto it = instance.find(key);
        return it == instance.end() ? val : Value(it->second);
    }
};

}  // namespace sicbo

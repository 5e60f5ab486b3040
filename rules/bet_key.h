#pragma once
// The closed catalogue of 50 bet spots and the text key that names each one everywhere in
// the game (table layout, bet records, round history, game-server messages).
//
// `BetKey` values are the positions in catalogue order, which is also the order in which a
// roll is settled, so `Index(key)` addresses arrays of stakes and factors directly.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sicbo::rules {

inline constexpr std::size_t kBetCount = 50;

enum class BetKey : std::uint8_t {
    small,
    big,
    double1,
    double2,
    double3,
    double4,
    double5,
    double6,
    trible,
    trible1,
    trible2,
    trible3,
    trible4,
    trible5,
    trible6,
    total4,
    total5,
    total6,
    total7,
    total8,
    total9,
    total10,
    total11,
    total12,
    total13,
    total14,
    total15,
    total16,
    total17,
    comb12,
    comb13,
    comb14,
    comb15,
    comb16,
    comb23,
    comb24,
    comb25,
    comb26,
    comb34,
    comb35,
    comb36,
    comb45,
    comb46,
    comb56,
    single1,
    single2,
    single3,
    single4,
    single5,
    single6,
};
static_assert(static_cast<std::size_t>(BetKey::single6) + 1 == kBetCount);

// The keys as text, in catalogue order.
inline constexpr std::array<std::string_view, kBetCount> kBetKeys = {
    "small",   "big",     "double1", "double2", "double3", "double4", "double5", "double6", "trible",  "trible1",
    "trible2", "trible3", "trible4", "trible5", "trible6", "total4",  "total5",  "total6",  "total7",  "total8",
    "total9",  "total10", "total11", "total12", "total13", "total14", "total15", "total16", "total17", "comb12",
    "comb13",  "comb14",  "comb15",  "comb16",  "comb23",  "comb24",  "comb25",  "comb26",  "comb34",  "comb35",
    "comb36",  "comb45",  "comb46",  "comb56",  "single1", "single2", "single3", "single4", "single5", "single6",
};

// Every key in catalogue order, for range-for.
inline constexpr std::array<BetKey, kBetCount> kAllBetKeys = [] {
    std::array<BetKey, kBetCount> keys{};
    for (std::size_t i = 0; i < kBetCount; ++i) keys[i] = static_cast<BetKey>(i);
    return keys;
}();

constexpr std::size_t Index(BetKey key) { return static_cast<std::size_t>(key); }
constexpr std::string_view KeyName(BetKey key) { return kBetKeys[Index(key)]; }

// The key of a text, or nothing for any text that is not exactly one of the 50 keys
// (case, padding and digit order all matter: "comb21" and "Small" are not keys).
std::optional<BetKey> ParseBetKey(std::string_view text);

// Keys by their digits. N is 1..6 (4..17 for totals); a < b for combinations.
constexpr BetKey DoubleKey(int n) { return static_cast<BetKey>(Index(BetKey::double1) + (n - 1)); }
constexpr BetKey TribleKey(int n) { return static_cast<BetKey>(Index(BetKey::trible1) + (n - 1)); }
constexpr BetKey TotalKey(int n) { return static_cast<BetKey>(Index(BetKey::total4) + (n - 4)); }
constexpr BetKey SingleKey(int n) { return static_cast<BetKey>(Index(BetKey::single1) + (n - 1)); }
constexpr BetKey CombKey(int a, int b) {
    // Combinations are grouped by their smaller digit: 5 keys start with 1, 4 with 2, ...
    int offset = 0;
    for (int first = 1; first < a; ++first) offset += 6 - first;
    return static_cast<BetKey>(Index(BetKey::comb12) + offset + (b - a - 1));
}

}  // namespace sicbo::rules

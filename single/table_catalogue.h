#pragma once
// The eleven single-player tables: the level that opens each, its limit on the total stake
// of one round and its four chip values (low, mid, high, top).
#include <array>
#include <cstdint>

#include "rules/chip_limits.h"

namespace sicbo {

struct SinglePlayerTables {
    using ChipValues = std::array<int64_t, 4>;

    static constexpr int kCount = rules::kSinglePlayerTables;
    static constexpr const std::array<int64_t, kCount>& UnlocAt = rules::kTableUnlockLevel;
    static constexpr const std::array<int64_t, kCount>& roomMaxlimit = rules::kTableRoundLimit;

    static constexpr ChipValues table1values{10, 20, 50, 100};
    static constexpr ChipValues table2values{20, 50, 100, 200};
    static constexpr ChipValues table3values{50, 100, 200, 500};
    static constexpr ChipValues table4values{100, 200, 500, 1000};
    static constexpr ChipValues table5values{100, 500, 1000, 5000};
    static constexpr ChipValues table6values{500, 1000, 5000, 10000};
    static constexpr ChipValues table7values{5000, 10000, 50000, 100000};
    static constexpr ChipValues table8values{10000, 50000, 100000, 500000};
    static constexpr ChipValues table9values{20000, 100000, 500000, 1000000};
    static constexpr ChipValues table10values{100000, 500000, 1000000, 5000000};
    static constexpr ChipValues table11values{500000, 1000000, 5000000, 10000000};

    static bool IsTable(int64_t tableno) { return tableno >= 0 && tableno < kCount; }
    // The chips of a table; any number that names no table gets table 0's chips.
    static const ChipValues& ChipValuesOf(int64_t tableno);
    // Whether a player of this level may sit at the table (false for no such table).
    static bool IsUnlocked(int64_t tableno, int64_t level);
};

}  // namespace sicbo

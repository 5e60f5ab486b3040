/*
 * Looks up a table's chip values and tests its unlock level, checking the number before it indexes
 * an array.
 */
#include "single/table_catalogue.h"

#include <cstddef>

namespace sicbo {

const SinglePlayerTables::ChipValues& SinglePlayerTables::ChipValuesOf(int64_t tableno) {
    // The names count from 1 and the index from 0: table number 0 gets table1values.
    static constexpr std::array<const ChipValues*, kCount> all{
        &table1values, &table2values, &table3values, &table4values,  &table5values, &table6values,
        &table7values, &table8values, &table9values, &table10values, &table11values};
    return IsTable(tableno) ? *all[static_cast<std::size_t>(tableno)] : table1values;
}

bool SinglePlayerTables::IsUnlocked(int64_t tableno, int64_t level) {
    return IsTable(tableno) && level >= UnlocAt[static_cast<std::size_t>(tableno)];
}

}  // namespace sicbo

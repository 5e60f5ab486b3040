#pragma once
// The chips a friend's gift can carry: one button per amount on the gifts panel, and the only
// amounts the web API takes. A request for chips carries "0".
#include <array>
#include <cstdint>
#include <string>

namespace sicbo::webapi {

inline constexpr std::array<int32_t, 5> kGiftAmounts{500, 1000, 2500, 5000, 10000};

inline bool IsGiftAmount(int64_t chips) {
    for (int32_t a : kGiftAmounts)
        if (a == chips) return true;
    return false;
}

// "500, 1000, 2500, 5000 or 10000", for messages.
inline std::string GiftAmountsText() {
    std::string out;
    for (size_t i = 0; i < kGiftAmounts.size(); ++i) {
        if (i > 0) out += i + 1 == kGiftAmounts.size() ? " or " : ", ";
        out += std::to_string(kGiftAmounts[i]);
    }
    return out;
}

}  // namespace sicbo::webapi

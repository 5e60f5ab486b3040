#include "player/csharp_extensions.h"

namespace sicbo {
namespace {

constexpr int64_t kThousand = 1000;
constexpr int64_t kMillion = 1000 * kThousand;
constexpr int64_t kBillion = 1000 * kMillion;
constexpr int64_t kTrillion = 1000 * kBillion;

// Magnitude without overflow for the most negative amount.
uint64_t Magnitude(int64_t num) {
    return num < 0 ? uint64_t{0} - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
}

// num / scale with up to two decimals and the suffix. Exact integer arithmetic, so 12345 K
// rounds to 12.35 the way the decimal digits say, not the way a binary fraction would.
std::string Scaled(int64_t num, uint64_t scale, char suffix) {
    const uint64_t step = scale / 100;  // one hundredth of the unit
    const uint64_t mag = Magnitude(num);
    uint64_t hundredths = mag / step;
    if ((mag % step) * 2 >= step) ++hundredths;  // halves away from zero
    std::string out = num < 0 ? "-" : "";
    out += std::to_string(hundredths / 100);
    const uint64_t frac = hundredths % 100;
    if (frac != 0) {
        out += '.';
        out += static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) out += static_cast<char>('0' + frac % 10);
    }
    out += suffix;
    return out;
}

}  // namespace

std::string CSharpExtensions::ToKMB(int64_t num) {
    const uint64_t mag = Magnitude(num);
    if (mag < static_cast<uint64_t>(kThousand)) return std::to_string(num);
    if (mag < static_cast<uint64_t>(kMillion)) return Scaled(num, kThousand, 'K');
    if (mag < static_cast<uint64_t>(kBillion)) return Scaled(num, kMillion, 'M');
    return Scaled(num, kBillion, 'B');
}

std::string CSharpExtensions::ToKMBT(int64_t num) {
    if (Magnitude(num) >= static_cast<uint64_t>(kTrillion)) return Scaled(num, kTrillion, 'T');
    return ToKMB(num);
}

std::string CSharpExtensions::ToBT(int64_t num) {
    const uint64_t mag = Magnitude(num);
    if (mag < static_cast<uint64_t>(kBillion)) return std::to_string(num);
    if (mag < static_cast<uint64_t>(kTrillion)) return Scaled(num, kBillion, 'B');
    return Scaled(num, kTrillion, 'T');
}

std::string CSharpExtensions::ToTrillion(int64_t num) {
    if (Magnitude(num) < static_cast<uint64_t>(kTrillion)) return std::to_string(num);
    return Scaled(num, kTrillion, 'T');
}

bool CSharpExtensions::isAlphaNumeric(std::string_view strToCheck) {
    for (char c : strToCheck) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) return false;
    }
    return true;
}

}  // namespace sicbo

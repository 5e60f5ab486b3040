/*
 * Turns the text name of a bet spot into its BetKey. ParseBetKey settles the three names without a
 * number and hands the rest to ParseSuffixed, which checks each digit before calling the key
 * builders, because those do plain arithmetic and check nothing.
 */
#include "rules/bet_key.h"

namespace sicbo::rules {
namespace {

bool IsDigitIn(char c, char lo, char hi) { return c >= lo && c <= hi; }

std::optional<BetKey> ParseSuffixed(std::string_view text) {
    if (text.size() == 7) {
        const std::string_view head = text.substr(0, 6);
        const char digit = text[6];
        if (IsDigitIn(digit, '1', '6')) {
            const int n = digit - '0';
            if (head == "double") return DoubleKey(n);
            if (head == "trible") return TribleKey(n);
            if (head == "single") return SingleKey(n);
        }
    }
    if (text.starts_with("total")) {
        const std::string_view digits = text.substr(5);
        if (digits.size() == 1 && IsDigitIn(digits[0], '4', '9')) return TotalKey(digits[0] - '0');
        // Two-digit totals run from 10 to 17: "total17" gives TotalKey(17), while "total18" and
        // "total04" fall through to nullopt.
        if (digits.size() == 2 && digits[0] == '1' && IsDigitIn(digits[1], '0', '7'))
            return TotalKey(10 + (digits[1] - '0'));
        return std::nullopt;
    }
    if (text.size() == 6 && text.starts_with("comb")) {
        const char a = text[4];
        const char b = text[5];
        // Equal digits must stop here: CombKey(2, 2) would compute offset 5 - 1 and name comb16.
        if (IsDigitIn(a, '1', '6') && IsDigitIn(b, '1', '6') && a < b) return CombKey(a - '0', b - '0');
    }
    return std::nullopt;
}

}  // namespace

std::optional<BetKey> ParseBetKey(std::string_view text) {
    if (text == "small") return BetKey::small;
    if (text == "big") return BetKey::big;
    if (text == "trible") return BetKey::trible;
    return ParseSuffixed(text);
}

}  // namespace sicbo::rules

/*
 * Converts profile values to text and back. The parsers trim blanks first and accept a text only
 * as a whole, so "12abc" gives nullopt instead of 12. The two number parsers also drop one leading
 * plus before from_chars sees the text.
 */
#include "player/stored_forms.h"

#include <charconv>
#include <cmath>

namespace sicbo::stored {
namespace {

std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    // last is the index of the final kept character, hence the + 1: " 12 " has first 1 and last 2,
    // so length 2.
    return text.substr(first, last - first + 1);
}

// from_chars takes "-" but not "+"; a lone sign or "+-" is not a number.
std::string_view DropPlus(std::string_view text) {
    // "+5" becomes "5". "+-5" keeps its plus and fails later; stripped, it would read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds ASCII letters only, so the result does not depend on the locale.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string Int64Text(int64_t value) { return std::to_string(value); }

std::string BoolText(bool value) { return value ? "True" : "False"; }

std::string FloatText(float value) {
    // Far longer than the shortest form of any float, so res.ec needs no check.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::optional<int64_t> ParseInt64(std::string_view text) {
    text = DropPlus(Trim(text));
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // ec catches overflow such as 9223372036854775808; the pointer test catches trailing
    // characters.
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(std::string_view text) {
    text = Trim(text);
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return std::nullopt;
}

std::optional<float> ParseFloat(std::string_view text) {
    text = DropPlus(Trim(text));
    if (text.empty()) return std::nullopt;
    float value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
    // from_chars accepts "inf" and "nan" as numbers, so they are refused here.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace sicbo::stored

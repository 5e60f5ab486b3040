#pragma once
// How profile values are written into the preference store as text, and read back.
// Reading never trusts the store: a text that does not parse gives nullopt, and the caller
// falls back to the key's default (with a log line).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sicbo::stored {

std::string Int64Text(int64_t value);  // decimal digits, "-" for negatives
std::string BoolText(bool value);      // "True" / "False"
std::string FloatText(float value);    // shortest text that reads back to the same float

// Decimal whole number, optional sign, surrounding blanks allowed; nullopt when out of range.
std::optional<int64_t> ParseInt64(std::string_view text);
// "true" / "false" in any case, surrounding blanks allowed.
std::optional<bool> ParseBool(std::string_view text);
// Decimal number with "." (and optional exponent); finite values only.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace sicbo::stored

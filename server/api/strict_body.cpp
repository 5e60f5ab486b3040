/*
 * Tests the values of a parsed JSON object against a table of bounds and words the first refusal.
 * CheckBounds walks the table in order, Fits applies the test that belongs to the bound's form,
 * and Expected phrases the same bound for the message. Keys without a bound are not looked at.
 */
#include "server/api/strict_body.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "common/utf8.h"
#include "webapi/text_forms.h"

namespace sicbo::server {
namespace {

// The profile's flags: True or False, in any case.
bool IsFlag(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text == "true" || text == "false";
}

std::optional<double> ParseReal(const std::string& text) {
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // The end pointer must reach the end of the text, so "1.5x" is refused although 1.5 was read
    // from it. from_chars also accepts "inf" and "nan", hence the finiteness test.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool FlatRecord(const std::string& text, int64_t maxBytes) {
    // Size is tested before parsing, so an oversized text costs no parse.
    if (text.size() > static_cast<size_t>(maxBytes)) return false;
    auto j = json::Parse(text, 1);
    if (!j || !j->is_object()) return false;
    for (const auto& [key, value] : j->items()) {
        // Null, lists and nested objects all fail here, which is what keeps the record flat.
        if (!value.is_string() && !value.is_number() && !value.is_boolean()) return false;
    }
    return true;
}

bool Fits(const json::Json& value, const FieldBound& b) {
    // A JSON number can pass only for Whole; under any other form it fails the string test below.
    if (b.form == Form::Whole && value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto v = value.get<uint64_t>();
            // Compared as unsigned because 2^63 does not fit int64_t. The signs of the bounds are
            // tested before the casts: a max of -1 would otherwise become the largest uint64_t and
            // let everything through.
            return b.max >= 0 && v <= static_cast<uint64_t>(b.max) && (b.min <= 0 || v >= static_cast<uint64_t>(b.min));
        }
        auto v = value.get<int64_t>();
        return v >= b.min && v <= b.max;
    }
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() && b.form != Form::Bytes && b.form != Form::Chars) return b.mayBeEmpty;
    switch (b.form) {
        case Form::Bytes:
            return static_cast<int64_t>(text.size()) >= b.min && static_cast<int64_t>(text.size()) <= b.max;
        case Form::Chars: {
            // Characters and bytes differ outside ASCII: a precomposed "é" is one character here
            // but two under Bytes.
            auto n = static_cast<int64_t>(Utf8Chars(text));
            return n >= b.min && n <= b.max;
        }
        case Form::Whole: {
            auto v = webapi::ParseInt64(text);
            return v && *v >= b.min && *v <= b.max;
        }
        case Form::Flag: return IsFlag(text);
        case Form::Real: {
            auto v = ParseReal(text);
            return v && *v >= static_cast<double>(b.min) && *v <= static_cast<double>(b.max);
        }
        case Form::Record: return FlatRecord(text, b.max);
    }
    return false;
}

std::string Expected(const FieldBound& b) {
    auto range = std::to_string(b.min) + " to " + std::to_string(b.max);
    switch (b.form) {
        case Form::Bytes: return "a text of " + range + " bytes";
        case Form::Chars: return "a text of " + range + " characters";
        case Form::Whole: return "a whole number from " + range;
        case Form::Flag: return "True or False";
        case Form::Real: return "a number from " + range;
        case Form::Record: return "the JSON text of a flat record, at most " + std::to_string(b.max) + " bytes";
    }
    return "";
}

}  // namespace

std::optional<std::string> CheckBounds(const json::Json& object, std::span<const FieldBound> bounds) {
    for (const auto& b : bounds) {
        auto it = object.find(b.key);
        if (it == object.end()) return std::string("missing key '") + b.key + "'";
        if (!Fits(*it, b)) {
            // The hint is given only when the refused value was itself a text; a JSON number out
            // of range is told the range alone.
            bool emptyAllowed = b.mayBeEmpty && b.form != Form::Bytes && b.form != Form::Chars && it->is_string();
            return std::string("key '") + b.key + "' must be " + Expected(b) + (emptyAllowed ? " (or empty)" : "");
        }
    }
    return std::nullopt;
}

}  // namespace sicbo::server

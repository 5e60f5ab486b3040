#pragma once
// Bodies sent to the server are read strictly: a JSON object holding every key of the record,
// each with the JSON type of its field (text, whole number in range, flag, list), and each
// value within the bounds of what the game writes there. Unknown keys are ignored. The
// client's own reading stays lenient; this is the server's gate.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/json_record.h"
#include "server/api/http_types.h"

namespace sicbo::server {

// A refusal as every answer of the web API gives one: {"message": …, "success": false}.
inline HttpResponse Error(int status, const std::string& message) {
    return HttpResponse{status, json::Json{{"message", message}, {"success", false}}.dump()};
}

// What a key may hold. Texts carry numbers and flags as the profile writes them; "" (a text
// that was never set) passes unless the bound says otherwise.
enum class Form {
    Bytes,   // a text of min..max bytes
    Chars,   // a text of min..max characters (UTF-8 code points)
    Whole,   // a whole number min..max: a JSON number, or a text of decimal digits ('-' allowed)
    Flag,    // the text True or False, in any case
    Real,    // a decimal text of a finite number min..max
    Record,  // the JSON text of a flat record (an object of texts, numbers and flags), at most max bytes
};

struct FieldBound {
    const char* key;
    Form form;
    int64_t min = 0;
    int64_t max = 0;
    bool mayBeEmpty = true;  // Whole, Flag, Real and Record texts ("" for Bytes and Chars: min 0)
};

// nullopt when every bounded key of `object` is within its bound, otherwise the reason.
std::optional<std::string> CheckBounds(const json::Json& object, std::span<const FieldBound> bounds);

// nullopt when `out` was filled; otherwise the reason, and `out` is unchanged. Every key of
// the record must be there, except those of `mayBeAbsent` (later additions that older bodies
// lack), which then keep the record's default.
template <class T>
std::optional<std::string> ReadStrict(std::string_view body, T& out, std::span<const FieldBound> bounds = {},
                                      std::span<const char* const> mayBeAbsent = {}) {
    auto parsed = json::Parse(body);
    if (!parsed) return "body is not valid JSON";
    if (!parsed->is_object()) return "body is not a JSON object";
    const json::Json shape = T{};
    for (const char* key : mayBeAbsent)
        if (!parsed->contains(key) && shape.contains(key)) (*parsed)[key] = shape[key];
    for (const auto& [key, example] : shape.items()) {
        auto it = parsed->find(key);
        if (it == parsed->end()) return "missing key '" + key + "'";
        bool fits = example.is_string()           ? it->is_string()
                    : example.is_number_integer() ? it->is_number_integer()
                    : example.is_boolean()        ? it->is_boolean()
                    : example.is_array()          ? it->is_array()
                    : example.is_object()         ? it->is_object()
                                                  : true;
        if (!fits) return "key '" + key + "' has the wrong type (expected " + example.type_name() + ")";
    }
    T record{};
    from_json(*parsed, record);
    // A whole number outside its field's range comes back changed. Compared as text: the
    // JSON values 2^63 (unsigned) and -2^63 (signed) compare equal.
    const json::Json back = record;
    for (const auto& [key, example] : shape.items()) {
        if (example.is_number_integer() && back[key].dump() != (*parsed)[key].dump()) {
            return "key '" + key + "' is out of range";
        }
        if (example.is_array() && back[key].size() != (*parsed)[key].size()) {
            return "key '" + key + "' holds entries of the wrong type";
        }
    }
    if (auto err = CheckBounds(*parsed, bounds)) return err;
    out = std::move(record);
    return std::nullopt;
}

}  // namespace sicbo::server

#pragma once
// Bodies sent to the server are read strictly: a JSON object holding every key of the record,
// each with the JSON type of its field (text, whole number in range, flag, list). Unknown
// keys are ignored. The client's own reading stays lenient; this is the server's gate.
#include <optional>
#include <string>
#include <string_view>

#include "common/json_record.h"

namespace sicbo::server {

// nullopt when `out` was filled; otherwise the reason, and `out` is unchanged.
template <class T>
std::optional<std::string> ReadStrict(std::string_view body, T& out) {
    auto parsed = json::Parse(body);
    if (!parsed) return "body is not valid JSON";
    if (!parsed->is_object()) return "body is not a JSON object";
    const json::Json shape = T{};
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
    // A whole number outside its field's range comes back changed.
    const json::Json back = record;
    for (const auto& [key, example] : shape.items()) {
        if (example.is_number_integer() && back[key] != (*parsed)[key]) return "key '" + key + "' is out of range";
        if (example.is_array() && back[key].size() != (*parsed)[key].size()) {
            return "key '" + key + "' holds entries of the wrong type";
        }
    }
    out = std::move(record);
    return std::nullopt;
}

}  // namespace sicbo::server

#pragma once
// Plain records as JSON objects.
//
// A record lists its fields once, in order, with SICBO_JSON_RECORD(Type, field1, field2, ...)
// placed in the namespace of Type. Writing keeps that order and writes every field. Reading
// ignores unknown keys, leaves a missing key (or a key of the wrong type) at the value the
// record already holds, so it can overwrite an existing record or fill a fresh one.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sicbo::json {

using Json = nlohmann::ordered_json;

// True when the number v (or every number of the list v) can be held by T: a whole number in
// T's range, or for a floating T a value within its range. Out-of-range numbers would wrap
// or convert with undefined behaviour, so they are refused instead.
template <class T>
bool NumberFits(const Json& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        using L = std::numeric_limits<T>;
        if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(L::max());
        if (v.is_number_integer()) {
            const int64_t x = v.get<int64_t>();
            return x < 0 ? (L::is_signed && x >= static_cast<int64_t>(L::min()))
                         : static_cast<uint64_t>(x) <= static_cast<uint64_t>(L::max());
        }
        if (v.is_number_float()) {
            // [min, 2^digits): both ends are exact in a double, unlike max().
            const double d = v.get<double>();
            return std::isfinite(d) && d >= static_cast<double>(L::min()) && d < std::ldexp(1.0, L::digits);
        }
        return true;  // not a number: the conversion itself refuses it
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number_float()) return true;
        const double d = v.get<double>();
        return !std::isfinite(d) || std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
    } else {
        return true;
    }
}
template <class T>
bool ListFits(const Json& v, const std::vector<T>*) {
    if (!v.is_array()) return true;
    for (const auto& e : v)
        if (!NumberFits<T>(e)) return false;
    return true;
}
template <class T>
bool ListFits(const Json&, const T*) {
    return true;
}

// Reads j[key] into field when present and convertible; otherwise leaves field alone.
// Returns false when the key was present but unusable (so callers may log it), a number out
// of the field's range included.
template <class T>
bool ReadField(const Json& j, const char* key, T& field) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!NumberFits<T>(*it) || !ListFits(*it, static_cast<const T*>(nullptr))) return false;
    try {
        T value = it->template get<T>();
        field = std::move(value);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Deepest nesting of arrays and objects that Parse accepts. Nothing the game or its
// services write comes near it; deeper text is refused before it is parsed, because
// writing such a value back out (for a log line, say) recurses once per level.
inline constexpr int kMaxJsonDepth = 64;

// Parses text into a JSON value; nullopt on malformed text or text nested deeper than
// maxDepth (never throws, never recurses per level of the input).
std::optional<Json> Parse(std::string_view text, int maxDepth = kMaxJsonDepth);

// Nesting depth of the arrays and objects in text, counted without parsing (brackets
// inside strings do not count). Stops counting once it passes limit and returns limit + 1.
int NestingDepth(std::string_view text, int limit);

// Text form of a record: its fields in declared order.
template <class T>
std::string ToJson(const T& record) {
    Json j = record;
    return j.dump();
}

// Reads text into an existing record (missing keys keep their current values).
// Returns false when the text is not a JSON object; the record is then unchanged.
template <class T>
bool FromJsonOverwrite(std::string_view text, T& record) {
    auto j = Parse(text);
    if (!j || !j->is_object()) return false;
    from_json(*j, record);
    return true;
}

// Reads text into a fresh record; nullopt when the text is not a JSON object.
template <class T>
std::optional<T> FromJson(std::string_view text) {
    T record{};
    if (!FromJsonOverwrite(text, record)) return std::nullopt;
    return record;
}

}  // namespace sicbo::json

#define SICBO_JSON_WRITE_FIELD(f) j[#f] = r.f;
#define SICBO_JSON_READ_FIELD(f) ::sicbo::json::ReadField(j, #f, r.f);

// Defines to_json / from_json for a record with the fields in the given order.
#define SICBO_JSON_RECORD(Type, ...)                                                   \
    [[maybe_unused]] inline void to_json(::sicbo::json::Json& j, const Type& r) {      \
        j = ::sicbo::json::Json::object();                                             \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SICBO_JSON_WRITE_FIELD, __VA_ARGS__)) \
    }                                                                                  \
    [[maybe_unused]] inline void from_json(const ::sicbo::json::Json& j, Type& r) {    \
        if (!j.is_object()) return;                                                    \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SICBO_JSON_READ_FIELD, __VA_ARGS__))  \
    }

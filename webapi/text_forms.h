#pragma once
// Text forms the client and the server share: strict whole numbers, and the percent-encoding
// of ids placed in paths. (The profile's flags and floats use player/stored_forms.h.)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sicbo::webapi {

// Whole decimal integer (optional leading '-'), nothing else; nullopt when it does not fit.
std::optional<int64_t> ParseInt64(std::string_view text);

// Encodes everything but the unreserved characters of RFC 3986 (A-Z a-z 0-9 - . _ ~).
std::string PercentEncode(std::string_view text);
// Decodes %XX escapes; nullopt on a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace sicbo::webapi

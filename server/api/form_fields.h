#pragma once
// The fields of a URL's query or of a form body (application/x-www-form-urlencoded): keys and
// values percent-decoded, "+" a blank. Refused, with the reason: a malformed escape, a key
// given twice.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sicbo::server {

using FormFields = std::map<std::string, std::string>;

std::optional<FormFields> ReadForm(std::string_view encoded, std::string* why);
// The fields after the '?' of a request target (none when it has no query).
std::optional<FormFields> ReadQuery(std::string_view target, std::string* why);
// The path of a request target, without its query.
std::string_view TargetPath(std::string_view target);

}  // namespace sicbo::server

#pragma once
// The operator's console: a page, its script and its style, shipped inside the server (no
// files are read at run time, so no request can name a path on the disk).
#include <optional>
#include <string>

#include "server/api/http_types.h"

namespace sicbo::server {

// The answer for /console/{name} ("" is the page itself); nullopt for any other name.
std::optional<HttpResponse> ConsoleFile(const std::string& name);

}  // namespace sicbo::server

#pragma once
// Reads the felt's spots from a table layout file (assets/layouts/*.json): the reference
// size and every named rectangle of "lines", in the file's own coordinates.
#include <optional>
#include <string>

#include "render/content.h"

namespace render {

// nullopt (with a log line) when the file is missing or not a layout; rectangles with a bad
// name or size are skipped with a log line.
std::optional<FeltLayout> LoadFeltLayout(const std::string& path);
std::optional<FeltLayout> ParseFeltLayout(const std::string& jsonText, const std::string& sourceName);

}  // namespace render

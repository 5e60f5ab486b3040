#include "render/felt_layout_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/json_record.h"
#include "engine/log.h"

namespace render {

namespace {
using Json = sicbo::json::Json;

// Layout sizes and positions are reference units, well below a million; anything beyond is
// not a layout (and would not even fit a float past 3.4e38).
constexpr double kMaxUnits = 1e6;

bool InRange(const Json& v) { return v.is_number() && std::fabs(v.get<double>()) < kMaxUnits; }
}  // namespace

std::optional<FeltLayout> ParseFeltLayout(const std::string& text, const std::string& source) {
    // The bounded parse: text nested deeper than any layout is refused like broken text.
    Json doc = sicbo::json::Parse(text).value_or(Json());
    if (!doc.is_object()) {
        engine::LogWarning("render: " + source + " is not a layout (bad JSON)");
        return std::nullopt;
    }
    FeltLayout layout;
    const auto& ref = doc.value("reference", Json::object());
    // Without a numeric reference the default size stands; a given one must be usable.
    const Json width = ref.is_object() ? ref.value("width", Json()) : Json();
    const Json height = ref.is_object() ? ref.value("height", Json()) : Json();
    bool usable = true;
    if (width.is_number() && height.is_number()) {
        usable = InRange(width) && InRange(height);
        if (usable) {
            layout.referenceWidth = static_cast<float>(width.get<double>());
            layout.referenceHeight = static_cast<float>(height.get<double>());
        }
    }
    if (!(usable && layout.referenceWidth > 0 && layout.referenceHeight > 0)) {
        engine::LogWarning("render: " + source + " has no usable reference size");
        return std::nullopt;
    }
    const auto& lines = doc.value("lines", Json::array());
    if (!lines.is_array()) {
        engine::LogWarning("render: " + source + " has no lines");
        return std::nullopt;
    }
    for (const auto& l : lines) {
        if (!l.is_object() || !l.value("name", Json()).is_string() || !InRange(l.value("x", Json())) ||
            !InRange(l.value("y", Json())) || !InRange(l.value("w", Json())) || !InRange(l.value("h", Json()))) {
            engine::LogWarning("render: " + source + ": a line without name and rectangle is skipped");
            continue;
        }
        FeltSpot s{l["name"].get<std::string>(), l["x"].get<float>(), l["y"].get<float>(), l["w"].get<float>(),
                   l["h"].get<float>()};
        if (s.name.empty() || s.w <= 0 || s.h <= 0) {
            engine::LogWarning("render: " + source + ": line \"" + s.name + "\" has no size, skipped");
            continue;
        }
        layout.spots.push_back(std::move(s));
    }
    return layout;
}

std::optional<FeltLayout> LoadFeltLayout(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        engine::LogWarning("render: no layout file " + path);
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseFeltLayout(ss.str(), path);
}

}  // namespace render

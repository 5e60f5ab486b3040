#include "render/felt_layout_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace render {

namespace {
bool Finite(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }
}  // namespace

std::optional<FeltLayout> ParseFeltLayout(const std::string& text, const std::string& source) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::LogWarning("render: " + source + " is not a layout (bad JSON)");
        return std::nullopt;
    }
    FeltLayout layout;
    const auto& ref = doc.value("reference", nlohmann::json::object());
    if (ref.is_object() && Finite(ref.value("width", nlohmann::json())) && Finite(ref.value("height", nlohmann::json()))) {
        layout.referenceWidth = ref["width"].get<float>();
        layout.referenceHeight = ref["height"].get<float>();
    }
    if (!(layout.referenceWidth > 0 && layout.referenceHeight > 0 && layout.referenceWidth < 1e6f &&
          layout.referenceHeight < 1e6f)) {
        engine::LogWarning("render: " + source + " has no usable reference size");
        return std::nullopt;
    }
    const auto& lines = doc.value("lines", nlohmann::json::array());
    if (!lines.is_array()) {
        engine::LogWarning("render: " + source + " has no lines");
        return std::nullopt;
    }
    for (const auto& l : lines) {
        if (!l.is_object() || !l.value("name", nlohmann::json()).is_string() || !Finite(l.value("x", nlohmann::json())) ||
            !Finite(l.value("y", nlohmann::json())) || !Finite(l.value("w", nlohmann::json())) ||
            !Finite(l.value("h", nlohmann::json()))) {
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

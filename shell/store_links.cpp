/*
 * Reads store links from the global settings at each call, so nothing is cached here.
 */
#include "shell/store_links.h"

#include "common/settings.h"

namespace sicbo::store_links {
namespace {

// Changes only the letters A to Z, whatever the locale; other bytes pass through.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::string OwnStorePage() {
    return Settings::Global().GetString("links.storePage", "https://store.example.invalid/apps/sicbo");
}

std::optional<std::string> SiblingApp(std::string_view iconName) {
    const json::Json& apps = Settings::Global().Get("links.siblingApps");
    if (!apps.is_object()) return std::nullopt;
    const std::string wanted = Lower(iconName);
    for (auto it = apps.begin(); it != apps.end(); ++it) {
        // An entry whose value is not a string is passed over and the search goes on.
        if (Lower(it.key()) == wanted && it.value().is_string()) return it.value().get<std::string>();
    }
    return std::nullopt;
}

}  // namespace sicbo::store_links

#pragma once
// Store pages opened from the game: the app's own page and the sibling apps, all settings
// ("links.storePage", "links.siblingApps" = { icon name: link }).
#include <optional>
#include <string>
#include <string_view>

namespace sicbo::store_links {

std::string OwnStorePage();
// The link of a sibling-app icon name (matched in lower case); nullopt for an unknown name.
std::optional<std::string> SiblingApp(std::string_view iconName);

}  // namespace sicbo::store_links

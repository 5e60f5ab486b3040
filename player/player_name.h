#pragma once
// The check every screen that lets the player choose a name applies (the statistics editor and
// the name pop-up), and what it says when a name is refused.
#include <string_view>

#include "player/csharp_extensions.h"

namespace sicbo {

inline constexpr const char* kInvalidNameToast = "Name must alphanumeric and between 1-12 characters and no spaces";
inline constexpr float kInvalidNameSeconds = 1.5f;

// 1 to 12 ASCII letters and digits: no blank, no line break, nothing else.
inline bool IsValidPlayerName(std::string_view name) {
    return !name.empty() && name.size() <= 12 && CSharpExtensions::isAlphaNumeric(name);
}

}  // namespace sicbo

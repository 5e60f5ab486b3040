#pragma once
// Checks of UTF-8 text that comes from outside (a query, a body, a server's answer).
#include <cstddef>
#include <string_view>

namespace sicbo {

// True when the bytes are valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool ValidUtf8(std::string_view text);
// Characters (code points) of valid UTF-8 text.
size_t Utf8Chars(std::string_view text);

}  // namespace sicbo

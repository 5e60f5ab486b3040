#include "server/api/form_fields.h"

#include <cstdint>

#include "webapi/text_forms.h"

namespace sicbo::server {

std::optional<FormFields> ReadForm(std::string_view encoded, std::string* why) {
    FormFields out;
    while (!encoded.empty()) {
        const size_t amp = encoded.find('&');
        std::string part(encoded.substr(0, amp));
        encoded = amp == std::string_view::npos ? std::string_view() : encoded.substr(amp + 1);
        if (part.empty()) continue;
        for (char& c : part)
            if (c == '+') c = ' ';
        const size_t eq = part.find('=');
        auto key = webapi::PercentDecode(std::string_view(part).substr(0, eq));
        auto value = webapi::PercentDecode(eq == std::string::npos ? "" : std::string_view(part).substr(eq + 1));
        if (!key || !value) {
            *why = "malformed escape in the query";
            return std::nullopt;
        }
        if (!out.emplace(std::move(*key), std::move(*value)).second) {
            *why = "a query key given twice";
            return std::nullopt;
        }
    }
    return out;
}

std::optional<FormFields> ReadQuery(std::string_view target, std::string* why) {
    const size_t q = target.find('?');
    if (q == std::string_view::npos) return FormFields{};
    return ReadForm(target.substr(q + 1), why);
}

bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        uint32_t cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (s.size() - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string_view TargetPath(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace sicbo::server

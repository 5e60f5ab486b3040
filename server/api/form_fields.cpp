/*
 * Splits form text into a map of decoded fields, for bodies and queries alike: ReadQuery cuts off
 * the path and hands the rest to ReadForm. Failure gives nullopt with the reason in *why, which
 * must not be null.
 */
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
        // Must come before percent-decoding, so that an escaped plus survives: "a%2Bb+c" becomes
        // "a+b c".
        for (char& c : part)
            if (c == '+') c = ' ';
        const size_t eq = part.find('=');
        auto key = webapi::PercentDecode(std::string_view(part).substr(0, eq));
        // Without '=' the whole part is the key and the value is empty.
        auto value = webapi::PercentDecode(eq == std::string::npos ? "" : std::string_view(part).substr(eq + 1));
        if (!key || !value) {
            *why = "malformed escape in the query";
            return std::nullopt;
        }
        // Keys are compared once decoded, so "a=1&%61=2" is refused too.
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

std::string_view TargetPath(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace sicbo::server

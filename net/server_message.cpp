/*
 * Trims the request terminator off a text and builds server messages around their type key.
 */
#include "net/server_message.h"

#include <cctype>

namespace sicbo::net {

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

std::string_view StripTerminator(std::string_view text) {
    // Trimmed before the comparison, as a line break after the terminator would hide it. Only one
    // terminator goes: "{}<EOF><EOF>" leaves "{}<EOF>".
    text = TrimRight(text);
    if (text.size() >= kRequestTerminator.size() &&
        text.substr(text.size() - kRequestTerminator.size()) == kRequestTerminator) {
        text.remove_suffix(kRequestTerminator.size());
    }
    return TrimRight(text);
}

json::Json WithType(std::string_view type, json::Json body) {
    json::Json out = json::Json::object();
    out["type"] = type;
    // A body that is not an object, such as a list or null, is dropped and the message carries its
    // type alone.
    if (!body.is_object()) return out;
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() == "type") continue;
        if (it.key() == "TYPE") {
            out["TYPE"] = type;
        } else {
            out[it.key()] = std::move(it.value());
        }
    }
    return out;
}

std::string EnvelopeMessage(std::string_view type) {
    json::Json out = json::Json::object();
    out["type"] = type;
    return out.dump();
}

}  // namespace sicbo::net

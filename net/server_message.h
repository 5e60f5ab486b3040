#pragma once
// The wire form shared by both ends: a request is its JSON followed by "<EOF>"; a server
// message is one JSON object whose first key is the lowercase "type".
#include <string>
#include <string_view>

#include "common/json_record.h"

namespace sicbo::net {

inline constexpr std::string_view kRequestTerminator = "<EOF>";

// JSON of a request followed by the terminator.
template <class Request>
std::string RequestText(const Request& request) {
    std::string text = json::ToJson(request);
    text += kRequestTerminator;
    return text;
}

// Drops one trailing terminator (and whitespace around it); the JSON part of a request.
std::string_view StripTerminator(std::string_view text);

// Puts "type" first (replacing a "type" the body holds) and fills an upper-case TYPE key
// the body declares, so a record of either family dispatches on the client.
json::Json WithType(std::string_view type, json::Json body);

template <class Record>
std::string ServerMessage(std::string_view type, const Record& record) {
    json::Json body = record;
    return WithType(type, std::move(body)).dump();
}

// A message that carries only its type ("valid_info", "ROUND_STARTED", "game_over").
std::string EnvelopeMessage(std::string_view type);

}  // namespace sicbo::net

#pragma once
// What a server message must carry before the table acts on it. The record layer leaves a
// missing or mistyped field at its default, and a default balance, clock, amount or die is a
// figure the server never sent: a message without its figures is logged and ignored.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "common/json_record.h"

namespace sicbo::message_check {

enum class Kind { Integer, Text, List, Flag };
using Required = std::initializer_list<std::pair<const char*, Kind>>;

// True when every named field is in j with a value of its kind.
bool Carries(const json::Json& j, Required required);
// The log line of a message that is not applied.
void LogIgnored(const char* what);

// The record of rawJson when it is a JSON object that carries every required field; nothing
// (and a log line) otherwise.
template <class Record>
std::optional<Record> Read(const std::string& rawJson, const char* what, Required required = {}) {
    auto j = json::Parse(rawJson);
    if (!j || !j->is_object() || !Carries(*j, required)) {
        LogIgnored(what);
        return std::nullopt;
    }
    Record record{};
    from_json(*j, record);
    return record;
}

}  // namespace sicbo::message_check

namespace sicbo {
namespace ZuResponse {
struct DiceRolledMark;
}
// A "DICE_ROLLED" with three dice of 1 to 6; nothing (and a log line) otherwise.
std::optional<ZuResponse::DiceRolledMark> ReadDiceRolled(const std::string& rawJson);
}  // namespace sicbo

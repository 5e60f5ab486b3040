/*
 * Rejects malformed server messages before their values are used: Carries tests that the needed
 * fields are there with the right JSON type, and ReadDiceRolled then tests the range of the dice.
 */
#include "multi/server_message_check.h"

#include "net/zu_response.h"
#include "player/game_var.h"

namespace sicbo::message_check {

// Fields beyond the required ones are ignored. A null field fails every kind, and Integer does not
// convert: 3.0 or "3" is refused.
bool Carries(const json::Json& j, Required required) {
    for (const auto& [key, kind] : required) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        switch (kind) {
            case Kind::Integer:
                if (!it->is_number_integer()) return false;
                break;
            case Kind::Text:
                if (!it->is_string()) return false;
                break;
            case Kind::List:
                if (!it->is_array()) return false;
                break;
            case Kind::Flag:
                if (!it->is_boolean()) return false;
                break;
        }
    }
    return true;
}

void LogIgnored(const char* what) { GameVar::LogString(std::string("ignored a malformed ") + what + " message"); }

}  // namespace sicbo::message_check

namespace sicbo {

std::optional<ZuResponse::DiceRolledMark> ReadDiceRolled(const std::string& rawJson) {
    using message_check::Kind;
    auto dice = message_check::Read<ZuResponse::DiceRolledMark>(
        rawJson, "DICE_ROLLED", {{"DICE1", Kind::Integer}, {"DICE2", Kind::Integer}, {"DICE3", Kind::Integer}});
    if (!dice) return std::nullopt;
    // The integer type alone lets 0 or 7 through, so each die is tested; one bad die drops the
    // whole message.
    const auto valid = [](int32_t d) { return d >= 1 && d <= 6; };
    if (!valid(dice->DICE1) || !valid(dice->DICE2) || !valid(dice->DICE3)) {
        GameVar::LogString("ignored a DICE_ROLLED with impossible dice");
        return std::nullopt;
    }
    return dice;
}

}  // namespace sicbo

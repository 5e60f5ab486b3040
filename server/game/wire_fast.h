#pragma once
// Short cuts for the two texts of the busiest path, a chip put down and its relay to the
// other seats. Both give exactly what the general JSON code gives (tests compare them on a
// table of inputs), only without building a JSON tree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sicbo::server::game {

// What a "SICBO_BET" request carries that the room uses.
struct BetRequestFields {
    std::string_view betName;  // points into the text
    int64_t betValue = 0;
};

// Reads a request exactly in the form the game client writes a bet:
//   {"type":"SICBO_BET","chip_index":N,"bet_name":"KEY","bet_value":N}  (then "<EOF>")
// with KEY made of lower-case letters and digits and N plain JSON integers that fit in 18
// digits. Anything else -- other spacing, order, escapes, extra keys, big or odd numbers,
// malformed text -- gives nullopt, and the caller reads the text with the full parser.
std::optional<BetRequestFields> ReadBetRequestFast(std::string_view text);

// The JSON text of a string value ("..." with the escapes the general writer uses).
std::string JsonStringText(std::string_view value);

// The relay of an accepted bet, as net::ServerMessage("SICBO_BET", SicBoBet) writes it:
//   {"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":<token>,"LINE":"<line>","AMOUNT":<amount>}
// tokenJson is the bettor's server id already in JSON form (JsonStringText); line is a
// catalogue key (plain letters and digits).
std::string BetRelayText(std::string_view tokenJson, std::string_view line, int32_t amount);

}  // namespace sicbo::server::game

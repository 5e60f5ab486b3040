// The short cuts of the bet path against the general JSON code they stand in for.
#include <gtest/gtest.h>

#include <climits>

#include "net/server_message.h"
#include "net/zu_request.h"
#include "net/zu_response.h"
#include "server/game/wire_fast.h"

namespace sicbo::server::game {
namespace {

// What the general path makes of a request: the bet's key and amount when it is a usable
// "SICBO_BET", else nullopt (the request is ignored).
std::optional<std::pair<std::string, int64_t>> FullRead(std::string_view text) {
    // The terminator is removed first because "<EOF>" is not JSON and would make the parse fail.
    auto j = json::Parse(net::StripTerminator(text));
    if (!j || !j->is_object()) return std::nullopt;
    auto type = j->find("type");
    if (type == j->end() || !type->is_string() || *type != "SICBO_BET") return std::nullopt;
    auto name = j->find("bet_name");
    auto value = j->find("bet_value");
    // The amount must be a JSON integer: a string such as "7" makes the request unusable, just as
    // a missing key or amount does.
    if (name == j->end() || !name->is_string() || value == j->end() || !value->is_number_integer()) return std::nullopt;
    return std::make_pair(name->get<std::string>(), value->get<int64_t>());
}

// Builds the text with the request writer of the net code instead of a literal, so a change in
// field order or spacing there shows up here as a row the short cut no longer reads.
std::string ClientBet(int64_t chip, const std::string& key, int64_t value) {
    ZuRequest::SicBoBet bet;
    bet.chip_index = chip;
    bet.bet_name = key;
    bet.bet_value = value;
    return net::RequestText(bet);
}

TEST(WireFast, ReadsTheClientsBetsAndAgreesWithTheFullParserOnEverythingItAccepts) {
    struct Case {
        std::string text;
        bool fast;  // the short cut reads it (else the full parser decides alone)
    };
    // A row marked false is not necessarily a bad bet, only one the short cut must hand on. The
    // amounts show the limit: 999999999999999999 has 18 digits and is read, 1000000000000000000
    // has 19 and is not. Any 18-digit number fits an int64_t, whose largest value has 19 digits,
    // so a reader that stops at 18 needs no overflow check.
    const Case cases[] = {
        // The client's own form, as it writes it.
        {ClientBet(0, "small", 100), true},
        {ClientBet(3, "total17", 5000), true},
        {ClientBet(0, "comb12", 999999999999999999), true},
        {ClientBet(1, "big", -100), true},    // the room refuses it; the reading is the same
        {ClientBet(0, "Small", 100), false},  // not a key shape of the catalogue: full parser
        {ClientBet(0, "", 100), true},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":0})", true},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7}<EOF>  )", true},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7} <EOF>)", true},
        {R"({"type":"SICBO_BET","chip_index":-2,"bet_name":"big","bet_value":7}<EOF>)", true},
        // Other spellings of the same request: left to the full parser.
        {R"({ "type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7}<EOF>)", false},
        {R"( {"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7}<EOF>)", false},
        {R"({"type":"SICBO_BET","bet_name":"big","chip_index":0,"bet_value":7}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"b\u0069g","bet_value":7}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7,"x":1}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":1000000000000000000}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":-0}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7.0}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7e2}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7}<EOF><EOF>)", false},
        // Malformed or unusable: the short cut must not take them.
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":07}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":00,"bet_name":"big","bet_value":7}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":,"bet_name":"big","bet_value":7}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":-}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":"7"}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7}}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big","bet_value":7}x<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big,"bet_value":7}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":big,"bet_value":7}<EOF>)", false},
        {R"({"type":"SICBO_BETS","chip_index":0,"bet_name":"big","bet_value":7}<EOF>)", false},
        {R"({"type":"SICBO_BET","chip_index":0,"bet_name":"big")", false},
        {R"({"type":"SICBO_BET")", false},
        {"", false},
        {"<EOF>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto fast = ReadBetRequestFast(c.text);
        // Checked in both directions: taking too much could change a bet's meaning, while taking
        // too little would quietly send the client's ordinary bets down the slow path.
        EXPECT_EQ(fast.has_value(), c.fast);
        // Rows the short cut declines end here, as there is no fast reading to compare.
        if (!fast) continue;
        auto full = FullRead(c.text);
        // ASSERT rather than EXPECT, because the next lines dereference the result.
        ASSERT_TRUE(full.has_value()) << "the short cut took a request the full parser ignores";
        EXPECT_EQ(fast->betName, full->first);
        EXPECT_EQ(fast->betValue, full->second);
    }
}

TEST(WireFast, TheRelayIsTheGeneralWritersTextByteForByte) {
    // The tokens cover what a JSON string writer may treat specially: nothing at all, quotes and
    // backslashes, control characters with and without a short escape, multi-byte UTF-8, and
    // punctuation that some writers escape and others leave alone.
    const std::string tokens[] = {
        "p17", "", "with \"quotes\" and \\ slash", "line\nbreak\ttab\x01\x1f", "caf\xc3\xa9 \xe2\x82\xac", "/<>&'",
    };
    // INT32_MIN is the edge for hand-written number output: its positive counterpart does not fit
    // an int32_t, so negating it before printing the digits would overflow.
    const int32_t amounts[] = {1, 0, -5, 1000, INT32_MAX, INT32_MIN};
    for (const auto& token : tokens) {
        for (int32_t amount : amounts) {
            ZuResponse::SicBoBet m;
            m.TOKEN = token;
            m.LINE = "trible2";
            m.AMOUNT = amount;
            // The token goes in already turned into JSON text, while the line name is passed raw.
            // Comparing whole strings also fixes field order, spacing and any terminator, over 6
            // tokens times 6 amounts, 36 texts in all.
            EXPECT_EQ(BetRelayText(JsonStringText(token), "trible2", amount), net::ServerMessage("SICBO_BET", m))
                << token << " " << amount;
        }
    }
}

}  // namespace
}  // namespace sicbo::server::game

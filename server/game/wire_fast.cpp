#include "server/game/wire_fast.h"

#include "common/json_record.h"
#include "net/server_message.h"

namespace sicbo::server::game {
namespace {

// Consumes prefix from text; false (text unchanged) when it is not there.
bool Take(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// A JSON integer as the general parser reads it into a signed 64-bit field: an optional
// minus, then 0 or a digit 1-9 followed by digits. Longer numbers, "-0", fractions and
// exponents are left to the general parser.
bool TakeInteger(std::string_view& text, int64_t& out) {
    size_t i = 0;
    bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    size_t digits = i - first;
    if (digits == 0 || digits > 18) return false;
    if (text[first] == '0' && (digits > 1 || negative)) return false;
    if (i < text.size() && (text[i] == '.' || text[i] == 'e' || text[i] == 'E')) return false;
    int64_t value = 0;
    for (size_t k = first; k < i; ++k) value = value * 10 + (text[k] - '0');
    out = negative ? -value : value;
    text.remove_prefix(i);
    return true;
}

}  // namespace

std::optional<BetRequestFields> ReadBetRequestFast(std::string_view text) {
    text = net::StripTerminator(text);
    BetRequestFields fields;
    int64_t chipIndex = 0;
    if (!Take(text, R"({"type":"SICBO_BET","chip_index":)") || !TakeInteger(text, chipIndex) ||
        !Take(text, R"(,"bet_name":")")) {
        return std::nullopt;
    }
    size_t n = 0;
    while (n < text.size() && ((text[n] >= 'a' && text[n] <= 'z') || (text[n] >= '0' && text[n] <= '9'))) ++n;
    fields.betName = text.substr(0, n);
    text.remove_prefix(n);
    if (!Take(text, R"(","bet_value":)") || !TakeInteger(text, fields.betValue) || text != "}") return std::nullopt;
    return fields;
}

std::string JsonStringText(std::string_view value) { return json::Json(std::string(value)).dump(); }

std::string BetRelayText(std::string_view tokenJson, std::string_view line, int32_t amount) {
    static constexpr std::string_view kHead = R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":)";
    std::string amountText = std::to_string(amount);
    std::string out;
    out.reserve(kHead.size() + tokenJson.size() + line.size() + amountText.size() + 24);
    out += kHead;
    out += tokenJson;
    out += R"(,"LINE":")";
    out += line;
    out += R"(","AMOUNT":)";
    out += amountText;
    out += '}';
    return out;
}

}  // namespace sicbo::server::game

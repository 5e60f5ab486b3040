/*
 * Issues and checks signed tickets that tie an account id to an expiry time. Issue and Check both
 * go through Signature with the id and expiry as text, so a change to the message format there
 * invalidates tickets already handed out. Check keeps no state: it splits the ticket, proves the
 * signature, then compares account and time. RefusalText words the verdict for the player.
 */
#include "common/game_ticket.h"

#include <charconv>

#include "common/crypto.h"

namespace sicbo::ticket {
namespace {

std::string Signature(std::string_view serviceKey, std::string_view accountId, std::string_view expiry) {
    // An id may itself hold ':', but Check admits only digits as the expiry, so the last ':' still
    // separates the two without ambiguity.
    std::string message = "game-ticket:";
    message += accountId;
    message += ':';
    message += expiry;
    return crypto::ToHex(crypto::HmacSha256(serviceKey, message));
}

bool AllDigits(std::string_view s) {
    if (s.empty() || s.size() > 19) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string Issue(std::string_view serviceKey, std::string_view accountId, int64_t expiresAt) {
    const std::string expiry = std::to_string(expiresAt);
    return std::string(accountId) + "." + expiry + "." + Signature(serviceKey, accountId, expiry);
}

Verdict Check(std::string_view serviceKey, std::string_view ticket, std::string_view accountId, int64_t now) {
    if (ticket.empty()) return Verdict::Missing;
    if (serviceKey.size() < kMinServiceKeyBytes || ticket.size() > kMaxTicketBytes) return Verdict::Malformed;
    // Read from the right: the signature and the expiry hold no '.', the id may.
    const size_t second = ticket.rfind('.');
    // With second at 0, second - 1 would wrap round and search the whole ticket again. For
    // "a.b.900.<signature>" second is 7 and first is 3, which gives the id "a.b" and the expiry
    // "900".
    const size_t first =
        second == 0 || second == std::string_view::npos ? std::string_view::npos : ticket.rfind('.', second - 1);
    if (first == std::string_view::npos) return Verdict::Malformed;
    const std::string_view id = ticket.substr(0, first);
    const std::string_view expiry = ticket.substr(first + 1, second - first - 1);
    const std::string_view signature = ticket.substr(second + 1);
    if (id.empty() || !AllDigits(expiry) || signature.size() != 64) return Verdict::Malformed;
    // The signature first: nothing a forger wrote is believed before it is proven.
    if (!crypto::EqualInConstantTime(signature, Signature(serviceKey, id, expiry))) return Verdict::Forged;
    if (id != accountId) return Verdict::OtherAccount;
    // Nineteen digits can still exceed int64_t. from_chars then leaves the 0 in place, which
    // counts as expired for any now from 0 up.
    int64_t expiresAt = 0;
    std::from_chars(expiry.data(), expiry.data() + expiry.size(), expiresAt);
    // The expiry second itself is already too late: a ticket for 900 fails when now is 900.
    if (expiresAt <= now) return Verdict::Expired;
    return Verdict::Valid;
}

const char* RefusalText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Valid: return "";
        case Verdict::Missing: return "Sign-in to the game server needs a game ticket, please reconnect and try again.";
        case Verdict::Expired: return "Your game ticket has expired, please reconnect and try again.";
        case Verdict::OtherAccount: return "This game ticket belongs to another player.";
        case Verdict::Malformed:
        case Verdict::Forged: return "This game ticket is not valid, please reconnect and try again.";
    }
    return "";
}

std::string NewServiceKey() {
    auto bytes = crypto::RandomBytes(32);
    // An empty key is below kMinServiceKeyBytes, so Check answers Malformed to every non-empty
    // ticket under it.
    return bytes ? crypto::ToHex(*bytes) : std::string();
}

}  // namespace sicbo::ticket

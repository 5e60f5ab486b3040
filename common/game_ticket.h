#pragma once
// Game tickets: who a game-server connection is. The web API issues one to the holder of an
// account's key; the game server checks it with the service key the two share, without asking
// the web API. A ticket is "<account id>.<expiry, Unix seconds>.<signature>", the signature
// the lowercase hex HMAC-SHA256 under the service key of "game-ticket:<id>:<expiry>".
#include <cstdint>
#include <string>
#include <string_view>

namespace sicbo::ticket {

inline constexpr int64_t kDefaultLifetimeSeconds = 300;
inline constexpr size_t kMaxTicketBytes = 256;
// A service key shorter than this is refused: it would be guessable.
inline constexpr size_t kMinServiceKeyBytes = 16;

std::string Issue(std::string_view serviceKey, std::string_view accountId, int64_t expiresAt);

enum class Verdict { Valid, Missing, Malformed, OtherAccount, Expired, Forged };
Verdict Check(std::string_view serviceKey, std::string_view ticket, std::string_view accountId, int64_t now);
// What the game server tells a connection whose ticket failed.
const char* RefusalText(Verdict verdict);

// A fresh random service key (64 hex digits), for services started together; empty when the
// random source cannot be reached.
std::string NewServiceKey();

}  // namespace sicbo::ticket

#pragma once
// Provably fair rolls. Before betting opens the game server draws a fresh 32-byte seed and
// sends its commit (the lowercase hex SHA-256 of the seed bytes) with the round's id; with
// the dice it sends the seed. The dice follow from seed and id alone:
//
//   digest = HMAC-SHA256(key = seed bytes, message = UTF-8 bytes of the round id)
//   read the digest's 32 bytes in order, drop every byte of 252 or more, and the first three
//   that remain give the dice as byte mod 6 + 1; should fewer than three remain, go on with
//   the HMAC over round id + ":1", then ":2", and so on.
//
// 252 is the largest multiple of 6 that fits a byte, so every face is equally likely.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/crypto.h"

namespace sicbo::fair {

inline constexpr size_t kSeedBytes = 32;
inline constexpr int kFirstRejectedByte = 252;

using Dice = std::array<int, 3>;

// "<room>:<number>": the round's id as the messages carry it.
std::string RoundId(std::string_view room, uint64_t number);

// The rule above, with the HMAC given as the digest of each message in turn (the tests give
// digests of their own to reach the continuation).
Dice DiceFromDigests(std::string_view roundId, const std::function<crypto::Digest(std::string_view message)>& digestOf);
Dice DeriveDice(const crypto::Bytes& seed, std::string_view roundId);

// Lowercase hex SHA-256 of the seed bytes.
std::string CommitOf(const crypto::Bytes& seed);

// A seed as it travels: exactly 64 hex digits. Nothing for anything else.
std::optional<crypto::Bytes> ParseSeed(std::string_view hex);

struct ServerSeed {
    crypto::Bytes seed;
    std::string seedHex;
    std::string commit;
};
// A fresh seed from the cryptographic random source; nothing when it cannot be reached.
std::optional<ServerSeed> DrawSeed();
// The seed made from given bytes (tests and the search for a wanted roll).
ServerSeed SeedFrom(crypto::Bytes seed);

// What a player can check of a finished round.
enum class RoundProof {
    Unproven,      // no commit: a server that does not prove its rolls
    Consistent,    // the seed matches the commit and the dice follow from it
    SeedMismatch,  // the seed is missing, malformed or not the one committed to
    DiceMismatch,  // the seed is right but the dice shown are not the ones it gives
};
RoundProof CheckRound(std::string_view commit, std::string_view seedHex, std::string_view roundId, const Dice& dice);

}  // namespace sicbo::fair

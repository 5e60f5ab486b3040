/*
 * Turns a secret seed and a round id into three dice, and lets the other side repeat the
 * derivation. DrawSeed passes random bytes to SeedFrom, which adds the hex form and the commit.
 * DeriveDice feeds HMAC digests into DiceFromDigests, and CheckRound runs that same path on the
 * revealed seed, so both sides must use the identical id string.
 */
#include "common/fair_roll.h"

#include <cctype>

namespace sicbo::fair {

std::string RoundId(std::string_view room, uint64_t number) {
    std::string id(room);
    id += ':';
    id += std::to_string(number);
    return id;
}

Dice DiceFromDigests(std::string_view roundId,
                     const std::function<crypto::Digest(std::string_view message)>& digestOf) {
    Dice dice{};
    size_t found = 0;
    std::string message(roundId);
    // found carries over from one digest to the next: if the first yields two usable bytes, the
    // second supplies only the third die.
    for (uint64_t round = 0; found < dice.size(); ++round) {
        if (round > 0) message = std::string(roundId) + ":" + std::to_string(round);
        const crypto::Digest digest = digestOf(message);
        for (uint8_t byte : digest) {
            if (byte >= kFirstRejectedByte) continue;
            // A byte of 13 gives 13 % 6 + 1 = 2; 251, the highest accepted, gives 6.
            dice[found++] = byte % 6 + 1;
            if (found == dice.size()) break;
        }
    }
    return dice;
}

Dice DeriveDice(const crypto::Bytes& seed, std::string_view roundId) {
    return DiceFromDigests(
        roundId, [&](std::string_view message) { return crypto::HmacSha256(seed.data(), seed.size(), message); });
}

std::string CommitOf(const crypto::Bytes& seed) { return crypto::ToHex(crypto::Sha256(seed.data(), seed.size())); }

std::optional<crypto::Bytes> ParseSeed(std::string_view hex) {
    if (hex.size() != kSeedBytes * 2) return std::nullopt;
    return crypto::FromHex(hex);
}

ServerSeed SeedFrom(crypto::Bytes seed) {
    ServerSeed out;
    out.seedHex = crypto::ToHex(seed);
    out.commit = CommitOf(seed);
    // The move comes last because the hex and the commit are both computed from seed.
    out.seed = std::move(seed);
    return out;
}

std::optional<ServerSeed> DrawSeed() {
    auto bytes = crypto::RandomBytes(kSeedBytes);
    if (!bytes) return std::nullopt;
    return SeedFrom(std::move(*bytes));
}

RoundProof CheckRound(std::string_view commit, std::string_view seedHex, std::string_view roundId, const Dice& dice) {
    if (commit.empty()) return RoundProof::Unproven;
    auto seed = ParseSeed(seedHex);
    // Hex of either case is the same commit (the server writes lowercase; sicbo-verify takes both).
    std::string lowerCommit(commit);
    for (char& c : lowerCommit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The commit is compared before the dice, so DiceMismatch implies that the seed was the
    // committed one.
    if (!seed || CommitOf(*seed) != lowerCommit) return RoundProof::SeedMismatch;
    return DeriveDice(*seed, roundId) == dice ? RoundProof::Consistent : RoundProof::DiceMismatch;
}

}  // namespace sicbo::fair

#pragma once
// The few cryptographic pieces the game needs, on OpenSSL's libcrypto (only crypto.cpp
// includes it): SHA-256, HMAC-SHA256, bytes from the system's cryptographic random source,
// lowercase hex and URL-safe Base64.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sicbo::crypto {

using Digest = std::array<uint8_t, 32>;
using Bytes = std::vector<uint8_t>;

Digest Sha256(std::string_view data);
Digest Sha256(const uint8_t* data, size_t size);
Digest HmacSha256(const uint8_t* key, size_t keySize, std::string_view message);
Digest HmacSha256(std::string_view key, std::string_view message);

// size bytes from the cryptographic random source; nothing when it cannot be reached (the
// caller refuses what needed them rather than use weaker bytes).
std::optional<Bytes> RandomBytes(size_t size);

// Lowercase hex, two digits a byte.
std::string ToHex(const uint8_t* data, size_t size);
template <class Container>
std::string ToHex(const Container& bytes) {
    return ToHex(bytes.data(), bytes.size());
}
// Hex of either case back to bytes; nothing for an odd length or a character that is not a
// hex digit.
std::optional<Bytes> FromHex(std::string_view hex);

// PBKDF2 with HMAC-SHA256 (RFC 8018): a password stretched into 32 bytes with the salt over
// `iterations` rounds (at least 1), slow on purpose so that a stolen hash costs a guesser
// as much per guess.
Digest Pbkdf2Sha256(std::string_view password, const Bytes& salt, int iterations);

// Base64 with the URL-safe alphabet and no padding (RFC 4648 section 5), as PKCE and
// tokens carry it.
std::string Base64Url(const uint8_t* data, size_t size);
template <class Container>
std::string Base64Url(const Container& bytes) {
    return Base64Url(bytes.data(), bytes.size());
}

// Comparison whose time does not depend on where the texts differ (for signatures).
bool EqualInConstantTime(std::string_view a, std::string_view b);

}  // namespace sicbo::crypto

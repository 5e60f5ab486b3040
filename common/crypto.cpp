/*
 * Hashes, keyed hashes, password stretching and random bytes come from libcrypto, while the hex
 * and Base64 conversions are written out here. Digests are returned by value, so callers free
 * nothing. Where a function returns an optional, failure gives no bytes at all rather than a
 * partial result.
 */
#include "common/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <limits>

namespace sicbo::crypto {

Digest Sha256(const uint8_t* data, size_t size) {
    // SHA-256 writes exactly 32 bytes, the size of Digest.
    Digest out{};
    ::SHA256(data, size, out.data());
    return out;
}

// The size is passed along, so zero bytes inside the text are hashed too.
Digest Sha256(std::string_view data) { return Sha256(reinterpret_cast<const uint8_t*>(data.data()), data.size()); }

Digest HmacSha256(const uint8_t* key, size_t keySize, std::string_view message) {
    Digest out{};
    // HMAC reports its output size here; with SHA-256 it fills the whole Digest, so the value
    // isn't needed.
    unsigned int length = 0;
    // Keys here are a few dozen bytes; the int cast cannot truncate them.
    ::HMAC(EVP_sha256(), key, static_cast<int>(std::min<size_t>(keySize, std::numeric_limits<int>::max())),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(), &length);
    return out;
}

Digest HmacSha256(std::string_view key, std::string_view message) {
    return HmacSha256(reinterpret_cast<const uint8_t*>(key.data()), key.size(), message);
}

std::optional<Bytes> RandomBytes(size_t size) {
    Bytes out(size);
    // RAND_bytes takes an int, which a larger size would overflow.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    // Any result but 1 is a failure, and the buffer must not be used as random bytes.
    if (::RAND_bytes(out.data(), static_cast<int>(size)) != 1) return std::nullopt;
    return out;
}

std::string ToHex(const uint8_t* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
    }
    return out;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// "1F" gives 1 * 16 + 15 = 31. Empty text gives an empty vector, not nothing.
std::optional<Bytes> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    Bytes out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexValue(hex[i]);
        int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

// Checking a password later needs the same salt and iteration count, so both must be kept with the
// digest.
Digest Pbkdf2Sha256(std::string_view password, const Bytes& salt, int iterations) {
    Digest out{};
    // OpenSSL takes int lengths and reads a password length of -1 as "use strlen", so the size is
    // clamped before the cast.
    const int length = static_cast<int>(std::min<size_t>(password.size(), std::numeric_limits<int>::max()));
    const int saltLength = static_cast<int>(std::min<size_t>(salt.size(), std::numeric_limits<int>::max()));
    ::PKCS5_PBKDF2_HMAC(password.data(), length, salt.data(), saltLength, iterations < 1 ? 1 : iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data());
    return out;
}

std::string Base64Url(const uint8_t* data, size_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        // Packs three bytes into 24 bits, with zeros for those past the end. A lone 0xFF gives
        // 0xFF0000, whose first two groups are 63 and 48: "_w".
        const uint32_t n = (uint32_t{data[i]} << 16) | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0) |
                           (i + 2 < size ? uint32_t{data[i + 2]} : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // One leftover byte yields two characters and two yield three, as no padding is written.
        if (i + 1 < size) out += kAlphabet[(n >> 6) & 63];
        if (i + 2 < size) out += kAlphabet[n & 63];
    }
    return out;
}

bool EqualInConstantTime(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same count from both texts, so unequal lengths must end here; the
    // timing can reveal the length but not the content.
    if (a.size() != b.size()) return false;
    return ::CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace sicbo::crypto

/*
 * Makes, hashes and compares account keys through the crypto helpers, and cuts a key out of an
 * Authorization header.
 */
#include "server/api/account_keys.h"

#include <stdexcept>

#include "common/crypto.h"

namespace sicbo::server {

std::string NewAccountKey() {
    const auto bytes = crypto::RandomBytes(32);
    if (!bytes) throw std::runtime_error("no secure random bytes for an account key");
    return crypto::ToHex(*bytes);
}

std::string KeyHash(std::string_view key) { return crypto::ToHex(crypto::Sha256(key)); }

bool SameSecret(std::string_view a, std::string_view b) { return crypto::EqualInConstantTime(a, b); }

std::string BearerKey(std::string_view authorization) {
    constexpr std::string_view prefix = "Bearer ";
    // A bare "Bearer " carries no key and gives "", as does "bearer abc": the scheme is matched by
    // case.
    if (authorization.size() <= prefix.size() || authorization.substr(0, prefix.size()) != prefix) return {};
    auto key = authorization.substr(prefix.size());
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    return std::string(key);
}

}  // namespace sicbo::server

#pragma once
// Account keys: long random secrets handed to the device once; the server keeps only their
// SHA-256 (a key has 256 random bits, so a fast hash is enough to make the stored value useless).
#include <string>
#include <string_view>

namespace sicbo::server {

// 64 hex digits from the system's secure random source; throws when it fails.
std::string NewAccountKey();
std::string KeyHash(std::string_view key);
// Compares two secrets in time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);
// The key of an "Authorization: Bearer <key>" header value, "" when it has no such form.
std::string BearerKey(std::string_view authorization);

}  // namespace sicbo::server

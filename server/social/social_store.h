#pragma once
// Storage of the social network: users (password hashes only), friendships, the short-lived
// authorization codes of sign-in, access tokens (hashes only), uploaded pictures and shared
// links. On the web API's SQL backends (SQLite file social.sqlite3 in the data folder, or
// PostgreSQL), in tables of its own (social_*), so it may share the web API's database.
// Every method is safe to call from several threads; failures throw store::StoreError.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/store.h"

namespace sicbo::server::social {

struct User {
    int64_t id = 0;            // row id; the public id is PublicId(id)
    std::string name;          // the name shown and signed in with (unique)
    std::string passwordHash;  // "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", "" = no password
};

// The id the network shows for a user: 15 decimal digits.
std::string PublicId(int64_t rowId);
// The row id of a public id; nullopt when the text is not one.
std::optional<int64_t> RowIdOf(std::string_view publicId);

struct AuthorizationCode {
    int64_t userId = 0;
    std::string redirectUri;
    std::string challenge;  // PKCE S256 challenge
    int64_t expiresAt = 0;
};

struct Share {
    int64_t userId = 0;
    std::string link, title, description, picture;
    int64_t at = 0;
};

class SocialStore {
public:
    // Opens (creating the tables when missing) the store the configuration names.
    explicit SocialStore(const store::StoreConfig& config);
    ~SocialStore();
    std::string Describe() const;

    // nullopt when the name is taken.
    std::optional<User> CreateUser(std::string_view name, std::string_view passwordHash, int64_t now);
    std::optional<User> UserNamed(std::string_view name);
    std::optional<User> GetUser(int64_t id);
    // Both directions at once; false when either user is missing or a is b. Befriending
    // friends again changes nothing and answers true.
    bool Befriend(int64_t a, int64_t b);
    std::vector<User> FriendsOf(int64_t id);
    // The friend `b` of `a`, when they are friends.
    std::optional<User> FriendOf(int64_t a, int64_t b);

    void AddCode(std::string_view codeHash, const AuthorizationCode& code);
    // Takes the code out (whatever follows): a code is good for one exchange only.
    std::optional<AuthorizationCode> TakeCode(std::string_view codeHash);
    void AddToken(std::string_view tokenHash, int64_t userId, int64_t expiresAt);
    // The user of a token that has not expired at `now`.
    std::optional<int64_t> UserOfToken(std::string_view tokenHash, int64_t now);
    // Drops codes and tokens that expired before `now`.
    void Forget(int64_t now);

    void SetPicture(int64_t userId, const std::string& png);
    std::optional<std::string> Picture(int64_t userId);

    int64_t AddShare(const Share& share);
    std::vector<Share> SharesOf(int64_t userId);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::server::social

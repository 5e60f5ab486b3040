#pragma once
// The social network's web service: sign-in for native programs (OAuth 2.0 authorization
// code with PKCE S256 and a loopback redirect), the Graph paths the game and the web API
// read with an access token, pictures and shared links. Free of the HTTP library, so tests
// call Handle() directly as well as through the server.
//
// Paths:
//   GET  /oauth/authorize?response_type=code&client_id=C&redirect_uri=R&code_challenge=X
//        &code_challenge_method=S256[&state=S][&scope=...]   the login page (an HTML form)
//   POST /oauth/authorize   the form: those fields, name, password, action=signin|create;
//        303 to R?code=...&state=S
//   POST /oauth/access_token   grant_type=authorization_code, code, redirect_uri,
//        code_verifier (form): {"access_token", "token_type": "bearer", "expires_in", "user_id"}
//   GET  /me?fields=id,name   GET /me/friends   POST /me/feed   POST /me/picture (a PNG)
//        (Authorization: Bearer T, or access_token=T in the query)
//   GET  /{id}/picture?type=large   the user's picture (PNG; public)
//   GET  /health
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/api/http_server.h"
#include "server/api/http_types.h"
#include "server/api/request_limits.h"
#include "server/social/social_store.h"

namespace sicbo {
class Settings;
}

namespace sicbo::server::social {

struct SocialOptions {
    int64_t codeSeconds = 60;           // an authorization code's life
    int64_t tokenSeconds = 60 * 86400;  // an access token's life
    int passwordIterations = 600000;    // PBKDF2-HMAC-SHA256 rounds of a new password
    size_t maxPictureBytes = 262144;    // an uploaded picture
    int maxPictureSide = 1024;
    RateLimit signInPerAddress{30, 30};  // form posts and code exchanges per address
    std::vector<std::string> trustedProxies;
    std::function<int64_t()> now;  // Unix seconds; the system clock when empty
};

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" of a password with a fresh salt; throws
// when the random source fails.
std::string HashPassword(std::string_view password, int iterations);
// True when the password gives the hash (in time that does not depend on where they differ).
bool PasswordMatches(std::string_view password, std::string_view hash);
// The S256 challenge of a PKCE verifier: Base64url(SHA-256(verifier)).
std::string PkceChallenge(std::string_view verifier);
// True for the redirect addresses a native program may ask for: http on 127.0.0.1 or [::1],
// any port, no user part, no fragment.
bool LoopbackRedirect(std::string_view uri);
// The rule of a user name: 1 to 64 bytes of UTF-8 without control characters, not starting
// or ending with a blank. "" when it holds, else why not.
std::string NameProblem(std::string_view name);

class SocialService {
public:
    SocialService(SocialStore& store, SocialOptions options);
    HttpResponse Handle(const HttpRequest& request);
    // Requests that may wait on the slow password hash (form posts).
    static bool Slow(const HttpRequest& request);

    // For operators and tests, as the token endpoint would give it.
    std::string IssueToken(int64_t userId);

private:
    int64_t Now() const;
    HttpResponse LoginPage(const HttpRequest& request);
    HttpResponse LoginPost(const HttpRequest& request);
    HttpResponse Token(const HttpRequest& request);
    HttpResponse Graph(const HttpRequest& request, std::string_view path);
    HttpResponse PictureOf(const HttpRequest& request, std::string_view id);
    bool Paced(const HttpRequest& request, HttpResponse* refusal);

    SocialStore& store_;
    SocialOptions options_;
    RateLimiter signIns_;
    std::once_flag decoyOnce_;
    std::string decoy_;  // a hash of the configured cost, checked when the name is unknown
};

struct SocialServerConfig {
    HttpServerOptions http;
    store::StoreConfig store;
    SocialOptions social;
};

SocialServerConfig SocialConfigFromSettings(const Settings& settings);

class SocialServer {
public:
    // Opens the store; throws store::StoreError.
    explicit SocialServer(SocialServerConfig config);
    ~SocialServer();
    bool Start(std::string* error);
    void Stop();
    uint16_t port() const;
    std::string baseUrl() const;  // "http://address:port/"
    SocialStore& store();
    SocialService& service();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::server::social

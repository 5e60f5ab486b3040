/*
 * Answers the social network's web requests and builds the server around them. Handle picks a
 * method by path: a login form post finds or creates a user and redirects with a short-lived code,
 * the token endpoint trades that code and its PKCE verifier for a bearer token, and the Graph
 * paths look the user up by that token. Codes and tokens are handed out in clear but reach the
 * store only as KeyHash values. Requests share the store, one rate limiter for form posts and code
 * exchanges, and a decoy password hash made at the first sign-in. SocialServer builds store,
 * service and HTTP server in that order, since each one uses the one before it.
 */
#include "server/social/social_service.h"

#include <chrono>
#include <ctime>
#include <iostream>

#include "common/crypto.h"
#include "common/json_record.h"
#include "common/settings.h"
#include "common/url.h"
#include "common/utf8.h"
#include "server/api/account_keys.h"
#include "server/api/form_fields.h"
#include "server/social/png.h"
#include "webapi/text_forms.h"

namespace sicbo::server::social {
namespace {

constexpr size_t kMaxFieldBytes = 2048;  // any one field of a form or query
constexpr size_t kMaxStateBytes = 512;
constexpr size_t kMaxPasswordBytes = 128;
constexpr size_t kMinPasswordBytes = 8;
constexpr int kPictureSide = 200;  // the generated picture ("type=large")

// Marked no-store because these bodies can carry access tokens and private user data. The content
// type is left at HttpResponse's default.
HttpResponse Json(int status, const json::Json& body) {
    HttpResponse r;
    r.status = status;
    r.body = body.dump();
    r.headers["Cache-Control"] = "no-store";
    return r;
}

// The errors of the token endpoint (RFC 6749 section 5.2).
HttpResponse OAuthError(int status, const std::string& error, const std::string& description) {
    return Json(status, {{"error", error}, {"error_description", description}});
}

// The errors of the Graph paths.
HttpResponse GraphError(int status, const std::string& message) {
    // Only status 401 gives code 190; the other refusals, such as 400, 404 and 405, share code
    // 100, so the HTTP status has to tell them apart.
    return Json(status,
                {{"error", {{"message", message}, {"type", "OAuthException"}, {"code", status == 401 ? 190 : 100}}}});
}

// Works in a single pass, so the "&" of an entity it has just written is not escaped again: "<"
// becomes "&lt;", not "&amp;lt;". Both kinds of quote are covered, which lets Hidden and LoginForm
// place the result inside attribute values.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Escapes the title but inserts the body as it is, so callers must run HtmlEscape on each piece of
// request text they put into the body.
HttpResponse Html(int status, const std::string& title, const std::string& body) {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
             "</title><meta name=\"viewport\" content=\"width=device-width\"><style>"
             "body{font-family:sans-serif;background:#1d3b5c;color:#fff;display:flex;justify-content:center}"
             "main{background:#fff;color:#222;margin-top:10vh;padding:2em;border-radius:8px;min-width:20em}"
             "label{display:block;margin:.8em 0 .2em}input[type=text],input[type=password]{width:100%;padding:.4em;"
             "box-sizing:border-box}button{margin:1.2em .6em 0 0;padding:.5em 1.2em}.error{color:#b00020}"
             "</style></head><body><main>" +
             body + "</main></body></html>\n";
    r.headers["Cache-Control"] = "no-store";
    // Nothing but the inline style above may load, so a script, image or font added to these pages
    // would be blocked until this policy is widened. The form can still post, because form-action
    // does not fall back to default-src.
    r.headers["Content-Security-Policy"] = "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'";
    r.headers["X-Frame-Options"] = "DENY";
    r.headers["Referrer-Policy"] = "no-referrer";
    return r;
}

// The sign-in request a login page and its form carry.
struct LoginRequest {
    std::string clientId, redirectUri, challenge, state, scope;
};

// Accepts the unreserved characters of a URL, which need no percent-encoding. Empty text passes,
// so callers check the length themselves.
bool UrlSafe(std::string_view text) {
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_' || c == '~';
        if (!ok) return false;
    }
    return true;
}

// A missing key and an empty value both give "". Where the difference matters, as for "fields" and
// "type", callers ask count() first.
std::string Field(const FormFields& f, const char* key) {
    auto it = f.find(key);
    return it == f.end() ? std::string() : it->second;
}

// The sign-in request of a query or a form, or why it is refused. The redirect address is
// checked first: a request with a bad one is never sent anywhere.
std::optional<LoginRequest> ReadLoginRequest(const FormFields& f, std::string* why) {
    // Filled by position: the order here must follow the member order of LoginRequest. All five
    // are strings, so a swap would still compile.
    LoginRequest r{Field(f, "client_id"), Field(f, "redirect_uri"), Field(f, "code_challenge"), Field(f, "state"),
                   Field(f, "scope")};
    // The first rule that fails sets *why and ends in nullopt, so the user sees one reason at a
    // time. LoginPage and LoginPost both come through here, which keeps the page and its form
    // under the same rules.
    if (!LoopbackRedirect(r.redirectUri)) {
        *why = "The address to return to (redirect_uri) must be http://127.0.0.1:PORT/... or http://[::1]:PORT/...";
    } else if (Field(f, "response_type") != "code") {
        *why = "Only the authorization code flow is offered (response_type=code).";
    } else if (r.clientId.empty() || r.clientId.size() > 64 || !UrlSafe(r.clientId)) {
        *why = "The program did not say who it is (client_id).";
    } else if (Field(f, "code_challenge_method") != "S256") {
        *why = "A PKCE challenge of method S256 is required (code_challenge_method=S256).";
    } else if (r.challenge.size() != 43 || !UrlSafe(r.challenge)) {
        *why = "The PKCE challenge (code_challenge) must be 43 characters of Base64url.";
    } else if (r.state.size() > kMaxStateBytes || r.scope.size() > kMaxFieldBytes) {
        *why = "The state or scope is too long.";
    } else {
        return r;
    }
    return std::nullopt;
}

std::string Hidden(const char* name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + HtmlEscape(value) + "\">";
}

// Carries the whole sign-in request in hidden fields, so the server keeps nothing between showing
// the page and receiving the post. The two constant fields are the only values ReadLoginRequest
// accepts. A failed attempt shows the form again with the error and, where the caller passes it,
// the name; the password is never sent back.
HttpResponse LoginForm(int status, const LoginRequest& r, const std::string& error, const std::string& name) {
    std::string body = "<h1>Sign in</h1><p>A program on this computer asks to sign you in.</p>";
    if (!error.empty()) body += "<p class=\"error\" id=\"error\">" + HtmlEscape(error) + "</p>";
    // Both buttons are named "action", and a browser sends only the one that was pressed, which is
    // how LoginPost tells signing in from creating a user.
    body += "<form method=\"post\" action=\"/oauth/authorize\">" + Hidden("response_type", "code") +
            Hidden("client_id", r.clientId) + Hidden("redirect_uri", r.redirectUri) +
            Hidden("code_challenge", r.challenge) + Hidden("code_challenge_method", "S256") + Hidden("state", r.state) +
            Hidden("scope", r.scope) +
            "<label for=\"name\">Name</label><input type=\"text\" id=\"name\" name=\"name\" maxlength=\"64\" "
            "autocomplete=\"username\" required value=\"" +
            HtmlEscape(name) +
            "\"><label for=\"password\">Password</label><input type=\"password\" id=\"password\" name=\"password\" "
            "maxlength=\"128\" autocomplete=\"current-password\" required>"
            "<button type=\"submit\" id=\"signin\" name=\"action\" value=\"signin\">Sign in</button>"
            "<button type=\"submit\" id=\"create\" name=\"action\" value=\"create\">Create user</button></form>";
    return Html(status, "Sign in", body);
}

std::string WithQuery(const std::string& uri, const std::string& query) {
    return uri + (uri.find('?') == std::string::npos ? "?" : "&") + query;
}

// UTF-8 without control characters.
bool PlainText(std::string_view s) {
    // The bytes are read as unsigned: where char is signed, the bytes of non-ASCII letters would
    // be negative, fall below 0x20 and be refused as control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return ValidUtf8(s);
}

}  // namespace

// The iteration count and salt travel inside the result, so changing passwordIterations affects
// new passwords only and PasswordMatches can still check the older ones.
std::string HashPassword(std::string_view password, int iterations) {
    auto salt = crypto::RandomBytes(16);
    if (!salt) throw std::runtime_error("no secure random bytes for a password salt");
    const auto hash = crypto::Pbkdf2Sha256(password, *salt, iterations);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + crypto::ToHex(*salt) + "$" + crypto::ToHex(hash);
}

// Splits the record at its "$" signs and repeats the hash with the stored salt and count. After
// the prefix, "600000$" puts a at 6, the 32 hex digits of the salt fill 7 to 38, b is 39 and the
// hash starts at 40. A malformed record gives false, just like a wrong password.
bool PasswordMatches(std::string_view password, std::string_view hash) {
    constexpr std::string_view prefix = "pbkdf2-sha256$";
    if (hash.substr(0, prefix.size()) != prefix) return false;
    hash.remove_prefix(prefix.size());
    const size_t a = hash.find('$');
    // When the first "$" is missing, b takes npos from a, so the single test below covers either
    // separator being absent.
    const size_t b = a == std::string_view::npos ? a : hash.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    auto iterations = webapi::ParseInt64(hash.substr(0, a));
    auto salt = crypto::FromHex(hash.substr(a + 1, b - a - 1));
    // The upper bound makes the cast to int lossless and limits the work one stored record can
    // demand. SocialConfigFromSettings caps the configured count at the same number; the two must
    // change together.
    if (!iterations || *iterations < 1 || *iterations > 10000000 || !salt) return false;
    const auto got = crypto::ToHex(crypto::Pbkdf2Sha256(password, *salt, static_cast<int>(*iterations)));
    return crypto::EqualInConstantTime(got, hash.substr(b + 1));
}

// SHA-256 gives 32 bytes, or 256 bits; at 6 bits a character that makes 43 characters without
// padding, the length ReadLoginRequest demands of a challenge.
std::string PkceChallenge(std::string_view verifier) { return crypto::Base64Url(crypto::Sha256(verifier)); }

bool LoopbackRedirect(std::string_view uri) {
    // A fragment is refused because WithQuery appends the code at the very end of the address.
    if (uri.size() > kMaxFieldBytes || uri.find('#') != std::string_view::npos) return false;
    if (uri.substr(0, 7) != "http://") return false;
    const auto url = ParseHttpUrl(uri);
    if (!url || url->tls) return false;
    // ParseHttpUrl refuses "user@host"; the host must be a loopback literal, not a name that
    // something else could answer for.
    const std::string_view rest = uri.substr(7);
    // The colon is part of each comparison, so the port must be written out and a longer name
    // cannot slip by: "127.0.0.1.example:80" has a "." where the ":" is expected. "localhost:5000"
    // is refused as well.
    const bool literal = rest.substr(0, 10) == "127.0.0.1:" || rest.substr(0, 6) == "[::1]:";
    // The text as written and the host as parsed must both be loopback, so a difference between
    // the two readings ends in a refusal.
    return literal && (url->host == "127.0.0.1" || url->host == "::1");
}

// The empty test has to come first, because front() and back() are undefined on an empty view. The
// length counts bytes, so a name in a non-Latin script reaches 64 with fewer letters.
std::string NameProblem(std::string_view name) {
    if (name.empty()) return "Please enter a name.";
    if (name.size() > 64) return "A name has at most 64 bytes.";
    if (!PlainText(name)) return "A name is text without control characters.";
    if (name.front() == ' ' || name.back() == ' ') return "A name does not start or end with a blank.";
    return "";
}

// signIns_ reads options_, not the moved-from parameter, which works because options_ is declared
// before it in the class. The store is held by reference and must outlive the service.
SocialService::SocialService(SocialStore& store, SocialOptions options)
    : store_(store), options_(std::move(options)), signIns_(options_.signInPerAddress) {}

int64_t SocialService::Now() const { return options_.now ? options_.now() : static_cast<int64_t>(std::time(nullptr)); }

// Only the form post runs PBKDF2; the login page and the code exchange do not. SocialServer passes
// this to the HTTP server as its "blocking" test. It takes the path the same way as Handle, so
// both agree on which requests are form posts.
bool SocialService::Slow(const HttpRequest& request) {
    return request.method == "POST" && TargetPath(request.target) == "/oauth/authorize";
}

// The returned string is the only clear copy of the token; the store gets its hash and cannot give
// it back. With the default of 60 days the expiry lies 5184000 seconds ahead. The user id is not
// checked here; Graph refuses a token whose user is gone.
std::string SocialService::IssueToken(int64_t userId) {
    std::string token = NewAccountKey();
    store_.AddToken(KeyHash(token), userId, Now() + options_.tokenSeconds);
    return token;
}

// True means go on and leaves *refusal untouched; false means *refusal holds a complete 429 answer
// to return. LoginPost and Token draw on the same allowance, so one full sign-in takes two from
// it.
bool SocialService::Paced(const HttpRequest& request, HttpResponse* refusal) {
    if (!options_.signInPerAddress.on()) return true;
    // Uses the steady clock rather than Now(), so setting the system clock or injecting a test
    // clock does not disturb the pacing.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    int64_t retry = 0;
    if (signIns_.Take(ClientAddress(request.peer, request.Header("x-forwarded-for"), options_.trustedProxies), now,
                      &retry)) {
        return true;
    }
    *refusal = OAuthError(429, "slow_down", "Too many attempts from this address; try again later.");
    refusal->headers["Retry-After"] = std::to_string(retry);
    return false;
}

// Methods below let StoreError rise to this point, where it becomes a 503 with a fixed text; the
// details go to the error log and not to the client. Other exceptions pass through to the caller.
HttpResponse SocialService::Handle(const HttpRequest& request) {
    try {
        const std::string_view path = TargetPath(request.target);
        if (path == "/health") return Json(200, {{"success", true}});
        if (path == "/oauth/authorize") {
            if (request.method == "GET") return LoginPage(request);
            if (request.method == "POST") return LoginPost(request);
            return OAuthError(405, "invalid_request", "GET or POST only");
        }
        if (path == "/oauth/access_token") {
            if (request.method != "POST") return OAuthError(405, "invalid_request", "POST only");
            return Token(request);
        }
        // Must stay ahead of the "/picture" test: "/me/picture" ends the same way but is the
        // upload in Graph, not the public picture of a user called "me".
        if (path == "/me" || path.substr(0, 4) == "/me/") return Graph(request, path);
        constexpr std::string_view picture = "/picture";
        // The extra 1 demands at least one character of id. "/7/picture" has 10 characters against
        // the 8 of "/picture", so the id is the single character at index 1; "//picture" has 9 and
        // ends as an unknown path.
        if (path.size() > picture.size() + 1 && path.substr(path.size() - picture.size()) == picture) {
            if (request.method != "GET") return GraphError(405, "GET only");
            return PictureOf(request, path.substr(1, path.size() - picture.size() - 1));
        }
        return GraphError(404, "Unknown path");
    } catch (const store::StoreError& e) {
        std::cerr << "social: store failed: " << e.what() << "\n";
        return Json(503, {{"error", "temporarily_unavailable"}, {"error_description", "The store is not answering."}});
    }
}

HttpResponse SocialService::LoginPage(const HttpRequest& request) {
    std::string why;
    auto query = ReadQuery(request.target, &why);
    // A refusal is shown as a page instead of being sent to redirect_uri, since that address may
    // be the very thing that is wrong.
    if (!query) return Html(400, "Sign-in refused", "<h1>Sign-in refused</h1><p>" + HtmlEscape(why) + "</p>");
    auto login = ReadLoginRequest(*query, &why);
    if (!login) return Html(400, "Sign-in refused", "<h1>Sign-in refused</h1><p>" + HtmlEscape(why) + "</p>");
    return LoginForm(200, *login, "", "");
}

HttpResponse SocialService::LoginPost(const HttpRequest& request) {
    HttpResponse refusal;
    // Comes before the form is read, so a refused attempt costs neither a password hash nor a
    // store access.
    if (!Paced(request, &refusal)) return refusal;
    std::string why;
    auto form = ReadForm(request.body, &why);
    if (!form) return Html(400, "Sign-in refused", "<h1>Sign-in refused</h1><p>" + HtmlEscape(why) + "</p>");
    // The hidden fields come back from the browser and may have been altered, so the whole request
    // is checked again, redirect address included.
    auto login = ReadLoginRequest(*form, &why);
    if (!login) return Html(400, "Sign-in refused", "<h1>Sign-in refused</h1><p>" + HtmlEscape(why) + "</p>");
    const std::string name = Field(*form, "name"), password = Field(*form, "password"), action = Field(*form, "action");
    std::optional<User> user;
    if (action == "create") {
        if (auto problem = NameProblem(name); !problem.empty()) return LoginForm(400, *login, problem, "");
        if (password.size() < kMinPasswordBytes || password.size() > kMaxPasswordBytes) {
            return LoginForm(400, *login, "A password has 8 to 128 characters.", name);
        }
        // There is no lookup beforehand: an empty result from CreateUser is what says the name is
        // taken. This way two requests for one name are settled by the store and not by a gap
        // between check and insert.
        user = store_.CreateUser(name, HashPassword(password, options_.passwordIterations), Now());
        if (!user) return LoginForm(409, *login, "That name is taken; choose another.", "");
    } else if (action == "signin") {
        // Oversized input skips the lookup and leaves user empty, so it goes on through the decoy
        // hash and gets the same answer as an unknown name.
        if (name.size() <= 64 && password.size() <= kMaxPasswordBytes) user = store_.UserNamed(name);
        // A missing user costs the same hash as a wrong password, so the answer's time does
        // not tell which names exist.
        std::call_once(decoyOnce_, [this] { decoy_ = HashPassword("decoy", options_.passwordIterations); });
        const bool matches =
            PasswordMatches(password, user && !user->passwordHash.empty() ? user->passwordHash : decoy_);
        // The first two tests are needed besides matches: an unknown name, or a user without a
        // password hash, is compared with decoy_, and a password that happened to fit the decoy
        // must still be refused.
        if (!user || user->passwordHash.empty() || !matches) {
            return LoginForm(401, *login, "Wrong name or password.", name.size() <= 64 ? name : "");
        }
    } else {
        return LoginForm(400, *login, "Choose Sign in or Create user.", "");
    }
    store_.Forget(Now());  // codes and tokens that ran out
    const std::string code = NewAccountKey();
    // The code is tied to the user, the redirect address and the challenge. Token compares the
    // last two, so a code alone, without the verifier behind the challenge, yields no token.
    store_.AddCode(KeyHash(code),
                   AuthorizationCode{user->id, login->redirectUri, login->challenge, Now() + options_.codeSeconds});
    HttpResponse r;
    // 303 makes the browser follow with a GET, so the form with its password is not posted again
    // to the program's address.
    r.status = 303;
    r.contentType = "text/plain";
    std::string query = "code=" + code;
    // The state goes back so that the program can match the answer to its request. It is encoded
    // because a "&" or "=" in it would otherwise read as further query fields.
    if (!login->state.empty()) query += "&state=" + webapi::PercentEncode(login->state);
    r.headers["Location"] = WithQuery(login->redirectUri, query);
    r.headers["Cache-Control"] = "no-store";
    r.headers["Referrer-Policy"] = "no-referrer";
    return r;
}

HttpResponse SocialService::Token(const HttpRequest& request) {
    HttpResponse refusal;
    if (!Paced(request, &refusal)) return refusal;
    std::string why;
    auto form = ReadForm(request.body, &why);
    if (!form) return OAuthError(400, "invalid_request", why);
    // The checks of form, from here to the verifier's length, all precede TakeCode, so a malformed
    // request does not use up the code. A wrong redirect_uri or verifier does, and the user then
    // has to sign in again.
    if (Field(*form, "grant_type") != "authorization_code") {
        return OAuthError(400, "unsupported_grant_type", "Only grant_type=authorization_code is offered.");
    }
    const std::string code = Field(*form, "code"), verifier = Field(*form, "code_verifier"),
                      redirect = Field(*form, "redirect_uri");
    if (code.empty() || code.size() > 128) return OAuthError(400, "invalid_request", "The code is missing.");
    if (verifier.size() < 43 || verifier.size() > 128 || !UrlSafe(verifier)) {
        return OAuthError(400, "invalid_request", "The code_verifier must be 43 to 128 unreserved characters.");
    }
    // The code is gone from here on, whatever the outcome: it is good for one attempt.
    auto issued = store_.TakeCode(KeyHash(code));
    if (!issued) return OAuthError(400, "invalid_grant", "The code is unknown or was used already.");
    // The expiry second itself is already too late: a code issued at 1000 with 60 seconds to live
    // works through 1059 and is refused at 1060.
    if (issued->expiresAt <= Now()) return OAuthError(400, "invalid_grant", "The code has expired.");
    // An exact text comparison: the same address spelled differently, such as with an added slash,
    // is refused.
    if (redirect != issued->redirectUri) {
        return OAuthError(400, "invalid_grant", "The redirect_uri is not the one the code was issued for.");
    }
    if (!crypto::EqualInConstantTime(PkceChallenge(verifier), issued->challenge)) {
        return OAuthError(400, "invalid_grant", "The code_verifier does not match the challenge.");
    }
    const std::string token = IssueToken(issued->userId);
    return Json(200, {{"access_token", token},
                      {"token_type", "bearer"},
                      {"expires_in", options_.tokenSeconds},
                      {"user_id", PublicId(issued->userId)}});
}

// The token is checked before the path and the method, so without a valid token even an unknown
// path under "/me/" answers 401 rather than 404.
HttpResponse SocialService::Graph(const HttpRequest& request, std::string_view path) {
    std::string why;
    auto query = ReadQuery(request.target, &why);
    if (!query) return GraphError(400, why);
    // The header wins; the query's access_token is read only when the header yields no key.
    std::string token = BearerKey(request.Header("authorization"));
    if (token.empty()) token = Field(*query, "access_token");
    if (token.empty() || token.size() > 128) return GraphError(401, "An access token is required.");
    auto userId = store_.UserOfToken(KeyHash(token), Now());
    if (!userId) return GraphError(401, "The access token is invalid or has expired.");
    auto user = store_.GetUser(*userId);
    if (!user) return GraphError(401, "The access token's user is gone.");

    if (path == "/me") {
        if (request.method != "GET") return GraphError(405, "GET only");
        // Without "fields" the answer has id and name; with an empty "fields=" it is an empty
        // object.
        std::string fields = query->count("fields") ? Field(*query, "fields") : "id,name";
        json::Json out = json::Json::object();
        size_t at = 0;
        // For "id,name" the first pass takes "id" up to the comma at 2, the second starts at 3 and
        // takes "name" up to the end at 7, and at becomes 8 and ends the loop. Empty pieces, as in
        // "id,,name" or after a trailing comma, are ignored.
        while (at <= fields.size()) {
            const size_t comma = std::min(fields.find(',', at), fields.size());
            const std::string f = fields.substr(at, comma - at);
            if (f == "id") {
                out["id"] = PublicId(user->id);
            } else if (f == "name") {
                out["name"] = user->name;
            } else if (f != "email" && !f.empty()) {
                return GraphError(400, "Unknown field: " + f.substr(0, 64));
            }  // users here give no e-mail address: the field stays out, as for a user who hides it
            at = comma + 1;
        }
        return Json(200, out);
    }
    if (path == "/me/friends") {
        if (request.method != "GET") return GraphError(405, "GET only");
        json::Json data = json::Json::array();
        for (const auto& f : store_.FriendsOf(user->id)) data.push_back({{"name", f.name}, {"id", PublicId(f.id)}});
        // Taken before data is moved into the answer; reading the size inside the same list would
        // come after the move.
        const auto count = data.size();
        return Json(200, {{"data", std::move(data)}, {"summary", {{"total_count", count}}}});
    }
    if (path.substr(0, 12) == "/me/friends/") {
        // One friendship: the friend when they are friends, else no one (an unknown id too).
        if (request.method != "GET") return GraphError(405, "GET only");
        json::Json data = json::Json::array();
        // A malformed id also gives an empty list with status 200, so the caller cannot tell it
        // from a user who is not a friend.
        if (auto other = RowIdOf(path.substr(12)))
            if (auto f = store_.FriendOf(user->id, *other))
                data.push_back({{"name", f->name}, {"id", PublicId(f->id)}});
        return Json(200, {{"data", std::move(data)}});
    }
    if (path == "/me/feed") {
        if (request.method != "POST") return GraphError(405, "POST only");
        auto form = ReadForm(request.body, &why);
        if (!form) return GraphError(400, why);
        Share share{
            user->id, Field(*form, "link"), Field(*form, "name"), Field(*form, "description"), Field(*form, "picture"),
            Now()};
        auto url = ParseHttpUrl(share.link);
        if (share.link.size() > kMaxFieldBytes || !url) return GraphError(400, "The link must be an http(s) address.");
        // The picture is optional: an empty one passes, while one that is given must meet the same
        // rule as the link.
        if (!share.picture.empty() && (share.picture.size() > kMaxFieldBytes || !ParseHttpUrl(share.picture))) {
            return GraphError(400, "The picture must be an http(s) address.");
        }
        if (share.title.size() > 200 || share.description.size() > 1000 || !PlainText(share.title) ||
            !PlainText(share.description)) {
            return GraphError(400, "The title has at most 200 bytes and the description 1000, of text.");
        }
        const int64_t id = store_.AddShare(share);
        // Joins the sharer's public id and the share's own row id with "_", so the part after it
        // is the store's number for the share.
        return Json(200, {{"id", PublicId(user->id) + "_" + std::to_string(id)}});
    }
    if (path == "/me/picture") {
        if (request.method != "POST") return GraphError(405, "POST only");
        // The request body is the PNG itself, not a form, so its size is the picture's size. It is
        // tested before the content is looked at.
        if (request.body.size() > options_.maxPictureBytes) return GraphError(413, "The picture is too large.");
        if (!LooksLikePng(request.body, options_.maxPictureSide)) {
            return GraphError(400, "The picture must be a PNG of at most " + std::to_string(options_.maxPictureSide) +
                                       " pixels a side.");
        }
        store_.SetPicture(user->id, request.body);
        return Json(200, {{"success", true}});
    }
    return GraphError(404, "Unknown path");
}

// Needs no token, unlike the paths under "/me". The id is checked for form first, and the store is
// asked only once the query is valid too.
HttpResponse SocialService::PictureOf(const HttpRequest& request, std::string_view id) {
    auto rowId = RowIdOf(id);
    if (!rowId) return GraphError(404, "No such user");
    std::string why;
    auto query = ReadQuery(request.target, &why);
    if (!query) return GraphError(400, why);
    // The type is checked but does not alter the result: all four values return the same image.
    const std::string type = query->count("type") ? Field(*query, "type") : "large";
    if (type != "large" && type != "normal" && type != "small" && type != "square") {
        return GraphError(400, "type is one of large, normal, small, square");
    }
    if (!store_.GetUser(*rowId)) return GraphError(404, "No such user");
    HttpResponse r;
    r.contentType = "image/png";
    auto uploaded = store_.Picture(*rowId);
    r.body = uploaded ? *uploaded : GeneratedPicture(id, kPictureSide);
    // Pictures may be cached by anyone for five minutes, so a new upload can take that long to
    // show. The errors above go through GraphError and are not stored.
    r.headers["Cache-Control"] = "public, max-age=300";
    return r;
}

// The server.

SocialServerConfig SocialConfigFromSettings(const Settings& s) {
    SocialServerConfig c;
    c.http.address = s.GetString("server.social.address", "127.0.0.1");
    c.http.port = static_cast<uint16_t>(s.GetInt("server.social.port", 8091));
    c.http.threads = static_cast<int>(s.GetInt("server.social.threads", 0));
    auto maxBody = s.GetInt("server.social.maxBodyBytes", 262144);
    c.http.maxBodyBytes = maxBody > 0 ? static_cast<size_t>(maxBody) : 262144;
    c.store.url = s.GetString("server.social.db", "");
    c.store.dataDir = s.GetString("server.social.dataDir", "");
    c.store.busyTimeoutMs = static_cast<int>(s.GetInt("server.social.busyTimeoutMs", 5000));
    c.store.poolSize = static_cast<int>(s.GetInt("server.social.dbPoolSize", 4));
    c.store.schema = s.GetString("server.social.dbSchema", "");
    auto& o = c.social;
    // Zero and negative settings count as unset: codeSeconds = 0 gives the default of 60, not
    // codes that are dead on arrival.
    auto positive = [&](const char* key, int64_t fallback) {
        auto v = s.GetInt(key, fallback);
        return v > 0 ? v : fallback;
    };
    o.codeSeconds = positive("server.social.codeSeconds", o.codeSeconds);
    o.tokenSeconds = positive("server.social.tokenSeconds", o.tokenSeconds);
    // The cap equals the highest count PasswordMatches accepts; a hash made with more rounds could
    // never be verified.
    o.passwordIterations = static_cast<int>(
        std::min<int64_t>(positive("server.social.passwordIterations", o.passwordIterations), 10000000));
    // The default equals that of maxBodyBytes above, as an uploaded picture is the whole request
    // body.
    o.maxPictureBytes = static_cast<size_t>(positive("server.social.maxPictureBytes", 262144));
    // These two are taken as given, without the positive() fallback, so a zero or negative value
    // reaches RateLimit, whose on() then decides whether Paced limits at all.
    o.signInPerAddress = RateLimit{s.GetInt("server.social.signInBurst", o.signInPerAddress.burst),
                                   s.GetDouble("server.social.signInsPerMinute", o.signInPerAddress.perMinute)};
    for (const auto& proxy : s.Get("server.social.trustedProxies")) {
        if (proxy.is_string()) o.trustedProxies.push_back(proxy.get<std::string>());
    }
    return c;
}

// Members are destroyed in reverse order: the HTTP server first, then the service its handler
// calls, then the store the service refers to. Reordering them would leave dangling references
// during shutdown.
struct SocialServer::Impl {
    SocialServerConfig config;
    std::unique_ptr<SocialStore> store;
    std::unique_ptr<SocialService> service;
    std::unique_ptr<HttpServer> http;
};

SocialServer::SocialServer(SocialServerConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
    impl_->store = std::make_unique<SocialStore>(impl_->config.store);
    impl_->service = std::make_unique<SocialService>(*impl_->store, impl_->config.social);
    // A copy, so that the hook set on the next line does not end up in the kept configuration.
    auto http = impl_->config.http;
    http.blocking = &SocialService::Slow;
    // The handler captures this, so the object must stay where it is; the declared destructor sees
    // to that, as it suppresses the implicit move operations.
    impl_->http =
        std::make_unique<HttpServer>(http, [this](const HttpRequest& r) { return impl_->service->Handle(r); });
}

// Stops the server while impl_ is still whole, since a running handler reaches the service through
// it.
SocialServer::~SocialServer() { Stop(); }
bool SocialServer::Start(std::string* error) { return impl_->http->Start(error); }
// Runs a second time from the destructor after an explicit Stop, so HttpServer::Stop has to accept
// repeated calls.
void SocialServer::Stop() {
    if (impl_ && impl_->http) impl_->http->Stop();
}
uint16_t SocialServer::port() const { return impl_->http->port(); }
std::string SocialServer::baseUrl() const {
    const auto& a = impl_->config.http.address;
    const bool v6 = a.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + a + "]" : a) + ":" + std::to_string(port()) + "/";
}
// This reference and the one from service() are valid only as long as the SocialServer lives.
SocialStore& SocialServer::store() { return *impl_->store; }
SocialService& SocialServer::service() { return *impl_->service; }

}  // namespace sicbo::server::social

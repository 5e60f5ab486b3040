// The sign-in of a native program through the service on loopback, on both store backends:
// the test is the browser (it follows the login page's form and redirect over HTTP) and the
// program (it exchanges the code), then reads the Graph paths with the token. Every refusal
// of the flow is a 4xx with a clear error and leaves nothing usable behind.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "common/json_record.h"
#include "common/settings.h"
#include "server/api/api_server.h"
#include "server/api/form_fields.h"
#include "server/api/http_fetch.h"
#include "server/api/social_check.h"
#include "server/social/png.h"
#include "server/social/social_service.h"
#include "test_backends.h"
#include "webapi/records.h"
#include "webapi/text_forms.h"

namespace sicbo::server::social {
namespace {

using webapi::PercentEncode;

// At 43 characters this has the shortest length PKCE allows for a verifier. Authorize sends only
// the challenge derived from it; the verifier itself first appears in Exchange.
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// Nothing has to listen on this port: the tests read the code out of the Location header and do
// not follow the redirect.
constexpr const char* kRedirect = "http://127.0.0.1:40999/signed-in";

class SignInTest : public testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // When the base fixture skips or fails there is no store to run on, so no server is made.
        // That is why TearDown checks the pointer.
        if (IsSkipped() || HasFatalFailure()) return;
        SocialServerConfig c;
        c.store = config();
        c.social.passwordIterations = 1000;  // the shipped figure is slow on purpose
        c.social.signInPerAddress = {};
        // The server asks this clock for the time, so a test can let codes and tokens run out by
        // adding to now_ instead of sleeping. The lambda holds this, so the server must be gone
        // before the fixture is.
        c.social.now = [this] { return now_.load(); };
        // The tests of oversized bodies send a little over 5000 bytes and count on this lower
        // limit; ordinary forms stay well below it.
        c.http.maxBodyBytes = 4096;
        server_ = std::make_unique<SocialServer>(c);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        base_ = server_->baseUrl();
    }
    void TearDown() override {
        // The server is stopped and destroyed before the base fixture cleans up, because it works
        // on the store which that fixture configured.
        if (server_) server_->Stop();
        server_.reset();
        BackendTest::TearDown();
    }

    // The same text serves as the query of the login page and as the start of the form's body. The
    // state holds a space and an ampersand on purpose: without correct encoding and decoding at
    // every step it would come back cut off or changed.
    std::string Authorize(const std::string& redirect = kRedirect, const std::string& challenge = "") {
        return "response_type=code&client_id=sicbo&redirect_uri=" + PercentEncode(redirect) +
               "&code_challenge=" + (challenge.empty() ? PkceChallenge(kVerifier) : challenge) +
               "&code_challenge_method=S256&state=" + PercentEncode("s t&1") + "&scope=public_profile,user_friends";
    }
    FetchResult Post(const std::string& path, const std::string& body, const HeaderList& headers = {}) {
        HeaderList h = headers;
        h.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        return Fetch("POST", base_ + path, body, h);
    }
    // The browser: submits the login page's form; answers the redirect's code ("" when none).
    std::string SubmitForm(const std::string& action, const std::string& name, const std::string& password,
                           FetchResult* reply = nullptr, const std::string& redirect = kRedirect) {
        auto r = Post("oauth/authorize", Authorize(redirect) + "&action=" + action + "&name=" + PercentEncode(name) +
                                             "&password=" + PercentEncode(password));
        // Copied out before the status is looked at, so that a caller expecting a refusal can
        // examine it even though the returned code is empty.
        if (reply) *reply = r;
        // A successful form post answers 303, which tells a browser to fetch the redirect address
        // with GET. Any other status counts as no code.
        if (r.status != 303) return "";
        const std::string location = r.headers["location"];
        const std::string prefix = std::string(redirect) + "?";
        // rfind with position 0 matches only at the very start, so this checks that the browser is
        // sent to exactly the requested address followed by a query.
        EXPECT_EQ(location.rfind(prefix, 0), 0u) << location;
        std::string why;
        auto q = ReadForm(location.substr(prefix.size()), &why);
        EXPECT_TRUE(q) << why;
        if (!q) return "";
        EXPECT_EQ((*q)["state"], "s t&1") << "the state comes back as it was sent";
        return (*q)["code"];
    }
    FetchResult Exchange(const std::string& code, const std::string& verifier = kVerifier,
                         const std::string& redirect = kRedirect) {
        // The redirect address is sent again although the login already named it; the service
        // compares the two, and the verifier with the challenge, before it gives out a token.
        return Post("oauth/access_token", "grant_type=authorization_code&client_id=sicbo&code=" + PercentEncode(code) +
                                              "&redirect_uri=" + PercentEncode(redirect) +
                                              "&code_verifier=" + PercentEncode(verifier));
    }
    // Gives an empty string for a refusal or an unreadable body, so callers can test for emptiness
    // without checking the status first.
    std::string TokenOf(const FetchResult& r) {
        auto j = json::Parse(r.body);
        return j && j->contains("access_token") ? (*j)["access_token"].get<std::string>() : "";
    }
    FetchResult Graph(const std::string& path, const std::string& token) {
        return Fetch("GET", base_ + path, "", {{"Authorization", "Bearer " + token}});
    }
    // Errors come in two shapes: the token exchange gives error as a plain string such as
    // "invalid_grant", the Graph paths give an object with a message inside. Both are reduced to
    // one string.
    static std::string ErrorOf(const FetchResult& r) {
        auto j = json::Parse(r.body);
        if (!j || !j->is_object()) return "";
        if (j->contains("error") && (*j)["error"].is_string()) return (*j)["error"].get<std::string>();
        return j->contains("error") ? (*j)["error"].value("message", "") : "";
    }
    // Goes through the whole flow of form, code and exchange, so the user has a real token. The
    // name must be new on this store: creating a taken one yields no code and the expectation
    // fails.
    std::string NewUser(const std::string& name) {
        auto code = SubmitForm("create", name, "password-" + name);
        auto token = TokenOf(Exchange(code));
        EXPECT_FALSE(token.empty()) << name;
        return token;
    }

    std::unique_ptr<SocialServer> server_;
    std::string base_;
    // Unix seconds from a fixed start, so expiry does not depend on the machine's clock. Atomic
    // because the server may read it on its own threads while the test moves it on.
    std::atomic<int64_t> now_{1'800'000'000};
};

TEST_P(SignInTest, LoginPageFormCodeAndTokenGiveTheUser) {
    auto page = Fetch("GET", base_ + "oauth/authorize?" + Authorize());
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_NE(page.headers["x-frame-options"], "") << "the page is never framed";
    // The last part is the state "s t&1" as an HTML attribute: the ampersand must be escaped, or
    // text from the query could break out of the page's markup.
    for (const char* part : {"<form method=\"post\" action=\"/oauth/authorize\">", "name=\"password\"",
                             "value=\"signin\"", "value=\"create\"", "value=\"s t&amp;1\""}) {
        EXPECT_NE(page.body.find(part), std::string::npos) << part;
    }

    const auto code = SubmitForm("create", "Ann Lee", "secret-one");
    ASSERT_FALSE(code.empty());
    auto reply = Exchange(code);
    ASSERT_EQ(reply.status, 200) << reply.body;
    auto j = *json::Parse(reply.body);
    EXPECT_EQ(j["token_type"], "bearer");
    const std::string token = j["access_token"], id = j["user_id"];
    // The reply carries a token, so no cache along the way may keep a copy.
    EXPECT_EQ(reply.headers["cache-control"], "no-store");

    auto me = Graph("me?fields=id,name", token);
    ASSERT_EQ(me.status, 200) << me.body;
    // Compared as a whole object, so a field that was not asked for would fail the test too.
    EXPECT_EQ(*json::Parse(me.body), (json::Json{{"id", id}, {"name", "Ann Lee"}}));
    // The token in the query, as the web API's check sends it.
    auto viaQuery = Fetch("GET", base_ + "me?fields=id,email&access_token=" + token);
    // The account was created without an email address; the field is left out of the answer and
    // causes no error.
    EXPECT_EQ(*json::Parse(viaQuery.body), (json::Json{{"id", id}}));

    // Signing in again with the password gives the same user a new code.
    auto again = SubmitForm("signin", "Ann Lee", "secret-one");
    auto second = Exchange(again);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ((*json::Parse(second.body))["user_id"], id);
    // Each sign-in hands out its own token, while the user id stays the same.
    EXPECT_NE(TokenOf(second), token);
}

TEST_P(SignInTest, RefusesWrongCodesVerifiersRedirectsAndTokens) {
    const auto code = SubmitForm("create", "Bob", "secret-two");
    ASSERT_FALSE(code.empty());

    // The length is right, so the refusal comes from the verifier not matching the challenge and
    // not from its form. The failed attempt still uses up the code, which the next exchange shows
    // by sending the correct verifier in vain.
    auto wrongVerifier = Exchange(code, std::string(43, 'A'));
    EXPECT_EQ(wrongVerifier.status, 400);
    EXPECT_EQ(ErrorOf(wrongVerifier), "invalid_grant");
    EXPECT_NE(wrongVerifier.body.find("code_verifier"), std::string::npos) << wrongVerifier.body;
    auto afterWrong = Exchange(code);
    EXPECT_EQ(afterWrong.status, 400) << "a code is good for one attempt, even a failed one";

    // Every case from here on signs in again for a fresh code, since any exchange, good or bad,
    // spends the one it is given.
    const auto code2 = SubmitForm("signin", "Bob", "secret-two");
    ASSERT_EQ(Exchange(code2).status, 200);
    auto replay = Exchange(code2);
    EXPECT_EQ(replay.status, 400);
    EXPECT_NE(replay.body.find("used already"), std::string::npos) << replay.body;

    // The verifier is right and the code is fresh; only the port of the redirect address differs,
    // 41000 instead of 40999. This isolates the redirect check.
    const auto code3 = SubmitForm("signin", "Bob", "secret-two");
    auto otherRedirect = Exchange(code3, kVerifier, "http://127.0.0.1:41000/signed-in");
    EXPECT_EQ(otherRedirect.status, 400);
    EXPECT_NE(otherRedirect.body.find("redirect_uri"), std::string::npos);

    const auto code4 = SubmitForm("signin", "Bob", "secret-two");
    // One second past a minute, and the code is no longer accepted even though it was never tried.
    now_ += 61;
    auto late = Exchange(code4);
    EXPECT_EQ(late.status, 400);
    EXPECT_NE(late.body.find("expired"), std::string::npos) << late.body;

    EXPECT_EQ(Exchange("forged-code").status, 400);
    EXPECT_EQ(Post("oauth/access_token", "grant_type=password&username=Bob&password=secret-two").status, 400);
    EXPECT_EQ(Exchange(code4, "short").status, 400);

    // A foreign redirect address: refused on the page and on the form, never redirected to.
    for (const char* foreign : {"http://evil.example/cb", "http://localhost:40999/", "https://127.0.0.1:40999/"}) {
        auto page = Fetch("GET", base_ + "oauth/authorize?" + Authorize(foreign));
        EXPECT_EQ(page.status, 400) << foreign;
        FetchResult post;
        // Name and password are correct here, so the redirect address alone causes the refusal.
        // The absent Location header shows that no code or error is sent to the foreign address.
        EXPECT_EQ(SubmitForm("signin", "Bob", "secret-two", &post, foreign), "");
        EXPECT_EQ(post.status, 400) << foreign;
        EXPECT_EQ(post.headers.count("location"), 0u) << foreign;
    }
    // No PKCE, or the plain method: refused.
    auto noPkce = Fetch(
        "GET", base_ + "oauth/authorize?response_type=code&client_id=sicbo&redirect_uri=" + PercentEncode(kRedirect));
    EXPECT_EQ(noPkce.status, 400);
    // The pattern matches the end of "code_challenge_method=S256", so only the method changes and
    // the rest of the request stays valid.
    auto plain = Fetch(
        "GET", base_ + "oauth/authorize?" + std::regex_replace(Authorize(), std::regex("method=S256"), "method=plain"));
    EXPECT_EQ(plain.status, 400);

    // Wrong passwords, unknown users, taken names.
    FetchResult r;
    // A wrong password and an unknown name both answer 401. A taken name is a conflict, 409, and a
    // password of five characters is a bad request, 400.
    EXPECT_EQ(SubmitForm("signin", "Bob", "secret-three", &r), "");
    EXPECT_EQ(r.status, 401);
    EXPECT_NE(r.body.find("Wrong name or password."), std::string::npos);
    EXPECT_EQ(SubmitForm("signin", "Nobody", "secret-two", &r), "");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(SubmitForm("create", "Bob", "another-pw", &r), "");
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(SubmitForm("create", "Carl", "short", &r), "");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(SubmitForm("create", "<script>", "long-enough", &r).empty(), false) << "any text is a name";
    // The name made of markup was accepted, so this asks for the login page afresh and makes sure
    // the raw tag does not turn up in it.
    auto page = Fetch("GET", base_ + "oauth/authorize?" + Authorize());
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);

    // Tokens: forged, missing, expired.
    const auto token = NewUser("Dora");
    EXPECT_EQ(Graph("me", token).status, 200);
    // One extra character is enough to make a real token unknown; the next line tries a token of
    // plausible length that was never issued.
    EXPECT_EQ(Graph("me", token + "0").status, 401);
    EXPECT_EQ(Graph("me", std::string(64, '0')).status, 401);
    EXPECT_EQ(Fetch("GET", base_ + "me").status, 401);
    // The token is valid, but a field outside the permitted ones refuses the whole request instead
    // of being skipped silently.
    EXPECT_EQ(Graph("me?fields=id,password_hash", token).status, 400);
    // 60 days are 5184000 seconds; the one added puts Dora's token just past that age. This jump
    // comes late in the test because it would also expire every earlier token.
    now_ += 60 * 86400 + 1;
    auto expired = Graph("me", token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_NE(ErrorOf(expired).find("expired"), std::string::npos) << expired.body;

    // Bodies above the server's limit.
    auto big = Post("oauth/authorize", Authorize() + "&action=signin&name=Bob&password=" + std::string(5000, 'x'));
    EXPECT_EQ(big.status, 413);
    auto bigToken = Post("oauth/access_token", "code=" + std::string(5000, 'x'));
    EXPECT_EQ(bigToken.status, 413);
    // %zz is not a valid percent escape, as z is no hex digit; the form is refused as a whole.
    auto malformed = Post("oauth/access_token", "grant_type=authorization_code&code=%zz");
    EXPECT_EQ(malformed.status, 400);
}

TEST_P(SignInTest, FriendsPicturesSharesAndTheWebApisCheck) {
    const auto ann = NewUser("Ann"), bob = NewUser("Bob"), carl = NewUser("Carl");
    auto idOf = [&](const std::string& token) {
        return (*json::Parse(Graph("me", token).body))["id"].get<std::string>();
    };
    const auto annId = idOf(ann), bobId = idOf(bob);
    auto& store = server_->store();
    // The friendship is written straight into the store. The store works with row ids, so the
    // public ids that the Graph paths show are converted first.
    ASSERT_TRUE(store.Befriend(*RowIdOf(annId), *RowIdOf(bobId)));
    ASSERT_TRUE(store.Befriend(*RowIdOf(annId), *RowIdOf(bobId))) << "again: nothing changes";

    auto friends = Graph("me/friends", ann);
    ASSERT_EQ(friends.status, 200);
    EXPECT_EQ((*json::Parse(friends.body))["data"], (json::Json::array({{{"name", "Bob"}, {"id", bobId}}})));
    // One call makes the friendship hold both ways: Bob sees Ann although only her id came first.
    // Carl is the control with an empty list.
    EXPECT_EQ((*json::Parse(Graph("me/friends", bob).body))["data"][0]["id"], annId);
    EXPECT_TRUE((*json::Parse(Graph("me/friends", carl).body))["data"].empty());

    auto picture = Fetch("GET", base_ + annId + "/picture?type=large");
    ASSERT_EQ(picture.status, 200);
    EXPECT_EQ(picture.headers["content-type"], "image/png");
    // With no upload yet, the picture is generated from the user's id. The same id and size give
    // the same bytes, so the test can compute the expected image itself; large means 200 pixels
    // here.
    EXPECT_EQ(picture.body, GeneratedPicture(annId, 200));
    EXPECT_EQ(Fetch("GET", base_ + "100000000999999/picture?type=large").status, 404);
    // %2F decodes to a slash, so this tries to climb out of the path by way of the user id; it is
    // simply an unknown user.
    EXPECT_EQ(Fetch("GET", base_ + "..%2Fetc/picture").status, 404);
    EXPECT_EQ(Fetch("GET", base_ + annId + "/picture?type=huge").status, 400);
    // Two by two pixels of three bytes each make the 12 bytes of this image.
    const auto upload = EncodePng(2, 2, std::vector<uint8_t>(12, 200));
    EXPECT_EQ(Fetch("POST", base_ + "me/picture", "not a png", {{"Authorization", "Bearer " + ann}}).status, 400);
    EXPECT_EQ(Fetch("POST", base_ + "me/picture", upload, {{"Authorization", "Bearer bad"}}).status, 401);
    ASSERT_EQ(Fetch("POST", base_ + "me/picture", upload, {{"Authorization", "Bearer " + ann}}).status, 200);
    // The upload replaces the generated picture and is served back byte for byte, at its own size
    // even though large was asked for.
    EXPECT_EQ(Fetch("GET", base_ + annId + "/picture?type=large").body, upload);

    const std::string share = "link=" + PercentEncode("https://store.example.invalid/apps/sicbo") +
                              "&name=Check%20it%20out!&description=Good%20game!&picture=" +
                              PercentEncode("https://store.example.invalid/icon.png");
    auto shared = Fetch("POST", base_ + "me/feed", share, {{"Authorization", "Bearer " + ann}});
    ASSERT_EQ(shared.status, 200) << shared.body;
    auto shares = store.SharesOf(*RowIdOf(annId));
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].title, "Check it out!");
    EXPECT_EQ(shares[0].description, "Good game!");
    EXPECT_EQ(shares[0].picture, "https://store.example.invalid/icon.png");
    // Only a link with an acceptable scheme may be shared; a script address would run in the page
    // of whoever follows it.
    EXPECT_EQ(Fetch("POST", base_ + "me/feed", "link=javascript:alert(1)", {{"Authorization", "Bearer " + ann}}).status,
              400);

    // The web API's own check, against this service: a token proves its own user only.
    auto check = MakeGraphSocialCheck(base_, 2000);
    EXPECT_TRUE(check->Confirms(store::Identity::Social, annId, ann));
    // Ann's token is real, so this refusal shows that the check compares the id behind the token
    // with the claimed one.
    EXPECT_FALSE(check->Confirms(store::Identity::Social, bobId, ann));
    EXPECT_FALSE(check->Confirms(store::Identity::Social, annId, "forged"));

    // One friendship: the friend, or nobody (a stranger, an unknown or malformed id).
    const auto carlId = idOf(carl);
    auto one = Graph("me/friends/" + bobId, ann);
    ASSERT_EQ(one.status, 200) << one.body;
    EXPECT_EQ((*json::Parse(one.body))["data"], (json::Json::array({{{"name", "Bob"}, {"id", bobId}}})));
    // A stranger, an unknown id and a malformed one all get the same empty list, so the answer
    // does not tell the caller which ids exist.
    for (const std::string& other : {carlId, std::string("100000000999999"), std::string("..")})
        EXPECT_TRUE((*json::Parse(Graph("me/friends/" + other, ann).body))["data"].empty()) << other;
    EXPECT_EQ(Graph("me/friends/" + bobId, "forged").status, 401);
    // The web API's gift check: a friend with the sender's own token only.
    EXPECT_EQ(check->FriendshipOf(annId, bobId, ann), Friendship::Friends);
    EXPECT_EQ(check->FriendshipOf(bobId, annId, bob), Friendship::Friends);
    EXPECT_EQ(check->FriendshipOf(annId, carlId, ann), Friendship::NotFriends);
    EXPECT_EQ(check->FriendshipOf(carlId, bobId, carl), Friendship::NotFriends);
    // The token must belong to the first id, the sender. Here it is Ann's while the sender is
    // Carl, which gives TokenRefused and not NotFriends, so a caller can tell a bad sign-in from a
    // missing friendship.
    EXPECT_EQ(check->FriendshipOf(carlId, bobId, ann), Friendship::TokenRefused) << "Ann's token is not Carl's";
    EXPECT_EQ(check->FriendshipOf(annId, bobId, ""), Friendship::TokenRefused);
    // Nothing answers there: no verdict, within the time-out.
    auto nowhere = MakeGraphSocialCheck("http://127.0.0.1:9/", 500);
    // NoAnswer is kept apart from NotFriends: a service that is down says nothing about the
    // friendship.
    EXPECT_EQ(nowhere->FriendshipOf(annId, bobId, ann), Friendship::NoAnswer);
}

// Codes and tokens that ran out are dropped from the store by the next sign-in.
TEST_P(SignInTest, ExpiredCodesAndTokensAreForgotten) {
    auto& store = server_->store();
    // The user and the entries are put into the store directly, which lets the test choose each
    // expiry time itself.
    auto user = store.CreateUser("Gil", "", now_);
    ASSERT_TRUE(user);
    store.AddToken("old-token", user->id, now_ + 10);
    store.AddToken("new-token", user->id, now_ + 1000);
    store.AddCode("old-code", {user->id, kRedirect, PkceChallenge(kVerifier), now_ + 10});
    // After this step the old entries are 90 seconds past their end, while the new token still has
    // 900 seconds left.
    now_ += 100;
    // Run only for its side effect: a sign-in is what triggers the clean-up, so the code it
    // returns is not needed.
    SubmitForm("create", "Hana", "password-hana");
    // Asked as of time 0, when the token would not yet have expired. An empty answer can therefore
    // only mean that the entry has been removed.
    EXPECT_FALSE(store.UserOfToken("old-token", 0)) << "gone, not only refused";
    EXPECT_FALSE(store.TakeCode("old-code"));
    EXPECT_EQ(store.UserOfToken("new-token", now_), user->id);
}

// The web API links and restores social accounts by asking this service about the token,
// beside it on the same store backend.
TEST_P(SignInTest, WebApiSignInThroughTheService) {
    const auto token = NewUser("Erin");
    const auto id = (*json::Parse(Graph("me", token).body))["id"].get<std::string>();
    ApiServerConfig c;
    // Both servers use the same store backend, but the web API learns about social users only by
    // asking the service over HTTP.
    c.store = config();
    c.boardRefreshSeconds = 0;
    c.social = MakeGraphSocialCheck(base_, 2000);
    ApiServer api(c);
    std::string error;
    ASSERT_TRUE(api.Start(&error)) << error;
    const std::string apiBase = api.baseUrl();
    auto created = json::FromJson<webapi::UserRegistrationHeader>(Fetch("POST", apiBase + "usercreate",
                                                                        R"({"username":"Guest","appid":"7"})",
                                                                        {{"Content-Type", "application/json"}})
                                                                      .body);
    ASSERT_TRUE(created && created->success);
    const std::string key = created->payload.apikey;
    // The two credentials play different parts: X-Social-Token proves the social user, and the
    // bearer key names the game account to link. An empty bearer stands for a device that has no
    // account yet.
    auto login = [&](const std::string& socialToken, const std::string& bearer) {
        HeaderList h{{"X-Social-Token", socialToken}};
        if (!bearer.empty()) h.emplace_back("Authorization", "Bearer " + bearer);
        return Fetch("GET", apiBase + "userfblogin/7/" + id, "", h);
    };
    EXPECT_EQ(login("forged", key).status, 401);
    // Finn's token is genuine, but the path names Erin's id, so it proves nothing about the
    // account being claimed.
    EXPECT_EQ(login(NewUser("Finn"), key).status, 401) << "another user's token";
    auto linked = login(token, key);
    ASSERT_EQ(linked.status, 200) << linked.body;
    // A false success is not an error here, as the status is 200. It says that the id was new and
    // is now linked to the guest account, while true below says that an existing account was found
    // and returned.
    EXPECT_FALSE(json::FromJson<webapi::UserRegistrationHeader>(linked.body)->success) << "new id: linked";
    auto restored = json::FromJson<webapi::UserRegistrationHeader>(login(token, "").body);
    ASSERT_TRUE(restored && restored->success) << "a fresh device with the same user gets the account";
    // The same account id shows that the guest account itself came back and that no second one was
    // made for the social user.
    EXPECT_EQ(restored->payload.id, created->payload.id);
    api.Stop();
}

// Runs every TEST_P above once per backend, so each rule of the flow has to hold on SQLite and on
// PostgreSQL alike.
INSTANTIATE_TEST_SUITE_P(Backends, SignInTest, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         testing::BackendName);

// Reads the settings without starting a server, hence a plain TEST outside the fixture.
TEST(SocialSettings, TheShippedWebApiAsksTheShippedService) {
    const auto& s = Settings::Global();
    EXPECT_TRUE(s.Get("server.api.allowUncheckedSocialLink").is_null()) << "no switch to link social ids unchecked";
    const auto social = SocialConfigFromSettings(s);
    // The address is rebuilt from the social service's own host and port, so changing the port on
    // one side only fails here. The trailing slash counts too, because paths are appended directly
    // to the base.
    EXPECT_EQ(s.GetString("server.api.socialGraphUrl", ""),
              "http://" + social.http.address + ":" + std::to_string(social.http.port) + "/");
    EXPECT_EQ(social.http.address, "127.0.0.1") << "loopback unless the operator says otherwise";
    // The fixture lowers this figure to 1000 for speed; this check keeps such a low value from
    // reaching the shipped settings.
    EXPECT_GE(social.social.passwordIterations, 600000);
}

}  // namespace
}  // namespace sicbo::server::social

// The token check against a Graph-like service: only a token whose "me" is the claimed id
// (or e-mail) confirms it.
#include <gtest/gtest.h>

#include <mutex>

#include "common/settings.h"
#include "server/api/http_server.h"
#include "server/api/social_check.h"

namespace sicbo::server {
namespace {

// Checks that a token confirms an identity only when the Graph service names that same id or
// e-mail for it. A local HttpServer plays the service, choosing its answer by the exact request
// target and recording that target for the test to read. The checker is pointed at it, then tried
// with matching, foreign, broken and empty tokens, and again once the server has stopped. The last
// test builds the checker from settings instead.
TEST(GraphSocialCheck, ConfirmsOnlyTheTokensOwnAccount) {
    std::mutex mu;
    std::string seen;
    // Copies the target under the lock, since the handler may write it from a server thread.
    auto lastTarget = [&] {
        std::lock_guard lock(mu);
        return seen;
    };
    HttpServer graph(HttpServerOptions{}, [&](const HttpRequest& r) {
        {
            std::lock_guard lock(mu);
            seen = r.target;
        }
        // A bare "+" in a query can be read as a space, so it has to arrive as %2B; any other
        // spelling falls through to the 400 below.
        if (r.target == "/me?fields=id,email&access_token=good%2Btoken") {
            return HttpResponse{200, R"({"id":"9001","email":"ann@example.org"})"};
        }
        // The id is a JSON number here, and must still match the claimed text "9002".
        if (r.target == "/me?fields=id,email&access_token=numeric") return HttpResponse{200, R"({"id":9002})"};
        if (r.target == "/me?fields=id,email&access_token=garbage") return HttpResponse{200, "<html>"};
        return HttpResponse{400, R"({"error":{"message":"Invalid OAuth access token."}})"};
    });
    std::string error;
    ASSERT_TRUE(graph.Start(&error)) << error;
    auto check = MakeGraphSocialCheck("http://127.0.0.1:" + std::to_string(graph.port()), 2000);

    EXPECT_TRUE(check->Confirms(store::Identity::Social, "9001", "good+token"));
    EXPECT_EQ(lastTarget(), "/me?fields=id,email&access_token=good%2Btoken") << "the token is escaped in the query";
    EXPECT_TRUE(check->Confirms(store::Identity::Email, "ann@example.org", "good+token"));
    EXPECT_TRUE(check->Confirms(store::Identity::Social, "9002", "numeric"));
    EXPECT_FALSE(check->Confirms(store::Identity::Social, "9002", "good+token")) << "another account's token";
    EXPECT_FALSE(check->Confirms(store::Identity::Email, "bob@example.org", "good+token"));
    EXPECT_FALSE(check->Confirms(store::Identity::Social, "9001", "expired"));
    EXPECT_FALSE(check->Confirms(store::Identity::Social, "9001", "garbage"));
    {
        // Cleared first, or the target of the "garbage" request would still be there and hide that
        // nothing was sent.
        std::lock_guard lock(mu);
        seen.clear();
    }
    EXPECT_FALSE(check->Confirms(store::Identity::Social, "9001", ""));
    EXPECT_TRUE(lastTarget().empty()) << "an empty token is refused without asking";

    graph.Stop();
    // The same token was confirmed earlier, so a past success is not reused when the service can't
    // be asked.
    EXPECT_FALSE(check->Confirms(store::Identity::Social, "9001", "good+token")) << "network down";
    EXPECT_FALSE(MakeRefusingSocialCheck()->Confirms(store::Identity::Social, "9001", "good+token"));
}

// Social ids are public (boards, `otherplayer`): no setting makes the web API link on the id
// alone, whatever an old settings file still says.
TEST(SocialCheckFromSettings, NoSwitchLinksUnchecked) {
    Settings settings;
    settings.Set("server.api.allowUncheckedSocialLink", true);
    settings.Set("server.api.socialGraphUrl", "");
    EXPECT_FALSE(SocialCheckFromSettings(settings)->Confirms(store::Identity::Social, "9001", "any"));
    settings.Set("server.api.socialGraphUrl", "http://127.0.0.1:9/");
    EXPECT_FALSE(SocialCheckFromSettings(settings)->Confirms(store::Identity::Social, "9001", "any"));
}

}  // namespace
}  // namespace sicbo::server

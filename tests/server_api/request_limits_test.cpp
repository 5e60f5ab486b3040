// Which address a request is counted under, and the buckets that pace one address.
#include <gtest/gtest.h>

#include "common/settings.h"
#include "server/api/api_server.h"
#include "server/api/request_limits.h"

namespace sicbo::server {
namespace {

TEST(AddressKey, CountsAnIpv6ClientByItsNetworkAndAMappedAddressAsIpv4) {
    struct Case {
        const char* text;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {" 192.0.2.1 ", "192.0.2.1"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
        {"[2001:db8::1]", "2001:db8::/64"},
        {"::1", "::/64"},
        {"", std::nullopt},
        {"unknown", std::nullopt},
        {"192.0.2.1:8080", std::nullopt},
        {"300.1.1.1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressKey(c.text), c.key) << c.text;
}

TEST(ClientAddress, BelievesXForwardedForOnlyFromTrustedProxies) {
    struct Case {
        const char* peer;
        const char* forwarded;
        std::vector<std::string> proxies;
        const char* counted;
    };
    const std::vector<std::string> proxy = {"10.0.0.1"};
    const std::vector<std::string> two = {"10.0.0.1", "10.0.0.2"};
    const Case cases[] = {
        {"192.0.2.1", "", {}, "192.0.2.1"},
        {"192.0.2.1", "203.0.113.9", {}, "192.0.2.1"},     // no proxies configured
        {"192.0.2.1", "203.0.113.9", proxy, "192.0.2.1"},  // the peer is not the proxy
        {"10.0.0.1", "203.0.113.9", proxy, "203.0.113.9"},
        {"10.0.0.1", "1.1.1.1, 203.0.113.9", proxy, "203.0.113.9"},  // the left part is the client's own text
        {"10.0.0.1", "203.0.113.9, 10.0.0.2", two, "203.0.113.9"},   // through two proxies
        {"10.0.0.1", "203.0.113.9,10.0.0.2", proxy, "10.0.0.2"},     // the second is not trusted
        {"10.0.0.1", "garbage", proxy, "10.0.0.1"},
        {"10.0.0.1", "", proxy, "10.0.0.1"},
        {"10.0.0.1", "2001:db8:1:2::5", proxy, "2001:db8:1:2::/64"},
        {"", "203.0.113.9", proxy, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClientAddress(c.peer, c.forwarded, c.proxies), c.counted) << c.peer << " / " << c.forwarded;
    }
}

TEST(RateLimiter, AllowsABurstThenPacesAndTellsWhenToComeBack) {
    RateLimiter limiter({2, 6});  // two at once, then one every 10 s
    int64_t wait = 0;
    EXPECT_TRUE(limiter.Take("a", 100));
    EXPECT_TRUE(limiter.Take("a", 100));
    EXPECT_FALSE(limiter.Take("a", 100, &wait));
    EXPECT_EQ(wait, 10);
    EXPECT_FALSE(limiter.Take("a", 104, &wait));
    EXPECT_EQ(wait, 6);
    EXPECT_TRUE(limiter.Take("b", 104));  // another key has its own bucket
    EXPECT_TRUE(limiter.Take("a", 110));
    EXPECT_FALSE(limiter.Take("a", 110));
    EXPECT_FALSE(limiter.Take("a", 90)) << "a clock set back refills nothing";
    // Off when either figure is 0.
    RateLimiter off({0, 6});
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.Take("a", 0));
}

TEST(RateLimiter, AFullTableForgetsOnlyBucketsThatRefilled) {
    RateLimiter limiter({1, 1}, 2);  // one a minute, two addresses tracked
    EXPECT_TRUE(limiter.Take("a", 0));
    EXPECT_TRUE(limiter.Take("b", 50));
    // At 70 s "a" has refilled (as good as untracked), "b" has not: a third address drops "a".
    EXPECT_TRUE(limiter.Take("c", 70));
    EXPECT_FALSE(limiter.Take("b", 70));
    EXPECT_FALSE(limiter.Take("c", 70));
}

TEST(ApiSettings, LimitsPagesAndProxiesComeFromTheSettings) {
    Settings s;
    auto defaults = ApiConfigFromSettings(s).api;
    EXPECT_TRUE(defaults.registrations.on());
    EXPECT_TRUE(defaults.posts.on());
    EXPECT_TRUE(defaults.trustedProxies.empty());

    s.Set("server.api.registrationBurst", 0);
    s.Set("server.api.postBurst", 5);
    s.Set("server.api.postsPerMinute", 1.5);
    s.Set("server.api.feedbackPageSize", 25);
    s.Set("server.api.giftPageSize", -3);
    s.Set("server.api.trustedProxies", json::Json::array({"10.0.0.1", "::1"}));
    auto c = ApiConfigFromSettings(s).api;
    EXPECT_FALSE(c.registrations.on()) << "a burst of 0 turns the limit off";
    EXPECT_EQ(c.posts.burst, 5);
    EXPECT_DOUBLE_EQ(c.posts.perMinute, 1.5);
    EXPECT_EQ(c.feedbackPageSize, 25u);
    EXPECT_EQ(c.giftPageSize, defaults.giftPageSize) << "a page of no entries keeps the default";
    EXPECT_EQ(c.trustedProxies, (std::vector<std::string>{"10.0.0.1", "::1"}));
}

}  // namespace
}  // namespace sicbo::server

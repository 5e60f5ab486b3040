// The web records carry exactly the keys, order and text forms the server and the client
// agree on.
#include <gtest/gtest.h>

#include "webapi/records.h"
#include "webapi/text_forms.h"

namespace sicbo::webapi {
namespace {

// Converts records to JSON and back and compares the results with literals, so a field renamed,
// moved or dropped in a listed record fails a test. Key order is read by walking the JSON of a
// default-built record, and the block of daily task keys that two user records share is kept in
// one list and joined on. The remaining tests cover how unset fields are written, how much odd
// input a read forgives, and how the percent and integer helpers treat good and broken text. They
// need no server and share no changing state.
template <class T>
std::vector<std::string> Keys(const T& record = T{}) {
    // The order check relies on the JSON object keeping its insertion order; sorted keys would put
    // "appid" before "username" and fail.
    json::Json j = record;
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

// These 25 keys are in written order, not grouped by task: "_language" stands between the
// collected and the active flags. Regrouping them here would break both records that use the list.
const std::vector<std::string> kDailyTaskKeys = {
    "_dailybettask1",       "_dailywintask1",    "_dailyroundtask2",     "_dailybetspottask3",
    "_dailybetunlocktask4", "_task1completed",   "_task2completed",      "_task3completed",
    "_task4completed",      "_collectedtask1",   "_collectedtask2",      "_collectedtask3",
    "_collectedtask4",      "_language",         "_activetask1",         "_activetask2",
    "_activetask3",         "_activetask4",      "_previoustask4number", "_dailytaskreward1",
    "_dailytaskreward2",    "_dailytaskreward3", "_dailytaskreward4",    "_previoustask4complete",
    "_dailytasklevel"};

// The first list is taken by value, so appending changes only the copy and the shared list stays
// whole for the next use.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Records, KeysStandInTheProtocolsOrder) {
    // 21 keys of its own followed by the 25 shared ones, 46 in all. Spelling is compared letter by
    // letter, "_rewardsatus" included, so renaming a key means changing both ends of the protocol.
    EXPECT_EQ(Keys<UserSession>(),
              Join({"username",  "email",        "wincount",          "losecount",        "balance",
                    "appid",     "platform",     "gameplayedOffline", "gameplayedonline", "gameplayedpractice",
                    "level",     "deviceid",     "levelprogress",     "login_count",      "userid",
                    "avatar_id", "multibalance", "_rewardprevious",   "_rewardsatus",     "_rewarddata",
                    "userstats"},
                   kDailyTaskKeys));
    // The nested Join puts the shared block in the middle: 22 own keys, the 25 daily ones, then
    // "apikey" last, 48 in all.
    EXPECT_EQ(Keys<RegisterUserPayload>(), Join(Join({"appid",
                                                      "balance",
                                                      "current_login_at",
                                                      "email",
                                                      "gameplayedOffline",
                                                      "gameplayedonline",
                                                      "gameplayedpractice",
                                                      "id",
                                                      "last_login_at",
                                                      "level",
                                                      "login_count",
                                                      "wincount",
                                                      "losecount",
                                                      "userid",
                                                      "username",
                                                      "wins",
                                                      "platform",
                                                      "_rewardprevious",
                                                      "_rewardsatus",
                                                      "_rewarddata",
                                                      "userstats",
                                                      "multibalance"},
                                                     kDailyTaskKeys),
                                                {"apikey"}));
    // A dashboard row has both "id" and "userid", and carries "wins" but neither the win and loss
    // counts nor the daily task block.
    EXPECT_EQ(Keys<DashboardPayload>(),
              (std::vector<std::string>{"appid", "balance", "current_login_at", "email", "gameplayedOffline",
                                        "gameplayedonline", "gameplayedpractice", "id", "last_login_at", "level",
                                        "login_count", "platform", "userid", "username", "wins", "userstats",
                                        "avatar_id", "multibalance"}));
    EXPECT_EQ(Keys<Gift>(),
              (std::vector<std::string>{"giftname", "from_username", "giftfrom", "giftto", "gifttype", "appid"}));
    EXPECT_EQ(Keys<FeedbackPayload>(),
              (std::vector<std::string>{"appid", "userid", "name", "message", "location", "language", "messagetype"}));
    // Unlike Gift above, this form includes "giftid" and starts with "appid", so the two lists
    // cannot be shared.
    EXPECT_EQ(Keys<GiftsPayload>(), (std::vector<std::string>{"appid", "from_username", "giftfrom", "giftid",
                                                              "giftname", "giftto", "gifttype"}));
    EXPECT_EQ(Keys<UserRegistrationHeader>(), (std::vector<std::string>{"message", "payload", "success"}));
    // The dashboard and other-player headers end with "timeleft"; the registration, gifts and
    // feedback headers stop at "success".
    EXPECT_EQ(Keys<DashboardHeader>(), (std::vector<std::string>{"message", "payload", "success", "timeleft"}));
    EXPECT_EQ(Keys<OtherPlayerHeader>(), (std::vector<std::string>{"message", "payload", "success", "timeleft"}));
    EXPECT_EQ(Keys<ReceivedGiftsHeader>(), (std::vector<std::string>{"message", "payload", "success"}));
    EXPECT_EQ(Keys<FeedbackHeader>(), (std::vector<std::string>{"message", "payload", "success"}));
    EXPECT_EQ(Keys<Facebookheader>(), (std::vector<std::string>{"data"}));
    EXPECT_EQ(Keys<FacebookC>(), (std::vector<std::string>{"name", "id"}));
}

TEST(Records, UnsetTextsAreWrittenEmptyAndNumbersAsNumbers) {
    Gift g;
    g.gifttype = 3;
    // Comparing the whole string pins the order too, and shows that an unset text is written as ""
    // instead of being left out or written as null.
    EXPECT_EQ(json::ToJson(g),
              R"({"giftname":"","from_username":"","giftfrom":"","giftto":"","gifttype":3,"appid":""})");
    DashboardPayload row;
    row.id = 1234;
    auto j = json::Json(row);
    EXPECT_EQ(j["id"], 1234);
    // This field can also hold an object, as the lenient reading test shows, yet unset it is still
    // written as an empty text.
    EXPECT_EQ(j["current_login_at"], "");
    EXPECT_EQ(j["platform"], "");
    EXPECT_EQ(json::Json(UserSession{})["userid"], 0);
}

TEST(Records, ReadingIsLenient) {
    // Unknown keys ignored, missing keys left empty, values of the wrong type skipped, and
    // fields of no fixed type take whatever the server sends.
    auto header = json::FromJson<DashboardHeader>(R"({"message":"7","extra":{"a":1},"success":true,
        "payload":[{"id":5,"username":"Ann","balance":12,"current_login_at":{"date":"x"}},"junk"]})");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->message, "7");
    EXPECT_TRUE(header->success);
    EXPECT_EQ(header->timeleft, "");
    // The "junk" element is not dropped: it becomes a default record with id 0, so the list keeps
    // the length and positions the server sent.
    ASSERT_EQ(header->payload.size(), 2u);
    EXPECT_EQ(header->payload[0].id, 5);
    EXPECT_EQ(header->payload[0].username, "Ann");
    EXPECT_EQ(header->payload[0].balance, "") << "a number where a text belongs is not read";
    // The object is kept as it came, so its inner "date" can still be read.
    EXPECT_EQ(header->payload[0].current_login_at["date"], "x");
    EXPECT_EQ(header->payload[1].id, 0);
    auto friends = json::FromJson<Facebookheader>(R"({"data":[{"name":"Bo Li","id":"42"}],"paging":{}})");
    ASSERT_TRUE(friends);
    ASSERT_EQ(friends->data.size(), 1u);
    EXPECT_EQ(friends->data[0].name, "Bo Li");
    EXPECT_EQ(friends->data[0].id, "42");
    // Leniency ends where the text is not JSON at all: the result is empty, so an HTML error page
    // is not mistaken for a reply with nothing in it.
    EXPECT_FALSE(json::FromJson<FeedbackHeader>("<html>oops</html>"));
}

TEST(TextForms, PercentEncodingRoundTripsAndRefusesBrokenEscapes) {
    // Encoding goes byte by byte over UTF-8: "Ü" is the two bytes C3 9C and gives "%C3%9C", while
    // the plain "n" stays. A space becomes "%20", not "+".
    const std::pair<std::string, std::string> cases[] = {
        {"1234", "1234"},
        {"ann@example.org", "ann%40example.org"},
        {"a/b?c#d e", "a%2Fb%3Fc%23d%20e"},
        {"Ünï", "%C3%9Cn%C3%AF"},
        {"safe-._~", "safe-._~"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(PercentEncode(plain), encoded);
        EXPECT_EQ(PercentDecode(encoded), plain);
    }
    // Three ways an escape can be broken: no digits, one digit, and two characters that are not
    // hex. Each gives no result, not a partly decoded text.
    EXPECT_FALSE(PercentDecode("%"));
    EXPECT_FALSE(PercentDecode("%4"));
    EXPECT_FALSE(PercentDecode("%zz"));
    EXPECT_EQ(ParseInt64("-12"), -12);
    // The whole text must be a number, so one trailing space refuses it.
    EXPECT_FALSE(ParseInt64("12 "));
    // Twenty nines exceed the 64-bit limit of about 9.2e18; the value is refused, not clamped.
    EXPECT_FALSE(ParseInt64("99999999999999999999"));
}

}  // namespace
}  // namespace sicbo::webapi

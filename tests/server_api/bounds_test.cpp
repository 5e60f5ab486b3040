// The web API under a hostile client: every field bounded by what the game writes there, list
// answers of a bounded size, new accounts and posts paced per address.
#include <gtest/gtest.h>

#include <climits>

#include "api_fixture.h"

namespace sicbo::testing {
namespace {

using json::Json;

// Runs against both store backends through the suite parameter. The tests come in pairs: one sends
// values just past a limit and expects a refusal, another sends the values exactly on the limit
// and expects them kept, so moving a limit means changing both.
class Bounds : public ApiTest {
protected:
    static webapi::UserSession MaximalSession(int64_t balance);
};

// The record with one key set to another value, as body text.
std::string With(Json record, const char* key, Json value) {
    record[key] = std::move(value);
    return record.dump();
}

// The JSON text of a flat record of exactly `bytes` bytes whose text needs the most escaping.
std::string RecordOfSize(size_t bytes) {
    std::string head = R"({"Winrate":")", tail = R"("})";
    std::string text = head;
    while (text.size() + 2 + tail.size() <= bytes) text += "\\\"";
    // An odd size leaves one byte over. For 1025 the text stops at 1022, which with the tail makes
    // 1024, and the single "0" brings it to 1025. Half an escape would make the JSON invalid, so a
    // plain digit is used.
    if (text.size() + tail.size() < bytes) text += "0";
    return text + tail;
}

// A session holding, in every field, the largest value the game may write there (texts that
// need the most escaping when they appear inside a board's JSON).
webapi::UserSession Bounds::MaximalSession(int64_t balance) {
    auto s = Session(std::string(64, '\x01'), balance, INT64_MAX, 1);
    s.level = std::to_string(INT64_MAX);
    s.email = std::string(254, '"');
    s.platform = std::string(32, '\x01');
    s.deviceid = std::string(64, '\x01');
    s.wincount = s.losecount = s.login_count = std::to_string(INT64_MAX);
    s.gameplayedOffline = s.gameplayedonline = s.gameplayedpractice = std::to_string(INT32_MAX);
    s.levelprogress = "100";
    s.userid = INT64_MAX;
    // This is the lower limit, not the upper one: -2 is the smallest avatar accepted, and the
    // refusal test sends -3.
    s.avatar_id = "-2";
    // These four fields share the 1024-byte limit. The record is made of backslashes and quotes,
    // which are escaped once more when it is placed as a string inside another JSON text, so it
    // nearly doubles there.
    s._rewardprevious = s._rewardsatus = s._rewarddata = s.userstats = RecordOfSize(1024);
    s._dailytasklevel = std::to_string(INT32_MAX);
    return s;
}

// The limit tests rely on the helper's exact length. If it were one byte off, the 1024 and 1025
// byte cases would no longer sit on the two sides of the limit. It is a plain TEST and so runs
// once, without a backend.
TEST(BoundsHelpers, RecordOfSizeIsAFlatRecordOfThatSize) {
    auto text = RecordOfSize(1024);
    EXPECT_EQ(text.size(), 1024u);
    auto j = json::Parse(text);
    ASSERT_TRUE(j && j->is_object());
}

TEST_P(Bounds, FieldsBeyondWhatTheGameWritesAreRefusedAndNothingIsStored) {
    auto p = Register(), other = Register();
    LinkSocial(p, "111");
    LinkSocial(other, "222");
    // A valid session, a friendship and a gift are put in place first, so the store holds real
    // data that a wrongly accepted request could change.
    Upload(p, Session("Ann", 5000));
    social->Befriend("111", "222");
    ASSERT_EQ(SendGift(other, webapi::Gift{"500", "Bob", "222", "111", 0, "7"}).status, 200);

    const Json session = Session("Ann", 1);
    const std::string sessionText = session.dump();
    // The number is spliced into the text because 2^63 does not fit a signed 64-bit integer and
    // 2^64 does not fit an unsigned one either. The body must carry them as plain integer
    // literals. This depends on dump() writing the zero userid without a space after the colon.
    auto userid = [&](const std::string& number) {
        return Replace(sessionText, "\"userid\":0", "\"userid\":" + number);
    };
    // The flag after the body is true for routes that the tests here call with a player's key, and
    // false for registration and the friends board, which they call without one. The {id} in the
    // path is still literal text when the case is built.
    auto patch = [](const char* name, std::string body) {
        return BadCase{name, "PATCH", "/usersession/{id}", std::move(body), true, 400};
    };
    // The 30000 nested arrays come before username, ahead of the known fields, under a key the
    // session does not have. Ignoring unknown keys is therefore not enough: the body must be
    // refused for its depth. The splice needs username to be the first key of the dump.
    const std::string deep =
        Replace(sessionText, "{\"username\"",
                "{\"extra\":" + std::string(30000, '[') + std::string(30000, ']') + ",\"username\"");
    // A valid gift of type 0, from which the cases change one key at a time. The amount rule
    // depends on the type: type 0 with "0" is refused here, while type 3 is refused with "500" and
    // accepted with "0" in the next test.
    const Json gift = webapi::Gift{"100", "Ann", "111", "222", 0, "7"};
    auto post = [](const char* name, const char* path, std::string body) {
        return BadCase{name, "POST", path, std::move(body), true, 400};
    };
    const Json feedback = webapi::FeedbackPayload{"7", "{id}", "Ann", "hello there!", "", "Android", "1"};
    // 55 characters of two bytes each, 110 bytes in all. Together with the 54 such characters
    // accepted in the next test, which already take 108 bytes, it shows that the limit of 54
    // counts characters and not bytes.
    std::string twoByteChars;
    for (int i = 0; i < 55; ++i) twoByteChars += "\xc3\xa9";
    Json longList = {{"appid", "7"}, {"list", std::vector<std::string>(5002, "111")}};

    // Many cases sit one step past a limit whose last good value is uploaded by MaximalSession: 65
    // bytes of name against 64, 1025 of statistics against 1024, 255 of e-mail against 254,
    // 2147483648 visits against INT32_MAX. The others try wrong types, signs, empty texts and
    // nesting.
    const std::vector<BadCase> cases = {
        patch("a 30 KB name", With(session, "username", std::string(30 * 1024, 'n'))),
        patch("a name of 65 bytes", With(session, "username", std::string(65, 'n'))),
        patch("30 KB of statistics", With(session, "userstats", RecordOfSize(30 * 1024))),
        patch("statistics of 1025 bytes", With(session, "userstats", RecordOfSize(1025))),
        patch("statistics that are not JSON", With(session, "userstats", "TRoundNo=3")),
        patch("statistics holding an object", With(session, "userstats", R"({"TRoundNo":{"a":1}})")),
        patch("statistics as a list", With(session, "userstats", "[1,2]")),
        patch("reward data of 1025 bytes", With(session, "_rewarddata", RecordOfSize(1025))),
        patch("reward status nested deep",
              With(session, "_rewardsatus", std::string(500, '[') + std::string(500, ']'))),
        patch("userid 2^63", userid("9223372036854775808")),
        patch("userid 2^64", userid("18446744073709551616")),
        patch("negative userid", userid("-1")),
        patch("negative level", With(session, "level", "-1")),
        patch("level 0", With(session, "level", "0")),
        patch("level beyond 64 bits", With(session, "level", "9223372036854775808")),
        patch("balance beyond 64 bits", With(session, "balance", "9223372036854775808")),
        patch("empty balance", With(session, "balance", "")),
        patch("negative tournament winnings", With(session, "multibalance", "-1")),
        patch("visits beyond 32 bits", With(session, "gameplayedOffline", "2147483648")),
        patch("negative start-up count", With(session, "login_count", "-3")),
        patch("avatar below -2", With(session, "avatar_id", "-3")),
        patch("avatar 100", With(session, "avatar_id", "100")),
        patch("progress above 100", With(session, "levelprogress", "100.5")),
        patch("progress not a number", With(session, "levelprogress", "nan")),
        patch("progress with a sign after it", With(session, "levelprogress", "12%")),
        patch("flag not a word", With(session, "_task1completed", "yes")),
        patch("negative language", With(session, "_language", "-1")),
        patch("negative task reward", With(session, "_dailytaskreward1", "-100")),
        patch("task number beyond 32 bits", With(session, "_activetask2", "4294967296")),
        patch("tasks drawn at level 0", With(session, "_dailytasklevel", "0")),
        patch("tasks drawn beyond 32 bits", With(session, "_dailytasklevel", "2147483648")),
        patch("tasks drawn at no number", With(session, "_dailytasklevel", "nine")),
        patch("e-mail of 255 bytes", With(session, "email", std::string(255, 'e'))),
        patch("platform of 33 bytes", With(session, "platform", std::string(33, 'P'))),
        patch("device id of 65 bytes", With(session, "deviceid", std::string(65, 'd'))),
        patch("30000 levels of nesting under an unknown key", deep),
        {"registration with a 65-byte name", "POST", "/usercreate",
         R"({"username":")" + std::string(65, 'G') + R"(","appid":"7"})", false, 400},
        {"registration with an empty name", "POST", "/usercreate", R"({"username":"","appid":"7"})", false, 400},
        post("gift beyond 32 bits", "/creategift", With(gift, "giftname", "2147483648")),
        post("negative gift", "/creategift", With(gift, "giftname", "-5")),
        post("gift of type 1", "/creategift", With(gift, "gifttype", 1)),
        post("gift of type -1", "/creategift", With(gift, "gifttype", -1)),
        post("request carrying an amount", "/creategift",
             json::ToJson(webapi::Gift{"500", "Ann", "111", "222", 3, "7"})),
        post("gift of nothing", "/creategift", With(gift, "giftname", "0")),
        post("sender name of 65 bytes", "/creategift", With(gift, "from_username", std::string(65, 's'))),
        post("feedback of 55 characters", "/feedback", With(feedback, "message", std::string(55, 'a'))),
        post("feedback of 55 two-byte characters", "/feedback", With(feedback, "message", twoByteChars)),
        post("empty feedback", "/feedback", With(feedback, "message", "")),
        post("feedback name of 65 bytes", "/feedback", With(feedback, "name", std::string(65, 'n'))),
        post("feedback language of 33 bytes", "/feedback", With(feedback, "language", std::string(33, 'l'))),
        post("feedback place of 65 bytes", "/feedback", With(feedback, "location", std::string(65, 'l'))),
        {"friend list of 5002 ids", "POST", "/socialleaderboard", longList.dump(), false, 400},
        {"history page not a number", "GET", "/feedbackhistory/7/{id}?page=x", "", true, 400},
        {"history page too far", "GET", "/feedbackhistory/7/{id}?page=100001", "", true, 400},
        {"gift page negative", "GET", "/sendgift/7/111?page=-1", "", true, 400},
    };
    ExpectRefused(cases, p, other);

    // An operator's answer has its bound too.
    auto answer = [&](size_t chars) {
        return Json{{"userid", std::to_string(p.id)}, {"message", std::string(chars, 'a')}}.dump();
    };
    // The snapshot is taken after the refused cases and compared before the 1000-character answer
    // goes out, because that one is accepted and does change the store.
    const std::string before = Snapshot();
    EXPECT_EQ(Call("POST", "/operator/reply", answer(1001), operatorKey).status, 400);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Call("POST", "/operator/reply", answer(1000), operatorKey).status, 200);
}

TEST_P(Bounds, TheLargestValuesTheGameWritesAreKept) {
    auto p = Register(), other = Register();
    LinkSocial(p, "111");
    LinkSocial(other, "222");
    auto s = MaximalSession(INT64_MAX);
    Upload(p, s);
    // Reads the account from the store, not through the API. Balance, tournament balance and name
    // are fields of their own there, while the rest is checked by parsing the profile text, so
    // both places must hold 64-bit values without loss.
    auto stored = server().store().GetAccount(p.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->balance, INT64_MAX);
    EXPECT_EQ(stored->multibalance, INT64_MAX);
    EXPECT_EQ(stored->username, s.username);
    auto profile = json::FromJson<webapi::UserSession>(stored->profile);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->userid, INT64_MAX);
    EXPECT_EQ(profile->level, std::to_string(INT64_MAX));
    EXPECT_EQ(profile->userstats, s.userstats);

    // The texts the client leaves empty, and the smallest values.
    auto least = Session("", 0);
    least.level = "";
    least.levelprogress = "0";
    least.avatar_id = "-2";
    least.userstats = "";
    least.multibalance = "";
    Upload(p, least);

    // A body of the protocol's own keys, without those the game added later, is still a session.
    json::Json older = least;
    older.erase("_dailytasklevel");
    // The balance differs from the 0 uploaded just before. Reading back 4242 proves that the
    // shorter body was stored, not merely answered with 200.
    older["balance"] = "4242";
    auto plain = Call("PATCH", "/usersession/" + std::to_string(p.id), older.dump(), p.key);
    EXPECT_EQ(plain.status, 200) << plain.body;
    EXPECT_EQ(server().store().GetAccount(p.id)->balance, 4242);

    social->Befriend("111", "222");
    EXPECT_EQ(SendGift(p, webapi::Gift{"10000", std::string(64, 'A'), "111", "222", 0, "7"}).status, 200);
    // A type 3 gift carries no amount, so "0" is its valid value, although the same "0" is refused
    // for type 0.
    EXPECT_EQ(SendGift(p, webapi::Gift{"0", "A", "111", "222", 3, "7"}).status, 200);
    std::string message;
    for (int i = 0; i < 54; ++i) message += "\xc3\xa9";
    webapi::FeedbackPayload f{"7", std::to_string(p.id), std::string(64, 'N'), message, "", "Android", "1"};
    EXPECT_EQ(Call("POST", "/feedback", json::ToJson(f), p.key).status, 200);
    // This player has posted one message, so the last one is the message just sent. The comparison
    // also shows that the two-byte characters come back unchanged.
    EXPECT_EQ(server().store().FeedbackOf(p.id).back().message, message);
    auto reg = Call("POST", "/usercreate", R"({"username":")" + std::string(64, 'G') + R"(","appid":"7"})");
    EXPECT_EQ(reg.status, 200) << reg.body;
}

TEST_P(Bounds, BoardsOfTwentyMaximalAccountsStaySmall) {
    // Set before the restart so that the new server runs with it. With the fixture's usual three
    // rows, the twenty large accounts would never meet in one answer.
    boardSize = 100;
    RestartServer();
    Json friends = Json::array();
    for (int i = 0; i < 20; ++i) {
        auto p = Register();
        std::string socialId = std::to_string(7000 + i);
        LinkSocial(p, socialId);
        friends.push_back(socialId);
        // What an adversarial run sent: refused.
        auto fat = Session(std::string(30 * 1024, 'n'), 1000 + i);
        fat.email = "";
        // The frame of this record takes 14 bytes, so subtracting them makes the whole text
        // exactly 30 KB.
        fat.userstats = R"({"Winrate":")" + std::string(30 * 1024 - 14, '9') + R"("})";
        EXPECT_EQ(Call("PATCH", "/usersession/" + std::to_string(p.id), json::ToJson(fat), p.key).status, 400);
        // Uploaded after the refused body, so the row on the board holds the largest accepted
        // values. The balances run from 1000 to 1019, which gives the accounts distinct ranks.
        Upload(p, MaximalSession(1000 + i));
    }
    // 20 rows of at most ~3.3 KB each: the name escaped (6 bytes a byte), the statistics
    // escaped (2 bytes a byte), the platform, numbers and keys.
    const size_t limit = 20 * 4096;
    auto weekly = Call("GET", "/userleaderboard/7/1");
    ASSERT_EQ(weekly.status, 200);
    EXPECT_LT(weekly.body.size(), limit);
    auto header = json::FromJson<webapi::DashboardHeader>(weekly.body);
    ASSERT_TRUE(header && header->success);
    // The row count gives the size check its meaning: a body could also stay small by leaving
    // accounts out.
    EXPECT_EQ(header->payload.size(), 20u);
    EXPECT_LT(Call("GET", "/tournleaderboard/7/1").body.size(), limit);
    auto social = Call("POST", "/socialleaderboard", Json{{"appid", "7"}, {"list", friends}}.dump());
    ASSERT_EQ(social.status, 200);
    EXPECT_EQ(json::FromJson<webapi::DashboardHeader>(social.body)->payload.size(), 20u);
    EXPECT_LT(social.body.size(), limit);
    EXPECT_LT(Call("GET", "/otherplayer/7/1").body.size(), 4096u);
}

TEST_P(Bounds, LongListsAreAnsweredInPagesOfTheClientsShape) {
    auto p = Register(), sender = Register();
    LinkSocial(p, "111");
    LinkSocial(sender, "222");
    auto& store = server().store();
    // Rows go straight into the store, which avoids 250 paced requests. They all carry the same
    // time, so the expected order cannot come from the timestamp and has to follow the order of
    // insertion.
    for (int i = 0; i < 250; ++i) {
        store.AddFeedback(
            {0, p.id, "7", std::to_string(p.id), "Ann", "m" + std::to_string(i), "", "Android", "1", now});
    }
    for (int i = 0; i < 130; ++i)
        store.AddGift({0, "7", "Bob", "222", "111", std::to_string(i + 1), 0, sender.id, false, now});

    // Feedback: the newest hundred first, each page oldest first; then the older ones.
    auto history = [&](const std::string& query) {
        auto r = Call("GET", "/feedbackhistory/7/" + std::to_string(p.id) + query, "", p.key);
        EXPECT_EQ(r.status, 200) << r.body.substr(0, 200);
        auto h = json::FromJson<webapi::FeedbackHeader>(r.body);
        EXPECT_TRUE(h && h->success);
        std::vector<std::string> out;
        if (h) {
            for (const auto& m : h->payload) out.push_back(m.message);
        }
        return out;
    };
    // The upper end is excluded: range(150, 250) gives m150 to m249, a full page of one hundred.
    auto range = [](int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i) out.push_back("m" + std::to_string(i));
        return out;
    };
    // Pages are counted back from the newest message, so the short page is the last one: 250
    // messages give m150 to m249, then m50 to m149, then m0 to m49. A page past the end is a
    // successful answer with an empty list, not an error.
    EXPECT_EQ(history(""), range(150, 250));
    EXPECT_EQ(history("?page=1"), range(50, 150));
    EXPECT_EQ(history("?page=2"), range(0, 50));
    EXPECT_TRUE(history("?page=3").empty());

    // Gifts: the oldest hundred, then the rest.
    auto gifts = [&](const std::string& query) {
        auto h = json::FromJson<webapi::ReceivedGiftsHeader>(Call("GET", "/sendgift/7/111" + query, "", p.key).body);
        EXPECT_TRUE(h && h->success);
        return h ? h->payload : std::vector<webapi::GiftsPayload>{};
    };
    // Gifts are paged in the other direction from feedback. With 130 of them named "1" to "130",
    // the first page holds 1 to 100 and the second starts at 101 with the 30 left over.
    auto first = gifts("");
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first.front().giftname, "1");
    EXPECT_EQ(first.back().giftname, "100");
    auto second = gifts("?page=1");
    ASSERT_EQ(second.size(), 30u);
    EXPECT_EQ(second.front().giftname, "101");

    // A friends board has at most the rows of a board (three here), the best first.
    Json list = Json::array();
    // Balances rise from 100 for F0 to 500 for F4 and the ids are sent in that order, so a board
    // that merely kept the list's order would start with F0. Ranked and cut to three rows it is
    // F4, F3, F2.
    for (int i = 0; i < 5; ++i) {
        auto f = Register();
        LinkSocial(f, "f" + std::to_string(i));
        Upload(f, Session("F" + std::to_string(i), 100 * (i + 1)));
        list.push_back("f" + std::to_string(i));
    }
    auto board = CallJson("POST", "/socialleaderboard", Json{{"appid", "7"}, {"list", list}}.dump());
    ASSERT_EQ(board["payload"].size(), 3u);
    EXPECT_EQ(board["payload"][0]["username"], "F4");
    EXPECT_EQ(board["payload"][2]["username"], "F2");
}

// ---- pacing per address ----

const char* const kGuest = R"({"username":"Guest","appid":"7"})";

TEST_P(Bounds, RegistrationsArePacedPerAddress) {
    registrations = {3, 1};  // three at once, then one a minute
    RestartServer();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Call("POST", "/usercreate", kGuest).status, 200);
    const std::string before = Snapshot();
    auto refused = Call("POST", "/usercreate", kGuest);
    EXPECT_EQ(refused.status, 429);
    // At one registration a minute, an empty allowance has its next place after 60 seconds, which
    // is what the header must tell the client.
    EXPECT_EQ(refused.headers["retry-after"], "60");
    auto j = json::Parse(refused.body);
    ASSERT_TRUE(j && j->is_object()) << refused.body;
    EXPECT_EQ((*j)["success"], false);
    // A forwarded address is not believed from a peer that is not a trusted proxy.
    EXPECT_EQ(Call("POST", "/usercreate", kGuest, "", {{"X-Forwarded-For", "198.51.100.7"}}).status, 429);
    EXPECT_EQ(Snapshot(), before);

    // Another address has its own allowance (the HTTP server hands the peer to the service).
    server::HttpRequest elsewhere{"POST", "/usercreate", kGuest, {}, "198.51.100.7"};
    EXPECT_EQ(server().service().Handle(elsewhere).status, 200);

    // A minute later this address may register once more.
    now += 60;
    EXPECT_EQ(Call("POST", "/usercreate", kGuest).status, 200);
    EXPECT_EQ(Call("POST", "/usercreate", kGuest).status, 429);
}

TEST_P(Bounds, BehindATrustedProxyTheForwardedAddressCounts) {
    // The clock stands still in this test, so nothing is refilled and a third registration counted
    // for the same client must give 429.
    registrations = {2, 1};
    trustedProxies = {"127.0.0.1"};
    RestartServer();
    auto from = [&](const std::string& forwarded) {
        return Call("POST", "/usercreate", kGuest, "", {{"X-Forwarded-For", forwarded}}).status;
    };
    EXPECT_EQ(from("203.0.113.5"), 200);
    EXPECT_EQ(from("203.0.113.5"), 200);
    EXPECT_EQ(from("203.0.113.5"), 429);
    // Writing another address in front changes nothing: the proxy appended the real one.
    EXPECT_EQ(from("198.51.100.1, 203.0.113.5"), 429);
    EXPECT_EQ(from("203.0.113.6"), 200);
    // A chain of trusted proxies is walked back to the client.
    EXPECT_EQ(from("203.0.113.6, 127.0.0.1"), 200);
    // The direct request and the one through the chain used up this client's two places. The
    // refusal proves that the chained one was charged to the client and not to the proxy.
    EXPECT_EQ(from("203.0.113.6"), 429);
    // IPv6 clients count by their /64.
    EXPECT_EQ(from("2001:db8:5:6::1"), 200);
    EXPECT_EQ(from("2001:db8:5:6::2"), 200);
    // This address differs from the two before it only after the first four groups, that is past
    // bit 64, so it is the third registration of the same network.
    EXPECT_EQ(from("2001:db8:5:6:ffff::3"), 429);
    // Here the fourth group differs, which makes it another /64 with an allowance of its own.
    EXPECT_EQ(from("2001:db8:5:7::1"), 200);
}

TEST_P(Bounds, FeedbackAndGiftPostsArePacedPerAddress) {
    // Feedback and gifts draw on one allowance: one of each uses up the two places, and after that
    // both kinds are refused. Registering and linking the players beforehand must not count, or
    // the first two posts would fail.
    posts = {2, 1};
    RestartServer();
    auto p = Register(), friendOf = Register();
    LinkSocial(p, "111");
    LinkSocial(friendOf, "222");
    webapi::FeedbackPayload f{"7", std::to_string(p.id), "Ann", "The dice feel slow today", "", "Android", "1"};
    EXPECT_EQ(Call("POST", "/feedback", json::ToJson(f), p.key).status, 200);
    social->Befriend("111", "222");
    EXPECT_EQ(SendGift(p, webapi::Gift{"500", "Ann", "111", "222", 0, "7"}).status, 200);
    const std::string before = Snapshot();
    EXPECT_EQ(Call("POST", "/feedback", json::ToJson(f), p.key).status, 429);
    EXPECT_EQ(SendGift(p, webapi::Gift{"500", "Ann", "111", "222", 0, "7"}).status, 429);
    EXPECT_EQ(Snapshot(), before);
    // Reading is not a post.
    EXPECT_EQ(Call("GET", "/feedbackhistory/7/" + std::to_string(p.id), "", p.key).status, 200);
    now += 60;
    EXPECT_EQ(Call("POST", "/feedback", json::ToJson(f), p.key).status, 200);
}

// Makes the suite run once for each named store, with BackendName supplying the suffix of the test
// names.
INSTANTIATE_TEST_SUITE_P(Backends, Bounds, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

}  // namespace
}  // namespace sicbo::testing

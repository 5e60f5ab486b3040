// The web API over HTTP on every backend: what the game's screens rely on, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "api_fixture.h"
#include "common/game_ticket.h"
#include "server/api/account_keys.h"
#include "webapi/text_forms.h"

namespace sicbo::testing {
namespace {

using json::Json;

// Adds nothing to the fixture; the type of its own gives these tests their own name and their own
// list of backends.
class Api : public ApiTest {};

// The usernames in the order of the rows, so one comparison checks both who is on a board and how
// they are ranked.
std::vector<std::string> Names(const Json& header) {
    std::vector<std::string> out;
    for (const auto& row : header["payload"]) out.push_back(row["username"].get<std::string>());
    return out;
}

TEST_P(Api, HealthAnswers200) {
    auto r = Call("GET", "/health");
    EXPECT_EQ(r.status, 200);
}

TEST_P(Api, RegistrationReturnsIdAndKeyAndKeepsOnlyTheKeysHash) {
    auto reply = CallJson("POST", "/usercreate", R"({"username":"Guest","appid":"7"})");
    EXPECT_TRUE(reply["success"].get<bool>());
    auto payload = reply["payload"];
    EXPECT_EQ(payload["username"], "Guest");
    int64_t id = payload["id"].get<int64_t>();
    std::string key = payload["apikey"].get<std::string>();
    EXPECT_GT(id, 0);
    EXPECT_EQ(key.size(), 64u);
    // The first check finds the account by the key's hash. The second hands the raw key to a
    // lookup that works on stored values, so it could succeed only if the key had been stored as
    // it is.
    EXPECT_TRUE(server().store().KeyMatches(id, server::KeyHash(key)));
    EXPECT_FALSE(server().store().AccountOfKey(key).has_value()) << "the key itself must not be stored";
    auto second = Register();
    // Ids grow with each registration.
    EXPECT_GT(second.id, id);
    EXPECT_NE(second.key, key);
}

TEST_P(Api, ConcurrentRegistrationsGetDistinctDenseIdsThatSurviveARestart) {
    constexpr int kClients = 16, kEach = 8;
    // Sized up front so that the threads never resize it. Each writes only its own slots: client 2
    // at its request 3 writes slot 2 * 8 + 3 = 19, so no lock is needed.
    std::vector<Player> players(kClients * kEach);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Each thread opens its own connection, because the fixture's single one would be
            // shared between them.
            server::HttpConnection conn("127.0.0.1", server().port());
            for (int i = 0; i < kEach; ++i) {
                auto r = conn.Send("POST", "/usercreate", R"({"username":"Guest","appid":"7"})",
                                   {{"Content-Type", "application/json"}});
                auto reply = json::FromJson<webapi::UserRegistrationHeader>(r.body);
                // Nothing is asserted inside the thread. A failed request leaves its slot at id 0,
                // which the check on the smallest id catches after the join.
                if (r.status == 200 && reply && reply->success) {
                    players[static_cast<size_t>(c * kEach + i)] = {reply->payload.id, reply->payload.apikey};
                }
            }
        });
    }
    // All threads must be done before their slots are read.
    for (auto& t : clients) t.join();
    std::vector<int64_t> ids;
    for (const auto& p : players) ids.push_back(p.id);
    std::sort(ids.begin(), ids.end());
    ASSERT_GT(ids.front(), 0) << "a registration was not answered";
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two answers share an id";
    // With 128 distinct ids the largest minus the smallest must be exactly 127. Anything more
    // means that a number was used up without an answer.
    EXPECT_EQ(ids.back() - ids.front(), static_cast<int64_t>(ids.size()) - 1) << "the ids have a gap";

    // From here on the answers can come only from the store, not from what the first server held
    // in memory.
    RestartServer();
    for (const auto& p : players) {
        EXPECT_TRUE(server().store().KeyMatches(p.id, server::KeyHash(p.key))) << p.id;
        auto ledger = server().store().LedgerOf(p.id, {});
        // One entry per account, its registration: 16 clients at once must not have written one
        // twice or lost one.
        ASSERT_EQ(ledger.size(), 1u) << p.id;
        EXPECT_EQ(ledger[0].kind, store::ledger_kind::kRegistration);
    }
    // These accounts never uploaded a session, yet each has its entry here, which is why
    // Snapshot() can use this list to walk the accounts.
    EXPECT_EQ(server().store().BoardEntries().size(), players.size());
}

TEST_P(Api, ASessionUploadReadsBackThroughOtherplayer) {
    auto p = Register();
    auto s = Session("Ann", 125000, 4000, 7);
    Upload(p, s);
    auto reply = json::FromJson<webapi::OtherPlayerHeader>(Call("GET", "/otherplayer/7/" + std::to_string(p.id)).body);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->success);
    // The message carries the player's rank as text; with a single player on the board it is 1.
    EXPECT_EQ(reply->message, "1");
    // Despite its name the field holds the start of the running week: the clock stands on
    // Wednesday 8 January and the week began on Monday the 6th.
    EXPECT_EQ(reply->timeleft, "2025-01-06 00:00:00");
    const auto& row = reply->payload;
    EXPECT_EQ(row.id, p.id);
    EXPECT_EQ(row.username, "Ann");
    EXPECT_EQ(row.balance, "125000");
    EXPECT_EQ(row.multibalance, "4000");
    EXPECT_EQ(row.level, "7");
    EXPECT_EQ(row.userstats, R"({"TRoundNo":3})");
    EXPECT_EQ(row.avatar_id, "2");
    EXPECT_EQ(row.email, "") << "other players never see an e-mail address";

    // The whole profile is kept: signing in again elsewhere returns it.
    LinkSocial(p, "5551");
    // A second token for the same social id plays another device. The sign-in below sends no
    // account key, so the social token alone has to lead to the account.
    social->Issue("second-device", "5551");
    auto again = json::FromJson<webapi::UserRegistrationHeader>(
        Call("GET", "/userfblogin/7/5551", "", "", {{"X-Social-Token", "second-device"}}).body);
    ASSERT_TRUE(again && again->success);
    EXPECT_EQ(again->payload.id, p.id);
    EXPECT_EQ(again->payload._task1completed, "True");
    // Linking came after the upload, so the balance is 125000 plus a welcome of 100000.
    EXPECT_EQ(again->payload.balance, "225000") << "the upload's 125000 and the linked social account's welcome";

    // An id that was never registered is 404, unlike the boards, which answer an unknown id with
    // rank 0.
    EXPECT_EQ(Call("GET", "/otherplayer/7/999999").status, 404);
}

TEST_P(Api, WeeklyBoardRanksByBalanceWithTiesToTheEarlierAccount) {
    // The order of registration matters: A and C will tie at 500, and A must come first as the
    // earlier account.
    auto a = Register(), b = Register(), c = Register(), d = Register();
    Upload(a, Session("A", 500));
    Upload(b, Session("B", 900));
    Upload(c, Session("C", 500));
    Upload(d, Session("D", 100));
    // The balances rank as B 900, A 500, C 500, D 100. The board is cut after three rows, and C,
    // who asks, is told rank 3.
    auto board = CallJson("GET", "/userleaderboard/7/" + std::to_string(c.id));
    EXPECT_TRUE(board["success"].get<bool>());
    EXPECT_EQ(Names(board), (std::vector<std::string>{"B", "A", "C"}));  // three rows configured
    EXPECT_EQ(board["message"], "3");
    EXPECT_EQ(board["timeleft"], "2025-01-06 00:00:00");
    // D is below the cut and still gets its true rank, 4, so the rank is not taken from the rows
    // shown. An id without an account gets 0.
    EXPECT_EQ(CallJson("GET", "/userleaderboard/7/" + std::to_string(d.id))["message"], "4");
    EXPECT_EQ(CallJson("GET", "/userleaderboard/7/424242")["message"], "0");

    // The board follows the uploads.
    Upload(d, Session("D", 1000));
    board = CallJson("GET", "/userleaderboard/7/" + std::to_string(a.id));
    EXPECT_EQ(Names(board), (std::vector<std::string>{"D", "B", "A"}));
    EXPECT_EQ(board["message"], "3");
    // The same balance under a new name: the row shows the new name and keeps its place.
    Upload(b, Session("B-renamed", 900));
    EXPECT_EQ(Names(CallJson("GET", "/userleaderboard/7/1")), (std::vector<std::string>{"D", "B-renamed", "A"}));

    // The keys and order of every row are those the client reads.
    auto header = json::FromJson<webapi::DashboardHeader>(board.dump());
    ASSERT_TRUE(header);
    EXPECT_EQ(Json(header->payload[0]).dump(), board["payload"][0].dump());
}

TEST_P(Api, TournamentBoardRanksByTournamentWinnings) {
    auto a = Register(), b = Register(), c = Register();
    // A has the highest balance and B the lowest, so ranking by the wrong figure would put A
    // first. C has won nothing and is listed all the same.
    Upload(a, Session("A", 900, 10));
    Upload(b, Session("B", 100, 300));
    Upload(c, Session("C", 500, 0));
    auto board = CallJson("GET", "/tournleaderboard/7/" + std::to_string(a.id));
    EXPECT_EQ(Names(board), (std::vector<std::string>{"B", "A", "C"}));
    // The rank follows the tournament figure too: A's 10 is behind B's 300.
    EXPECT_EQ(board["message"], "2");
    EXPECT_EQ(board["payload"][0]["multibalance"], "300");
}

TEST_P(Api, ANewWeekStartsAnEmptyBoard) {
    auto a = Register(), b = Register();
    Upload(a, Session("A", 500));
    Upload(b, Session("B", 900));
    // This exact second already belongs to the new week. Only the clock moves; the server keeps
    // running.
    now = kNextMonday;  // Monday 00:00 of the next week
    auto board = CallJson("GET", "/userleaderboard/7/" + std::to_string(a.id));
    EXPECT_TRUE(board["payload"].empty());
    // A was second on last week's board but has uploaded nothing since, so the rank is 0.
    EXPECT_EQ(board["message"], "0");
    EXPECT_EQ(board["timeleft"], "2025-01-13 00:00:00");
    // The very same values again: the upload itself brings a player onto the new week's board, not
    // a change of balance.
    Upload(a, Session("A", 500));
    board = CallJson("GET", "/userleaderboard/7/" + std::to_string(a.id));
    EXPECT_EQ(Names(board), (std::vector<std::string>{"A"}));
    EXPECT_EQ(board["message"], "1");
    // One second earlier is still Sunday of the old week. Both players are listed, so A's upload
    // in the new week did not take A off the earlier board.
    now = kNextMonday - 1;  // a clock set back shows last week's board again
    EXPECT_EQ(Names(CallJson("GET", "/userleaderboard/7/1")), (std::vector<std::string>{"B", "A"}));
}

TEST_P(Api, TheRankingSurvivesARestart) {
    auto a = Register(), b = Register();
    Upload(a, Session("A", 500));
    Upload(b, Session("B", 900));
    // Drops whatever ranking the server held in memory, so the rows and the rank below have to be
    // built again from the store.
    RestartServer();
    auto board = CallJson("GET", "/userleaderboard/7/" + std::to_string(a.id));
    EXPECT_EQ(Names(board), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(board["message"], "2");
}

TEST_P(Api, SocialBoardsRankTheListedIds) {
    auto a = Register(), b = Register(), c = Register();
    // The social boards look players up by their linked social id, so each account must be linked
    // before it can be listed.
    LinkSocial(a, "111");
    LinkSocial(b, "222");
    LinkSocial(c, "333");
    Upload(a, Session("A", 100, 50));
    Upload(b, Session("B", 900, 5));
    Upload(c, Session("C", 5000, 5000));
    // The unknown id is passed over without an error. C has the highest balance but is not in the
    // list, so it must not appear.
    auto board = CallJson("POST", "/socialleaderboard", R"({"appid":"7","list":["222","111","nobody"]})");
    EXPECT_TRUE(board["success"].get<bool>());
    EXPECT_EQ(Names(board), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(board["payload"][0]["userid"], "222");
    // The same two players in the other order: by tournament winnings A's 50 beats B's 5. The
    // order of the ids in the request, B first, has no influence.
    board = CallJson("POST", "/tsocialleaderboard", R"({"appid":"7","list":["222","111"]})");
    EXPECT_EQ(Names(board), (std::vector<std::string>{"A", "B"}));
}

TEST_P(Api, AGiftIsListedForItsReceiverAndConsumedOnce) {
    auto sender = Register(), receiver = Register(), stranger = Register();
    LinkSocial(sender, "111");
    LinkSocial(receiver, "222");
    LinkSocial(stranger, "333");
    social->Befriend("111", "222");
    // The sender is a friend of the stranger too, so the forged gift below cannot be refused
    // merely for want of a friendship.
    social->Befriend("111", "333");
    webapi::Gift g{"2500", "Ann", "111", "222", 0, "7"};
    EXPECT_EQ(SendGift(sender, g).status, 200);
    // Nobody sends in another player's name.
    webapi::Gift forged{"1000", "Eve", "111", "333", 0, "7"};
    EXPECT_EQ(SendGift(stranger, forged).status, 401);

    // Only the receiver may see the list. The stranger's key is a good one, just not that of the
    // account linked to 222.
    EXPECT_EQ(Call("GET", "/sendgift/7/222", "", stranger.key).status, 401);
    auto list = json::FromJson<webapi::ReceivedGiftsHeader>(Call("GET", "/sendgift/7/222", "", receiver.key).body);
    ASSERT_TRUE(list && list->success);
    ASSERT_EQ(list->payload.size(), 1u);
    const auto& gift = list->payload[0];
    EXPECT_EQ(gift.giftname, "2500");
    EXPECT_EQ(gift.from_username, "Ann");
    EXPECT_EQ(gift.giftfrom, "111");
    EXPECT_EQ(gift.giftto, "222");
    EXPECT_EQ(gift.appid, "7");

    std::string path = "/giftpatch/" + std::to_string(gift.giftid);
    // The order of these calls matters. The two refused attempts come first, so the receiver's
    // success after them shows that they did not use the gift up. The second collection then has
    // to fail, or a gift would pay out twice.
    EXPECT_EQ(Call("PATCH", path, "").status, 401);
    EXPECT_EQ(Call("PATCH", path, "", stranger.key).status, 400) << "addressed to another player";
    EXPECT_EQ(Call("PATCH", path, "", receiver.key).status, 200);
    EXPECT_EQ(Call("PATCH", path, "", receiver.key).status, 400) << "collected already";
    list = json::FromJson<webapi::ReceivedGiftsHeader>(Call("GET", "/sendgift/7/222", "", receiver.key).body);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->payload.empty());
    // A gift that does not exist is 404, while one that is collected or meant for someone else is
    // 400.
    EXPECT_EQ(Call("PATCH", "/giftpatch/424242", "", receiver.key).status, 404);
}

TEST_P(Api, FeedbackHistoryHoldsThePlayersMessagesAndTheOperatorsAnswers) {
    auto p = Register(), other = Register();
    webapi::FeedbackPayload f{"7", std::to_string(p.id), "Ann", "The dice feel slow today", "", "Android", "1"};
    EXPECT_EQ(Call("POST", "/feedback", json::ToJson(f), p.key).status, 200);
    // The same body under another player's key: the userid in the message must match the key's
    // account.
    EXPECT_EQ(Call("POST", "/feedback", json::ToJson(f), other.key).status, 401) << "in another player's name";
    auto answer = Json{{"userid", std::to_string(p.id)}, {"message", "Thanks, we are on it"}}.dump();
    EXPECT_EQ(Call("POST", "/operator/reply", answer, "wrong-key").status, 401);
    EXPECT_EQ(Call("POST", "/operator/reply", answer, operatorKey).status, 200);
    // The second way an answer gets in, straight into the store without an HTTP request. Both ways
    // must end up in the same history.
    ASSERT_TRUE(server::StoreOperatorAnswer(server().store(), p.id, "Fixed now", now));
    f.message = "Thank you!";
    EXPECT_EQ(Call("POST", "/feedback", json::ToJson(f), p.key).status, 200);

    std::string path = "/feedbackhistory/7/" + std::to_string(p.id);
    EXPECT_EQ(Call("GET", path, "", other.key).status, 401);
    EXPECT_EQ(Call("GET", path).status, 401);
    auto history = json::FromJson<webapi::FeedbackHeader>(Call("GET", path, "", p.key).body);
    ASSERT_TRUE(history && history->success);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& m : history->payload) got.emplace_back(m.messagetype, m.message);
    // The clock does not move during the test, so all four messages carry the same time and must
    // still come out in the order they were stored. Type 1 marks the player's messages and type 2
    // the operator's.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"1", "The dice feel slow today"},
                                                                     {"2", "Thanks, we are on it"},
                                                                     {"2", "Fixed now"},
                                                                     {"1", "Thank you!"}}));
}

TEST_P(Api, SocialSignInNeedsATokenOfThatAccount) {
    auto owner = Register(), intruder = Register();
    Upload(owner, Session("Owner", 777));
    social->Issue("owner-token", "9001");
    social->Issue("intruder-token", "9002");

    // Unknown id, checked token: linked to the caller's account, and "not found" for the client.
    auto first = json::FromJson<webapi::UserRegistrationHeader>(
        Call("GET", "/userfblogin/7/9001", "", owner.key, {{"X-Social-Token", "owner-token"}}).body);
    ASSERT_TRUE(first);
    // The link was made although success is false: the client takes this reply as "no account
    // known yet" and goes on with the one it has.
    EXPECT_FALSE(first->success);
    EXPECT_EQ(server().store().FindByIdentity(store::Identity::Social, "9001")->id, owner.id);

    // Knowing the id is not enough.
    std::string before = Snapshot();
    // No token, a valid token of another social account, and one that was not issued. The
    // intruder's own account key is valid each time, so only the token can be the reason for the
    // refusal.
    for (const auto& token : {"", "intruder-token", "made-up"}) {
        auto r = Call("GET", "/userfblogin/7/9001", "", intruder.key, {{"X-Social-Token", token}});
        EXPECT_EQ(r.status, 401) << token;
        // Even the text of the refusal must not contain a key field.
        EXPECT_EQ(r.body.find("apikey"), std::string::npos);
    }
    EXPECT_EQ(Snapshot(), before);

    // Known id, checked token: the account, with a fresh key that works.
    auto known = json::FromJson<webapi::UserRegistrationHeader>(
        Call("GET", "/userfblogin/7/9001", "", "", {{"X-Social-Token", "owner-token"}}).body);
    ASSERT_TRUE(known && known->success);
    EXPECT_EQ(known->payload.id, owner.id);
    EXPECT_EQ(known->payload.username, "Owner");
    EXPECT_EQ(known->payload.userid, "9001");
    // Uses the key just handed out. Upload() expects 200, and the balance read from the store
    // shows that it reached the owner's account.
    Upload(Player{owner.id, known->payload.apikey}, Session("Owner", 800));
    EXPECT_EQ(server().store().GetAccount(owner.id)->balance, 800);

    // A sign-in without an account of the caller links nothing.
    social->Issue("lonely-token", "9003");
    auto lonely = json::FromJson<webapi::UserRegistrationHeader>(
        Call("GET", "/userfblogin/7/9003", "", "", {{"X-Social-Token", "lonely-token"}}).body);
    ASSERT_TRUE(lonely);
    EXPECT_FALSE(lonely->success);
    // Without an account key there is nothing to link to, and the sign-in must not create an
    // account by itself.
    EXPECT_FALSE(server().store().FindByIdentity(store::Identity::Social, "9003"));

    // E-mail sign-in follows the same rule.
    social->Issue("mail-token", "ann@example.org");
    EXPECT_EQ(Call("GET", "/useremaillogin/7/ann%40example.org", "", owner.key, {{"X-Social-Token", "bad"}}).status,
              401);
    // This sends the owner's first key, after the social sign-in has issued another one. It still
    // counts, as the next sign-in finds the owner: a new key does not end the older ones.
    EXPECT_EQ(
        Call("GET", "/useremaillogin/7/ann%40example.org", "", owner.key, {{"X-Social-Token", "mail-token"}}).status,
        200);
    // The account is found through the link just made. The owner's uploaded session carries a
    // different address, so the profile cannot be what matched.
    auto mail = json::FromJson<webapi::UserRegistrationHeader>(
        Call("GET", "/useremaillogin/7/ann%40example.org", "", "", {{"X-Social-Token", "mail-token"}}).body);
    ASSERT_TRUE(mail && mail->success);
    EXPECT_EQ(mail->payload.id, owner.id);
}

// ---- bad input: a clear error, and nothing changes ----

TEST_P(Api, BadInputGetsAClearErrorAndChangesNothing) {
    auto p = Register(), other = Register();
    LinkSocial(p, "111");
    LinkSocial(other, "222");
    Upload(p, Session("Ann", 5000));
    social->Befriend("111", "222");
    webapi::Gift toP{"500", "Bob", "222", "111", 0, "7"};
    // The waiting gift gives the snapshot something to lose: a bad request that collected or
    // removed it would show.
    ASSERT_EQ(SendGift(other, toP).status, 200);

    // A valid session whose balance of 1 differs from the stored 5000, so a case accepted by
    // mistake changes the snapshot.
    auto session = Json(Session("Ann", 1));
    // Changes one field of an otherwise valid session, so that field alone can be the reason for
    // the refusal. The copy keeps the cases independent of each other.
    auto withValue = [&](const char* key, Json value) {
        auto s = session;
        s[key] = std::move(value);
        return s.dump();
    };
    // Leaves one key out, to show that a missing field is refused and not filled with a default.
    auto without = [&](const char* key) {
        auto s = session;
        s.erase(key);
        return s.dump();
    };
    // 70 * 1024 = 71680 bytes in one field, above the fixture's body limit of 65536. The size must
    // be what is refused, hence 413 and not 400.
    std::string huge = withValue("userstats", std::string(70 * 1024, 'x'));
    // The {id} is filled in by ExpectRefused() with the real player's id. The case for another
    // player swaps it for {other}, which is filled in the same way.
    webapi::FeedbackPayload fb{"7", "{id}", "Ann", "hello there!", "", "Android", "1"};
    auto asOperator = fb;
    asOperator.messagetype = "2";
    // Numbers are tried just outside their types: 99999999999999999999 does not fit 64 bits, and
    // 4294967296 is 2 to the 32nd, one more than 32 bits hold. That userid case edits the dumped
    // text and works only while the session holds userid 0. Broken input is 400, someone else's
    // account or no key 401, an unknown path or game 404, a known path with the wrong method 405.
    const std::vector<BadCase> cases = {
        {"malformed json", "PATCH", "/usersession/{id}", R"({"username":"Ann",)", true, 400},
        {"not an object", "PATCH", "/usersession/{id}", "[1,2,3]", true, 400},
        {"balance as a number", "PATCH", "/usersession/{id}", withValue("balance", 5), true, 400},
        {"userid as text", "PATCH", "/usersession/{id}", withValue("userid", "12"), true, 400},
        {"userid beyond 64 bits", "PATCH", "/usersession/{id}",
         Replace(session.dump(), "\"userid\":0", "\"userid\":99999999999999999999"), true, 400},
        {"balance not digits", "PATCH", "/usersession/{id}", withValue("balance", "12abc"), true, 400},
        {"negative balance", "PATCH", "/usersession/{id}", withValue("balance", "-5"), true, 400},
        {"missing key", "PATCH", "/usersession/{id}", without("_previoustask4complete"), true, 400},
        {"other appid", "PATCH", "/usersession/{id}", withValue("appid", "8"), true, 400},
        {"oversized body", "PATCH", "/usersession/{id}", huge, true, 413},
        {"id with letters", "PATCH", "/usersession/12ab", session.dump(), true, 400},
        {"empty id", "PATCH", "/usersession/", session.dump(), true, 400},
        {"another account", "PATCH", "/usersession/{other}", session.dump(), true, 401},
        {"no key", "PATCH", "/usersession/{id}", session.dump(), false, 401},
        {"registration with a number", "POST", "/usercreate", R"({"username":5,"appid":"7"})", false, 400},
        {"registration without appid", "POST", "/usercreate", R"({"username":"Guest"})", false, 400},
        {"feedback as a list", "POST", "/feedback", "[]", true, 400},
        {"feedback as the operator", "POST", "/feedback", json::ToJson(asOperator), true, 400},
        {"feedback for another", "POST", "/feedback", Replace(json::ToJson(fb), "{id}", "{other}"), true, 401},
        {"gift amount not digits", "POST", "/creategift",
         json::ToJson(webapi::Gift{"lots", "Ann", "111", "222", 0, "7"}), true, 400},
        {"gift type as text", "POST", "/creategift",
         R"({"giftname":"5","from_username":"A","giftfrom":"111","giftto":"222","gifttype":"0","appid":"7"})", true,
         400},
        {"gift type beyond 32 bits", "POST", "/creategift",
         R"({"giftname":"5","from_username":"A","giftfrom":"111","giftto":"222","gifttype":4294967296,"appid":"7"})",
         true, 400},
        {"gift id with letters", "PATCH", "/giftpatch/1x", "", true, 400},
        {"board id with letters", "GET", "/userleaderboard/7/abc", "", false, 400},
        {"board of another game", "GET", "/userleaderboard/8/{id}", "", false, 404},
        {"social id with a slash", "GET", "/userfblogin/7/1%2F2", "", true, 400},
        {"broken escape", "GET", "/sendgift/7/%zz", "", true, 400},
        {"social list of numbers", "POST", "/socialleaderboard", R"({"appid":"7","list":[1,2]})", false, 400},
        {"social list missing", "POST", "/socialleaderboard", R"({"appid":"7"})", false, 400},
        {"history of another", "GET", "/feedbackhistory/7/{other}", "", true, 401},
        {"unknown path", "GET", "/nothing/here", "", false, 404},
        {"wrong method", "GET", "/usersession/{id}", "", true, 405},
        {"game ticket without a key", "GET", "/gameticket/7/{id}", "", false, 401},
        {"game ticket of another", "GET", "/gameticket/7/{other}", "", true, 401},
        {"game ticket of no id", "GET", "/gameticket/7/1x", "", true, 400},
        {"game ticket posted", "POST", "/gameticket/7/{id}", "", true, 405},
    };
    ExpectRefused(cases, p, other);
}

// The ticket the game server asks for: for the key holder's own account only, signed with the
// service key, and good for the configured lifetime on the server's clock.
TEST_P(Api, AGameTicketProvesTheAccountToTheGameServerForAShortWhile) {
    const Player p = Register();
    const Player other = Register();
    // Asked for with the player's own key; the refusal table covers the same request without a key
    // and for another player.
    auto reply = CallJson("GET", "/gameticket/7/" + std::to_string(p.id), "", p.key);
    ASSERT_TRUE(reply.value("success", false)) << reply.dump();
    const std::string t = reply["payload"]["ticket"];
    const std::string id = std::to_string(p.id);
    EXPECT_EQ(ticket::Check(serviceKey, t, id, now), ticket::Verdict::Valid);
    // The lifetime is 300 seconds and its end is exclusive: at 299 the ticket is still good, at
    // 300 it has expired.
    EXPECT_EQ(ticket::Check(serviceKey, t, id, now + 299), ticket::Verdict::Valid);
    EXPECT_EQ(ticket::Check(serviceKey, t, id, now + 300), ticket::Verdict::Expired);
    // The signature is right here and only the id differs, so the verdict names the account. With
    // another key the same ticket counts as forged.
    EXPECT_EQ(ticket::Check(serviceKey, t, std::to_string(other.id), now), ticket::Verdict::OtherAccount);
    EXPECT_EQ(ticket::Check("a-key-the-game-server-does-not-share", t, id, now), ticket::Verdict::Forged);
    EXPECT_EQ(t.find(p.key), std::string::npos) << "the account key never travels in a ticket";
}

TEST_P(Api, WithoutAServiceKeyNoGameTicketIsIssued) {
    serviceKey = "";
    // The service key is handed over when a server starts, so the change needs a restart.
    RestartServer();
    const Player p = Register();
    auto r = Call("GET", "/gameticket/7/" + std::to_string(p.id), "", p.key);
    // The player's key is valid and the account is the player's own, so the refusal is about the
    // server's setup and not the caller: 503 and not 401.
    EXPECT_EQ(r.status, 503) << r.body;
    EXPECT_EQ(r.body.find("\"ticket\""), std::string::npos);
}

// Runs each test above once per backend. A parameterized suite without this line would have no
// tests to run.
INSTANTIATE_TEST_SUITE_P(Backends, Api, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

}  // namespace
}  // namespace sicbo::testing

// The game's web API client, driven through the engine's main-thread loop against the real
// server: every operation the screens rely on, and the failure rules (state unchanged).
#include <gtest/gtest.h>

#include "client_fixture.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "pump.h"
#include "server/api/account_keys.h"
#include "server/api/api_service.h"
#include "server/api/http_fetch.h"
#include "server/api/http_server.h"
#include "webapi/session_form.h"

namespace sicbo::testing {
namespace {

using webapi::DashboardHeader;

// Keeps the payload's order, so comparing the result checks the ranking as well as who is on the
// board.
std::vector<std::string> Names(const DashboardHeader& h) {
    std::vector<std::string> out;
    for (const auto& r : h.payload) out.push_back(r.username);
    return out;
}

TEST_F(ClientTest, FirstStartRegistersAGuestNamedAfterItsId) {
    engine::LogCapture log;
    ASSERT_TRUE(LocalPlayer::serverID.empty());
    Run(api->RigsterUser());
    ASSERT_FALSE(LocalPlayer::serverID.empty());
    int64_t id = std::stoll(LocalPlayer::serverID);
    EXPECT_EQ(LocalPlayer::name, "Guest" + LocalPlayer::serverID);
    std::string key = CoreWebAPI::AccountKey();
    ASSERT_FALSE(key.empty());
    // The store is asked with the key's hash, which ties the key kept on the device to this very
    // account.
    EXPECT_TRUE(server().store().KeyMatches(id, server::KeyHash(key)));
    // The id and the key are on disk at once.
    engine::PlayerPrefs::Reload();
    // Reload has just dropped the values held in memory, so these two checks read what
    // registration really wrote to the file.
    EXPECT_EQ(engine::PlayerPrefs::GetString("_serverID"), LocalPlayer::serverID);
    EXPECT_EQ(engine::PlayerPrefs::GetString(CoreWebAPI::kAccountKeyPref), key);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(key), std::string::npos) << "key logged: " << line;

    // Two registrations started together make one account.
    NewDevice();
    // Both routines are started before any frame is pumped, so they overlap instead of the second
    // finding an id already in place.
    auto first = api->StartCoroutine(api->RigsterUser());
    auto second = api->StartCoroutine(api->RigsterUser());
    ASSERT_TRUE(Pump(*harness, [&] { return !first.running() && !second.running(); }));
    // One account comes from the registration at the top of the test and one from the pair. A
    // third entry would mean that each of the two routines had made its own.
    EXPECT_EQ(server().store().BoardEntries().size(), 2u);
}

TEST_F(ClientTest, TheSessionFormHasTheProtocolsTextForms) {
    LocalPlayer::name = "Ann";
    LocalPlayer::emailid = "";
    LocalPlayer::bettoserver = 1200;
    LocalPlayer::betfromserver = 800;
    LocalPlayer::balance = 250000;
    LocalPlayer::gameplayedoffline = 4;
    LocalPlayer::gameplayedonline = 2;
    LocalPlayer::level = 12;
    LocalPlayer::levelProgres = 33.3f;
    LocalPlayer::logincount = 9;
    LocalPlayer::facebookID = "";
    LocalPlayer::avatarindex = -1;
    LocalPlayer::tournmentwin = 900;
    LocalPlayer::rewardprevious = "{}";
    LocalPlayer::rewardsatus = "";
    LocalPlayer::rewarddata = "";
    LocalPlayer::playerstats = R"({"TRoundNo":3})";
    LocalPlayer::dailybettask1 = 5000;
    LocalPlayer::dailywintask1 = 0;
    LocalPlayer::dailyroundtask2 = true;
    LocalPlayer::dailybetspottask3 = false;
    LocalPlayer::dailybetunlocktask4 = false;
    LocalPlayer::task1completed = true;
    LocalPlayer::task2completed = LocalPlayer::task3completed = LocalPlayer::task4completed = false;
    LocalPlayer::collectedtask1 = LocalPlayer::collectedtask2 = LocalPlayer::collectedtask3 = false;
    LocalPlayer::collectedtask4 = true;
    LocalPlayer::language = 2;
    LocalPlayer::activetask1 = 1, LocalPlayer::activetask2 = 2, LocalPlayer::activetask3 = 3,
    LocalPlayer::activetask4 = 9;
    LocalPlayer::previoustask4number = 9;
    LocalPlayer::dailytaskreward1 = 100, LocalPlayer::dailytaskreward2 = 200;
    LocalPlayer::dailytaskreward3 = 300, LocalPlayer::dailytaskreward4 = 400;
    LocalPlayer::previoustask4complete = false;
    LocalPlayer::dailytasklevel = 11;
    // The whole text is compared, so field order counts as well as values. Numbers travel as
    // strings and booleans as "True" or "False"; userid alone is a bare number, 0 while facebookID
    // is empty. The names do not always match: bettoserver 1200 goes out as wincount,
    // betfromserver 800 as losecount and tournmentwin 900 as multibalance. The player's stats are
    // JSON held inside a string, hence the escaped quotes.
    EXPECT_EQ(json::ToJson(webapi::SessionFromProfile()),
              R"({"username":"Ann","email":"","wincount":"1200","losecount":"800","balance":"250000","appid":"7",)"
              R"("platform":"ANDROID","gameplayedOffline":"4","gameplayedonline":"2","gameplayedpractice":"",)"
              R"("level":"12","deviceid":"","levelprogress":"33.3","login_count":"9","userid":0,"avatar_id":"-1",)"
              R"("multibalance":"900","_rewardprevious":"{}","_rewardsatus":"","_rewarddata":"",)"
              R"("userstats":"{\"TRoundNo\":3}","_dailybettask1":"5000","_dailywintask1":"0",)"
              R"("_dailyroundtask2":"True","_dailybetspottask3":"False","_dailybetunlocktask4":"False",)"
              R"("_task1completed":"True","_task2completed":"False","_task3completed":"False",)"
              R"("_task4completed":"False","_collectedtask1":"False","_collectedtask2":"False",)"
              R"("_collectedtask3":"False","_collectedtask4":"True","_language":"2","_activetask1":"1",)"
              R"("_activetask2":"2","_activetask3":"3","_activetask4":"9","_previoustask4number":"9",)"
              R"("_dailytaskreward1":"100","_dailytaskreward2":"200","_dailytaskreward3":"300",)"
              R"("_dailytaskreward4":"400","_previoustask4complete":"False","_dailytasklevel":"11"})");
    // Fourteen digits do not fit in 32 bits, so this fails if the id is narrowed anywhere on its
    // way from text to number.
    LocalPlayer::facebookID = "10223344556677";
    EXPECT_EQ(webapi::SessionFromProfile().userid, 10223344556677);
}

TEST_F(ClientTest, ASessionUploadReadsBackThroughOtherplayer) {
    // Before registration nothing is sent.
    Run(api->UpdateUserSession());
    // The profile has no server id yet, so the upload must end without creating an account and
    // without calling SaveRewardData.
    EXPECT_TRUE(server().store().BoardEntries().empty());
    EXPECT_TRUE(calls.empty());

    LocalPlayer::balance = 100000;
    Run(api->RigsterUser());
    // The new account holds the player's chips at once (a shared table's seat starts from it).
    ASSERT_TRUE(Pump(*harness, [&] {
        // Run returns when the registration routine ends, but the upload it started may still be
        // under way, so the store is polled until the 100000 chips show up.
        auto a = server().store().GetAccount(std::stoll(LocalPlayer::serverID));
        return a && a->balance == 100000;
    })) << "the registration did not upload the player's chips";
    EXPECT_EQ(calls, (std::vector<std::string>{"SaveRewardData"}));
    // Emptied so that the next check sees only what Update_Player_Info asks for, not the call left
    // by the registration's upload.
    calls.clear();
    LocalPlayer::balance = 250000;
    LocalPlayer::level = 12;
    LocalPlayer::tournmentwin = 900;
    LocalPlayer::avatarindex = 3;
    LocalPlayer::playerstats = R"({"TRoundNo":3})";
    LocalPlayer::task2completed = true;
    Run(api->Update_Player_Info());
    EXPECT_EQ(calls, (std::vector<std::string>{"SaveRewardData"}));
    auto stored = server().store().GetAccount(std::stoll(LocalPlayer::serverID));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->balance, 250000);
    // The store keeps the uploaded form as JSON text, so it is parsed to look at fields that have
    // no column of their own in this check. Booleans come back as the text "True", while userid
    // stays a number.
    auto profile = json::Parse(stored->profile);
    ASSERT_TRUE(profile);
    EXPECT_EQ((*profile)["_task2completed"], "True");
    EXPECT_EQ((*profile)["userid"], 0);

    bool arrived = false;
    Run(api->OtherUserData(LocalPlayer::serverID, [&] { arrived = true; }));
    ASSERT_TRUE(arrived);
    // The client leaves the reply in GameVar as plain JSON and signals through the callback; the
    // typed header is built here only to read it.
    auto header = GameVar::PlayerData.get<webapi::OtherPlayerHeader>();
    EXPECT_TRUE(header.success);
    EXPECT_EQ(header.message, "1");
    EXPECT_EQ(header.payload.balance, "250000");
    EXPECT_EQ(header.payload.level, "12");
    EXPECT_EQ(header.payload.multibalance, "900");
    EXPECT_EQ(header.payload.avatar_id, "3");
    EXPECT_EQ(header.payload.userstats, R"({"TRoundNo":3})");
    // The server clock stands at Wednesday 8 January 2025, 12:00 UTC, so the week start it reports
    // is Monday the 6th at midnight.
    EXPECT_EQ(header.timeleft, "2025-01-06 00:00:00");

    // An unknown player: nothing arrives and the last record stays.
    arrived = false;
    Run(api->OtherUserData("999999", [&] { arrived = true; }));
    EXPECT_FALSE(arrived);
    // PlayerData still holds the first reply, so a screen that reads it without waiting for the
    // callback would show the previous player.
    EXPECT_EQ(GameVar::PlayerData["payload"]["balance"], "250000");
}

TEST_F(ClientTest, GlobalBoardsCarryRanksAndTheWeekStart) {
    Run(api->RigsterUser());
    LocalPlayer::name = "Me";
    LocalPlayer::balance = 500;
    LocalPlayer::tournmentwin = 10;
    Run(api->UpdateUserSession());
    // The figures are chosen so that the two boards come out in opposite orders: balances 900,
    // 500, 100 put Rich first, while multibalances 0, 10, 50 put Poor first.
    OtherPlayer("Rich", 900, 0);
    OtherPlayer("Poor", 100, 50);

    std::vector<DashboardHeader> got;
    Run(api->UpdateDashboard([&](const DashboardHeader& h) { got.push_back(h); }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].success);
    EXPECT_EQ(Names(got[0]), (std::vector<std::string>{"Rich", "Me", "Poor"}));
    // The message carries the asking player's rank. Me is second among three on either board, so
    // it reads "2" both times.
    EXPECT_EQ(got[0].message, "2");
    EXPECT_EQ(got[0].timeleft, "2025-01-06 00:00:00");

    Run(api->TournmentLeaderboard([&](const DashboardHeader& h) { got.push_back(h); }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Names(got[1]), (std::vector<std::string>{"Poor", "Me", "Rich"}));
    EXPECT_EQ(got[1].message, "2");
    EXPECT_EQ(got[1].payload[0].multibalance, "50");
}

TEST_F(ClientTest, FriendsBoardsReachTheRankingsPanel) {
    // Ann leads on balance, 700 to 300, and Bob on multibalance, 9 to 1, so each board must use
    // its own figure. The friend ids are sent with Bob's first, which shows that the order comes
    // from the server and not from the request.
    auto a = OtherPlayer("Ann", 700, 1);
    auto b = OtherPlayer("Bob", 300, 9);
    server().store().LinkIdentity(a.id, store::Identity::Social, "111");
    server().store().LinkIdentity(b.id, store::Identity::Social, "222");
    Run(api->GetFaceBookLeaderboard(R"(["222","111"])"));
    Run(api->GetTournmentSocialLeaderboard(R"(["222","111"])"));
    ASSERT_EQ(socialBoards.size(), 2u);
    EXPECT_EQ(Names(socialBoards[0]), (std::vector<std::string>{"Ann", "Bob"}));
    // On a friends board the userid is the linked social id, not the account's own number.
    EXPECT_EQ(socialBoards[0].payload[0].userid, "111");
    EXPECT_EQ(socialBoards[1].message, "tournament");
    EXPECT_EQ(Names(socialBoards[1]), (std::vector<std::string>{"Bob", "Ann"}));
    // A friend list that is not a list of ids is not sent.
    Run(api->GetFaceBookLeaderboard(R"(["1"],"appid":"8")"));
    // Bare numbers are turned away like the text above, which closes the list early and adds a
    // field after it. The count staying at 2 shows that neither call reached the panel.
    Run(api->GetFaceBookLeaderboard("[1,2]"));
    EXPECT_EQ(socialBoards.size(), 2u);
}

TEST_F(ClientTest, AGiftIsSentListedAndConsumedOnce) {
    Run(api->RigsterUser());
    int64_t me = std::stoll(LocalPlayer::serverID);
    server().store().LinkIdentity(me, store::Identity::Social, "111");
    LocalPlayer::facebookID = "111";
    auto friendPlayer = OtherPlayer("Bob", 1000);
    server().store().LinkIdentity(friendPlayer.id, store::Identity::Social, "222");

    social->Issue("token-111", "111");
    social->Issue("token-222", "222");
    social->Befriend("111", "222");
    // The gift goes with the player's social token; without it the server refuses, stores
    // nothing, and says why.
    std::string refusal;
    std::function<void(const std::string&)> onRefused = [&](const std::string& m) { refusal = m; };
    // This gift and the one sent after the token is set are identical, so the token alone decides
    // between refusal and success.
    Run(api->SendFriendGift(webapi::Gift{"500", LocalPlayer::name, "111", "222", 0, "7"}, onRefused));
    EXPECT_EQ(refusal, "the social sign-in could not be verified");
    EXPECT_TRUE(server().store().OpenGiftsTo("222").empty());
    CoreWebAPI::SetSocialAccessToken("token-111");
    refusal.clear();
    Run(api->SendFriendGift(webapi::Gift{"500", LocalPlayer::name, "111", "222", 0, "7"}, onRefused));
    EXPECT_EQ(refusal, "");
    auto sent = server().store().OpenGiftsTo("222");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].giftname, "500");
    // The gift names its sender by social id "111", but the stored row also carries the account
    // number of the player whose key signed the request.
    EXPECT_EQ(sent[0].senderId, me);

    // Bob's gift is posted straight over HTTP with his own key and token, since the client under
    // test can act only for the local player.
    webapi::Gift toMe{"2500", "Bob", "222", "111", 0, "7"};
    ASSERT_EQ(server::Fetch("POST", Base() + "creategift", json::ToJson(toMe),
                            {{"Authorization", "Bearer " + friendPlayer.key}, {"X-Social-Token", "token-222"}})
                  .status,
              200);
    Run(api->GetReceivedGifts("111"));
    ASSERT_EQ(api->RecievGift.size(), 1u);
    EXPECT_EQ(api->RecievGift[0].giftname, "2500");
    EXPECT_EQ(api->RecievGift[0].from_username, "Bob");
    int32_t giftid = api->RecievGift[0].giftid;

    // A refused load (not this player's social id) keeps the list as it was.
    Run(api->GetReceivedGifts("222"));
    // Asking for "222" with this player's key is refused. The list must keep its one entry, as a
    // failed load is not the same as an empty one.
    ASSERT_EQ(api->RecievGift.size(), 1u);

    std::vector<bool> consumed;
    std::function<void(bool)> onConsumed = [&](bool ok) { consumed.push_back(ok); };
    Run(api->ConsumeGift(std::to_string(giftid), onConsumed));
    EXPECT_TRUE(server().store().GetGift(giftid)->consumed);
    Run(api->ConsumeGift(std::to_string(giftid), onConsumed));
    // The second attempt on the same gift reports false, so a caller that pays out only on true
    // cannot credit the 2500 chips twice.
    EXPECT_EQ(consumed, (std::vector<bool>{true, false})) << "handed over once";
    Run(api->GetReceivedGifts("111"));
    EXPECT_TRUE(api->RecievGift.empty());
}

TEST_F(ClientTest, FeedbackAndItsHistoryWithTheOperatorsAnswer) {
    Run(api->RigsterUser());
    int64_t me = std::stoll(LocalPlayer::serverID);
    Run(api->SubmitFeekback("The dice feel slow today"));
    auto stored = server().store().FeedbackOf(me);
    ASSERT_EQ(stored.size(), 1u);
    // The server keeps the sender's id and name beside the text. A message type of "1" marks the
    // player's own words and "2" the operator's answer, which is how the history below tells them
    // apart.
    EXPECT_EQ(stored[0].userid, LocalPlayer::serverID);
    EXPECT_EQ(stored[0].name, LocalPlayer::name);
    EXPECT_EQ(stored[0].language, "Android");
    EXPECT_EQ(stored[0].location, "");
    EXPECT_EQ(stored[0].messagetype, "1");
    // The answer is written directly into the server's store, so the client first learns of it
    // when it loads the history.
    ASSERT_TRUE(server::StoreOperatorAnswer(server().store(), me, "Thanks, we are on it", kServerNow));

    // Loading twice shows that entries do not pile up: without the clearing, the second pass would
    // find four instead of two.
    for (int opening = 0; opening < 2; ++opening) {
        Run(api->FeedbackAllMessage());
        ASSERT_EQ(api->chatlist.size(), 2u) << "the list is emptied before each load";
        EXPECT_EQ(api->chatlist[0].messagetype, "1");
        EXPECT_EQ(api->chatlist[0].message, "The dice feel slow today");
        EXPECT_EQ(api->chatlist[1].messagetype, "2");
        EXPECT_EQ(api->chatlist[1].message, "Thanks, we are on it");
    }
}

TEST_F(ClientTest, SocialSignInLinksANewIdAndRestoresAKnownOne) {
    // A player new to the server: linked, with the welcome chips once.
    Run(api->RigsterUser());
    const std::string firstId = LocalPlayer::serverID;
    LocalPlayer::balance = 10000;
    LocalPlayer::level = 9;
    // This differs from the account level of 9 on purpose, so that the restore below can show
    // which of the two values came back.
    LocalPlayer::dailytasklevel = 8;  // today's tasks were drawn at level 8
    LocalPlayer::facebookID = "9001";
    social->Issue("token-9001", "9001");
    CoreWebAPI::SetSocialAccessToken("token-9001");
    Run(api->CheckServerHasFBID());
    // The welcome adds 100000 to the 10000 the player had. The toast's "100K" is the same sum, and
    // its "|2" is the two seconds it stays up.
    EXPECT_EQ(LocalPlayer::balance, 110000);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Congratulation you have recieved 100K Chips|2"}));
    EXPECT_EQ(calls.back(), "SendPlayerInfo");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CloseGameConnection"), calls.end());
    EXPECT_EQ(server().store().FindByIdentity(store::Identity::Social, "9001")->id, std::stoll(firstId));
    // The upload it started carries the new balance.
    ASSERT_TRUE(Pump(*harness, [&] { return server().store().GetAccount(std::stoll(firstId))->balance == 110000; }));

    // The same social account on a new device: the server's profile replaces the device's.
    NewDevice();
    Run(api->RigsterUser());
    const std::string deviceId = LocalPlayer::serverID;
    const std::string deviceKey = CoreWebAPI::AccountKey();
    // The new device must first own a different guest account; otherwise finding firstId after the
    // sign-in would prove nothing.
    ASSERT_NE(deviceId, firstId);
    LocalPlayer::facebookID = "9001";
    calls.clear();
    // NewDevice left the social token in place, so this sign-in proves the same social account
    // again and takes the restore path instead of the welcome.
    Run(api->CheckServerHasFBID());
    EXPECT_EQ(LocalPlayer::serverID, firstId);
    EXPECT_EQ(LocalPlayer::balance, 110000);
    EXPECT_EQ(LocalPlayer::level, 9);
    EXPECT_EQ(LocalPlayer::dailytasklevel, 8);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"You have logged in with FaceBook"}));
    // The order is checked too: the restored profile is announced to the rewards and the scene
    // first, then the old game connection is closed and the player's details are sent again.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"ReloadRewardData", "UpdateSceneUI", "CloseGameConnection", "SendPlayerInfo"}));
    EXPECT_EQ(toasts.size(), 1u) << "no second welcome";
    // The restore swaps the device's key as well as its id. The guest's key belongs to the guest
    // account, so keeping it would make the following uploads to firstId fail.
    ASSERT_NE(CoreWebAPI::AccountKey(), deviceKey);
    // The new key works for the restored account.
    LocalPlayer::balance = 120000;
    Run(api->UpdateUserSession());
    EXPECT_EQ(server().store().GetAccount(std::stoll(firstId))->balance, 120000);

    // An account last uploaded without the draw's level: the tasks count from the account's level.
    {
        auto account = server().store().GetAccount(std::stoll(firstId));
        ASSERT_TRUE(account);
        auto profile = json::Parse(account->profile);
        ASSERT_TRUE(profile && profile->contains("_dailytasklevel"));
        // Removing the field from the stored profile imitates an older upload. The account itself
        // stays at level 9, so the restore has to give 9 here, where it gave 8 while the field was
        // present.
        profile->erase("_dailytasklevel");
        ASSERT_TRUE(server().store().PutSession(
            account->id, {account->username, account->balance, account->multibalance, profile->dump(), kServerNow}));
        NewDevice();
        Run(api->RigsterUser());
        LocalPlayer::facebookID = "9001";
        Run(api->CheckServerHasFBID());
        EXPECT_EQ(LocalPlayer::serverID, firstId);
        EXPECT_EQ(LocalPlayer::dailytasklevel, 9);
        ASSERT_EQ(dialogs.size(), 2u);
        // Dropping this entry leaves one dialog, so the size check at the end of the test still
        // means that no further restore took place.
        dialogs.pop_back();  // the second restore's, as the first
    }

    // Knowing the id without the token gets nothing.
    NewDevice();
    Run(api->RigsterUser());
    const int64_t balance = LocalPlayer::balance;
    const std::string own = LocalPlayer::serverID;
    LocalPlayer::facebookID = "9001";
    CoreWebAPI::SetSocialAccessToken("stolen-guess");
    Run(api->CheckServerHasFBID());
    EXPECT_EQ(LocalPlayer::serverID, own);
    EXPECT_EQ(LocalPlayer::balance, balance);
    EXPECT_EQ(toasts.size(), 1u);
    EXPECT_EQ(dialogs.size(), 1u);
}

// ---- failure rules: network errors, success false and unreadable replies change nothing ----

struct CannedReply {
    int status;
    std::string body;
};

// Adds a second HTTP server that gives one fixed reply to every request and keeps a record of what
// it was asked. The real server from the base fixture still runs beside it; a test reaches the
// canned one by making a client with base_.
class FailingServerTest : public ClientTest {
protected:
    // Calling this again replaces the earlier server. The reply is captured by value because the
    // handler goes on using it long after this call has returned, and base_ is built after Start,
    // when the port is known.
    void StartCanned(CannedReply reply) {
        canned_ = std::make_unique<server::HttpServer>(server::HttpServerOptions{},
                                                       [this, reply](const server::HttpRequest& r) {
                                                           std::lock_guard lock(mu_);
                                                           seen_.push_back(r);
                                                           return server::HttpResponse{reply.status, reply.body};
                                                       });
        std::string error;
        ASSERT_TRUE(canned_->Start(&error)) << error;
        base_ = "http://127.0.0.1:" + std::to_string(canned_->port()) + "/";
    }
    std::vector<server::HttpRequest> Seen() {
        // The handler adds to seen_ on the server's threads, so the list is copied under the lock
        // and the caller can walk its copy while requests keep coming in.
        std::lock_guard lock(mu_);
        return seen_;
    }
    std::string base_;

private:
    std::mutex mu_;
    std::vector<server::HttpRequest> seen_;
    // Last, so it goes first: its threads still record requests until it has stopped.
    std::unique_ptr<server::HttpServer> canned_;
};

TEST_F(FailingServerTest, NothingChangesWhenTheServerFailsOrRefuses) {
    // A port nobody listens on stands for the network error.
    auto closed = std::make_unique<server::HttpServer>(
        server::HttpServerOptions{}, [](const server::HttpRequest&) { return server::HttpResponse{}; });
    std::string error;
    ASSERT_TRUE(closed->Start(&error));
    // Starting a server gets a free port from the system; once it is stopped, connecting to that
    // port fails at once instead of waiting for a timeout.
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(closed->port()) + "/";
    closed.reset();

    struct Case {
        const char* name;
        std::optional<CannedReply> reply;  // nullopt: network error
    };
    const Case cases[] = {
        {"network error", std::nullopt},
        {"success false", CannedReply{200, R"({"message":"no","payload":[],"success":false})"}},
        {"refused", CannedReply{401, R"({"message":"missing or wrong account key","success":false})"}},
        {"server failing", CannedReply{503, R"({"message":"storage unavailable","success":false})"}},
        {"unreadable", CannedReply{200, "<html>gateway</html>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string base = unreachable;
        if (c.reply) {
            StartCanned(*c.reply);
            base = base_;
        }
        api = MakeClient(base);
        // An empty id makes the client try to register. In each case it must still be empty
        // afterwards, and the guest name must not have changed.
        LocalPlayer::serverID = "";
        LocalPlayer::name = "Guest1111";
        Run(api->RigsterUser());
        EXPECT_EQ(LocalPlayer::serverID, "");
        EXPECT_EQ(LocalPlayer::name, "Guest1111");

        // No registration succeeded, so an id is put in by hand to let the calls that need an
        // account go out.
        LocalPlayer::serverID = "42";
        int boards = 0;
        Run(api->UpdateDashboard([&](const DashboardHeader&) { ++boards; }));
        // The screen decides on a readable reply whatever its success; nothing else reaches it.
        bool readable = c.reply && c.reply->body[0] == '{';
        // The 401 and 503 bodies start with a brace and count as readable, so the callback runs
        // once for them as it does for the plain "success false". The HTML page and the network
        // error give 0.
        EXPECT_EQ(boards, readable ? 1 : 0);

        socialBoards.clear();
        Run(api->GetFaceBookLeaderboard(R"(["1"])"));
        EXPECT_TRUE(socialBoards.empty());

        // The list is filled beforehand, because a failed load that wrongly cleared it could not
        // be noticed on an empty one.
        api->RecievGift = {webapi::GiftsPayload{"7", "Bob", "222", 5, "100", "111", 0}};
        Run(api->GetReceivedGifts("111"));
        ASSERT_EQ(api->RecievGift.size(), 1u);
        EXPECT_EQ(api->RecievGift[0].giftid, 5);

        api->chatlist = {webapi::FeedbackPayload{}};
        Run(api->FeedbackAllMessage());
        // Unlike the gift list, the chat is emptied before the request goes out, so a failed load
        // leaves nothing rather than the old messages.
        EXPECT_TRUE(api->chatlist.empty());

        GameVar::PlayerData = json::Json{{"kept", true}};
        bool arrived = false;
        Run(api->OtherUserData("7", [&] { arrived = true; }));
        EXPECT_FALSE(arrived);
        EXPECT_EQ(GameVar::PlayerData, (json::Json{{"kept", true}}));

        // Only a readable "not found" from a working server counts as a new social account.
        LocalPlayer::balance = 5000;
        LocalPlayer::facebookID = "9001";
        Run(api->CheckServerHasFBID());
        bool welcome = c.reply && c.reply->status == 200 && readable;
        // Just one case qualifies: "success false" with status 200 means the id is unknown, so
        // 5000 becomes 105000. The 401 and 503 replies say false as well, but paying on them would
        // hand out chips whenever the server was in trouble.
        EXPECT_EQ(LocalPlayer::balance, welcome ? 105000 : 5000);
    }
}

TEST_F(FailingServerTest, IdsArePercentEncodedAndOnlyPrivateRequestsCarryTheKey) {
    StartCanned(CannedReply{200, R"({"success":false})"});
    api = MakeClient(base_);
    // Nothing registers in this test, so the key is written straight into the preferences, where
    // the client looks it up.
    engine::PlayerPrefs::SetString(CoreWebAPI::kAccountKeyPref, "secret-key");
    LocalPlayer::serverID = "42";
    // The slash and the space are there to need encoding. Sent raw, the slash would split the id
    // into two path segments; encoded, the id arrives as a%2Fb%20c.
    LocalPlayer::facebookID = "a/b c";
    LocalPlayer::emailid = "ann@example.org";
    CoreWebAPI::SetSocialAccessToken("social-token");
    Run(api->GetReceivedGifts(LocalPlayer::facebookID));
    Run(api->CheckServerHasFBID());
    Run(api->CheckServerHasAppleId());
    Run(api->UpdateUserSession());
    Run(api->UpdateDashboard(nullptr));
    Run(api->OtherUserData("42", nullptr));
    // Requests finish in any order (the "new account" reply also starts a welcome upload).
    auto seen = Seen();
    // Matches on the start of the path, since the order of requests is not fixed. The pointer
    // refers into the local copy `seen`, so it stays valid for the rest of the test.
    auto find = [&](const std::string& prefix) -> const server::HttpRequest* {
        for (const auto& r : seen) {
            if (r.target.rfind(prefix, 0) == 0) return &r;
        }
        return nullptr;
    };
    const auto* gifts = find("/sendgift/");
    const auto* social = find("/userfblogin/");
    const auto* email = find("/useremaillogin/");
    const auto* session = find("/usersession/");
    ASSERT_TRUE(gifts && social && email && session);
    EXPECT_EQ(gifts->target, "/sendgift/7/a%2Fb%20c");
    EXPECT_EQ(social->target, "/userfblogin/7/a%2Fb%20c");
    EXPECT_EQ(social->Header("x-social-token"), "social-token");
    EXPECT_EQ(email->target, "/useremaillogin/7/ann%40example.org");
    EXPECT_EQ(session->target, "/usersession/42");
    EXPECT_EQ(session->method, "PATCH");
    EXPECT_EQ(session->Header("content-type"), "application/json");
    // These requests act for the account, so each must carry the stored key as a bearer token.
    for (const auto* r : {gifts, social, session})
        EXPECT_EQ(r->Header("authorization"), "Bearer secret-key") << r->target;
    // The boards and the other player's figures are public.
    for (const auto& r : seen) {
        if (r.target.rfind("/userleaderboard/", 0) == 0 || r.target.rfind("/otherplayer/", 0) == 0) {
            EXPECT_EQ(r.Header("authorization"), "") << r.target;
        }
    }
}

TEST_F(ClientTest, TheInternetCheckFollowsTheServer) {
    GameVar::isConneccted = false;
    // No routine is run here: the client checks the connection by itself, so pumping frames is
    // enough to turn the flag back on.
    ASSERT_TRUE(Pump(*harness, [] { return GameVar::isConneccted; })) << "the check never ran";

    // An HTTP error still means online.
    api = MakeClient("", Base() + "no/such/page");
    GameVar::isConneccted = false;
    ASSERT_TRUE(Pump(*harness, [] { return GameVar::isConneccted; }));

    // Nobody answering means offline within a few checks.
    auto closed = std::make_unique<server::HttpServer>(
        server::HttpServerOptions{}, [](const server::HttpRequest&) { return server::HttpResponse{}; });
    std::string error;
    ASSERT_TRUE(closed->Start(&error));
    std::string unreachable = "http://127.0.0.1:" + std::to_string(closed->port()) + "/";
    closed.reset();
    // Clients made earlier would go on probing an address that answers and could set the flag to
    // true again, so the whole loop is replaced before the unreachable client is made.
    harness.reset();  // ends every client and its checks
    harness = std::make_unique<engine::Harness>();
    api = MakeClient(unreachable);
    // The flag has to start out true, or the wait below would pass at once without a single failed
    // check.
    ASSERT_TRUE(GameVar::isConneccted);
    ASSERT_TRUE(Pump(*harness, [] { return !GameVar::isConneccted; }));
}

}  // namespace
}  // namespace sicbo::testing

// The upload flag and the welcome of a social account, through the web API over each store
// backend: an upload that gains more than its reported rounds could have won flags the
// account, which leaves the boards until the operator clears it; the ledger stays as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_fixture.h"
#include "rules/chip_limits.h"

namespace sicbo::testing {
namespace {

class UploadFlag : public ApiTest {
protected:
    void SetUp() override {
        boardSize = 10;
        ApiTest::SetUp();
    }
    // A session at `level` whose rewards record counts `rounds` rounds played.
    static webapi::UserSession Played(int64_t balance, int64_t rounds, int level = 1) {
        auto s = Session("P", balance, 0, level);
        s._rewarddata = R"({"RoundCount":)" + std::to_string(rounds) + "}";
        return s;
    }
    json::Json Operator(const std::string& method, const std::string& target, int status = 200) {
        return CallJson(method, target, "", operatorKey, status);
    }
    std::vector<int64_t> Flagged() {
        std::vector<int64_t> ids;
        const auto reply = Operator("GET", "/operator/flags");
        for (const auto& f : reply["payload"]) ids.push_back(std::stoll(f["userid"].get<std::string>()));
        return ids;
    }
    bool OnBoard(const std::string& board, const Player& p) {
        const auto reply = CallJson("GET", "/" + board + "/7/" + std::to_string(p.id));
        for (const auto& row : reply["payload"])
            if (row["id"] == p.id) return true;
        return false;
    }
    std::string LedgerText(const Player& p) {
        return Operator("GET", "/operator/ledger/" + std::to_string(p.id))["payload"].dump();
    }
};

TEST_P(UploadFlag, AGainNoReportedRoundCouldHaveWonFlagsAndOneThatCouldDoesNot) {
    const int64_t win1 = rules::LargestRoundGain(1);    // 5000 on a triple at table 1
    const int64_t win16 = rules::LargestRoundGain(16);  // table 6 opens at level 16
    struct Case {
        const char* name;
        int64_t rounds;  // reported since the previous upload
        int level;
        int64_t gain;
        bool flags;
    };
    // The first upload of each account is the fresh profile's 10000 (within one round's worth).
    const Case cases[] = {
        {"no round, the allowance of one", 0, 1, win1, false},
        {"no round, one chip past it", 0, 1, win1 + 1, true},
        {"three rounds at their largest", 3, 1, 4 * win1, false},
        {"three rounds and a chip", 3, 1, 4 * win1 + 1, true},
        {"a higher level opens a higher table", 2, 16, 3 * win16, false},
        {"a loss never flags", 0, 1, -10000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Player p = Register();
        Upload(p, Played(10000, 7));
        Upload(p, Played(10000 + c.gain, 7 + c.rounds, c.level));
        const auto flagged = Flagged();

        EXPECT_EQ(std::find(flagged.begin(), flagged.end(), p.id) != flagged.end(), c.flags);
        EXPECT_EQ(OnBoard("userleaderboard", p), !c.flags);
    }
}

TEST_P(UploadFlag, AFlaggedAccountIsOffTheBoardsUntilClearedAndItsLedgerNeverChanges) {
    const Player honest = Register(), lucky = Register();
    LinkSocial(honest, "fb-honest");
    LinkSocial(lucky, "fb-lucky");
    Upload(honest, Played(150000, 0));
    Upload(lucky, Played(110000, 0));
    ASSERT_TRUE(OnBoard("userleaderboard", lucky));
    // A hundred million chips with one round reported.
    Upload(lucky, Played(100000000, 1));
    const std::string ledger = LedgerText(lucky);
    EXPECT_EQ(Flagged(), std::vector<int64_t>{lucky.id});
    const auto flag = Operator("GET", "/operator/flags")["payload"][0];
    EXPECT_EQ(flag["unexplained"], 100000000 - 110000);
    EXPECT_EQ(flag["limit"], 2 * rules::LargestRoundGain(1));
    for (const char* board : {"userleaderboard", "tournleaderboard"}) {
        EXPECT_FALSE(OnBoard(board, lucky)) << board;
        EXPECT_TRUE(OnBoard(board, honest)) << board;
    }
    auto friends = CallJson("POST", "/socialleaderboard", R"({"appid":"7","list":["fb-honest","fb-lucky"]})");
    ASSERT_EQ(friends["payload"].size(), 1u);
    EXPECT_EQ(friends["payload"][0]["id"], honest.id);
    EXPECT_EQ(CallJson("GET", "/otherplayer/7/" + std::to_string(lucky.id))["message"], "0");
    // Still flagged after a restart (the boards load from the store) and after a modest upload.
    RestartServer();
    Upload(lucky, Played(100000100, 2));
    EXPECT_FALSE(OnBoard("userleaderboard", lucky));

    // Only the operator clears it, once; the entries stay as they were.
    const std::string target = "/operator/flags/" + std::to_string(lucky.id) + "/clear";
    EXPECT_EQ(Call("POST", target, "", "").status, 401);
    EXPECT_EQ(Call("POST", target, "", "wrong-key").status, 401);
    EXPECT_EQ(Call("POST", target, "", lucky.key).status, 401);
    EXPECT_FALSE(OnBoard("userleaderboard", lucky));
    Operator("POST", target);
    Operator("POST", target, 404);
    EXPECT_TRUE(Flagged().empty());
    EXPECT_TRUE(OnBoard("userleaderboard", lucky));
    EXPECT_TRUE(OnBoard("tournleaderboard", lucky));
    EXPECT_EQ(CallJson("GET", "/userleaderboard/7/" + std::to_string(lucky.id))["payload"][0]["id"], lucky.id);
    const std::string after = LedgerText(lucky);
    EXPECT_EQ(after.substr(0, ledger.size() - 1), ledger.substr(0, ledger.size() - 1))
        << "the entries written before the clear are still there, unchanged";
    RestartServer();
    EXPECT_TRUE(OnBoard("userleaderboard", lucky));
}

TEST_P(UploadFlag, TheFlagListNeedsTheOperatorKey) {
    for (const std::string& key : {std::string(), std::string("wrong-key"), operatorKey + "x"}) {
        EXPECT_EQ(Call("GET", "/operator/flags", "", key).status, 401) << key;
        EXPECT_EQ(Call("GET", "/operator/ledger/1", "", key).status, 401) << key;
    }
    EXPECT_EQ(Call("POST", "/operator/flags/abc/clear", "", operatorKey).status, 400);
    EXPECT_EQ(Call("GET", "/operator/flags?page=x", "", operatorKey).status, 400);
}

TEST_P(UploadFlag, TheWelcomeOfANewSocialAccountIsBookedSoTheUploadAfterExplainsItself) {
    const Player p = Register();
    Upload(p, Played(10000, 0));
    LinkSocial(p, "fb-new");
    auto ledger = Operator("GET", "/operator/ledger/" + std::to_string(p.id))["payload"];
    ASSERT_EQ(ledger.size(), 3u);
    EXPECT_EQ(ledger[2]["kind"], "social_welcome");
    EXPECT_EQ(ledger[2]["amount"], rules::kSocialWelcomeChips);
    EXPECT_EQ(ledger[2]["moves_balance"], true);
    EXPECT_EQ(ledger[2]["balance_after"], 10000 + rules::kSocialWelcomeChips);
    // The game adds the welcome and uploads.
    Upload(p, Played(10000 + rules::kSocialWelcomeChips, 0));
    ledger = Operator("GET", "/operator/ledger/" + std::to_string(p.id))["payload"];
    ASSERT_EQ(ledger.size(), 4u);
    EXPECT_EQ(ledger[3]["amount"], 0);
    EXPECT_EQ(ledger[3]["unexplained"], 0);
    // A second sign-in of the same id finds the account: no second welcome.
    LinkSocial(p, "fb-new");
    EXPECT_EQ(Operator("GET", "/operator/ledger/" + std::to_string(p.id))["payload"].size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Backends, UploadFlag, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

}  // namespace
}  // namespace sicbo::testing

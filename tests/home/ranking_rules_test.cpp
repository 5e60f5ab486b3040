// The rankings' own rules on text: the name a row shows, the friend list sent for a friends
// board, and which board answers can be shown.
#include <gtest/gtest.h>

#include "common/json_record.h"
#include "home/home_scene_ranking.h"

namespace sicbo {
namespace {

TEST(RankingRules, ARowShowsTheNamesFirstWordOrItsSecondAfterAShortOne) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Al Capone", "Capone"},  // two letters, then five: the second word
        {"Jo Li", "Jo"},          // the second word is no longer than 2 either
        {"Maximilian", "Maximilian"},
        {"Ann Lee Smith", "Ann"},
        {"", ""},
        {" Lead", "Lead"},       // an empty first word is short too
        {"Bo  Kendrick", "Bo"},  // two blanks: the second word is empty
    };
    for (const auto& c : cases) EXPECT_EQ(ranking::ShownName(c.name), c.shown) << "'" << c.name << "'";
}

TEST(RankingRules, TheFriendListIsTheFriendsInOrderThenThePlayerAsTexts) {
    EXPECT_EQ(ranking::FriendListFor(R"({"data":[{"name":"B","id":"22"},{"name":"C","id":"11"}]})", "7"),
              R"(["22","11","7"])");
    EXPECT_EQ(ranking::FriendListFor(R"({"data":[]})", "7"), R"(["7"])");
    // An id with quotes stays one text of the list.
    auto odd = ranking::FriendListFor(R"({"data":[{"name":"X","id":"1\",\"2"}]})", "7");
    ASSERT_TRUE(odd);
    auto list = json::Parse(*odd);
    ASSERT_TRUE(list && list->is_array());
    EXPECT_EQ(list->size(), 2u);
    EXPECT_FALSE(ranking::FriendListFor("not json", "7"));
}

TEST(RankingRules, OnlyBoardsOfWellFormedRowsAreShown) {
    auto board = [](webapi::DashboardPayload row) {
        webapi::DashboardHeader h;
        h.payload = {row};
        return h;
    };
    webapi::DashboardPayload good;
    good.username = "Mia";
    good.level = "4";
    good.balance = "250";
    EXPECT_EQ(ranking::CheckBoard(board(good)), "") << "empty winnings, avatar and social id are allowed";
    good.multibalance = "0";
    good.avatar_id = "-2";
    good.userid = "100000000000001";
    EXPECT_EQ(ranking::CheckBoard(board(good)), "");
    good.userid = "0";
    EXPECT_EQ(ranking::CheckBoard(board(good)), "");

    const struct {
        const char* what;
        void (*spoil)(webapi::DashboardPayload&);
    } bad[] = {
        {"level empty", [](webapi::DashboardPayload& r) { r.level = ""; }},
        {"balance negative", [](webapi::DashboardPayload& r) { r.balance = "-1"; }},
        {"balance with a blank", [](webapi::DashboardPayload& r) { r.balance = "1 0"; }},
        {"winnings not a number", [](webapi::DashboardPayload& r) { r.multibalance = "lots"; }},
        {"avatar -3", [](webapi::DashboardPayload& r) { r.avatar_id = "-3"; }},
        {"social id with a slash", [](webapi::DashboardPayload& r) { r.userid = "a/b"; }},
        {"statistics too long", [](webapi::DashboardPayload& r) { r.userstats = std::string(1025, ' '); }},
        {"negative server id", [](webapi::DashboardPayload& r) { r.id = -4; }},
    };
    for (const auto& c : bad) {
        webapi::DashboardPayload row = good;
        c.spoil(row);
        EXPECT_NE(ranking::CheckBoard(board(row)), "") << c.what;
    }
    webapi::DashboardHeader many;
    many.payload.assign(ranking::kMaxBoardRows, good);
    EXPECT_EQ(ranking::CheckBoard(many), "");
    many.payload.push_back(good);
    EXPECT_NE(ranking::CheckBoard(many), "");
}

}  // namespace
}  // namespace sicbo

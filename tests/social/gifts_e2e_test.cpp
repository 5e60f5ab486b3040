// Chips between two friends the whole way: two devices of the built game, each signed in with
// the social network through its login page, run headless by a script against the social
// network and the web API in this process on loopback. Ann sends from her friend list; Bob
// sees the gift in his received list and collects it, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "tests/social/social_servers_fixture.h"

namespace sicbo {
namespace {

using GiftsEndToEnd = testing::SocialServersAndGame;

int64_t Balance(const json::Json& line) { return line["header"]["balance"].get<int64_t>(); }

bool Offers(const json::Json& line, const std::string& button) {
    const auto& b = line["buttons"];
    return std::find(b.begin(), b.end(), button) != b.end();
}

// The first line after the sign-in's welcome (its toast showing).
json::Json Welcomed(const std::vector<json::Json>& lines) {
    for (const auto& line : lines)
        if (line["toast"].is_string() && line["toast"].get<std::string>().find("100K Chips") != std::string::npos)
            return line;
    return json::Json::object();
}

TEST_F(GiftsEndToEnd, AGiftAnnSendsReachesBobAndRaisesHisBalanceOnce) {
    auto& people = social_->store();
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    auto ann = people.CreateUser("Ann Lee", server::social::HashPassword("pw-ann-lee", 1000), now);
    auto bob = people.CreateUser("Bob Stone", server::social::HashPassword("pw-bob-stone", 1000), now);
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(people.Befriend(ann->id, bob->id));
    const std::string annId = server::social::PublicId(ann->id), bobId = server::social::PublicId(bob->id);
    const std::string signIn = "until CONNECT 20\ntap FacebookLoginButton\n";
    const std::string welcome = "until Congratulation you have recieved 100K Chips 10\n";

    // Bob signs in first, so that his social id has an account to receive at.
    int status = -1;
    auto first = Drive("bob", signIn + "browser signin pw-bob-stone Bob Stone\n" + welcome + "wait 1\n", &status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << (first.empty() ? Log("bob") : first.back().dump()) << Log("bob");

    auto sent = Drive("ann",
                      signIn + "browser signin pw-ann-lee Ann Lee\n" + welcome +
                          "wait 2.5\n"
                          "tap FriendsButton\n"
                          "tap FriendsTab\n"
                          "until Bob 10\n"
                          "tap FriendSend1\n"
                          "tap GiftAmount2500\n"
                          "until Gift has been sent to your friend. 5\n"
                          "wait 2\n",
                      &status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << (sent.empty() ? Log("ann") : sent.back().dump()) << Log("ann");
    EXPECT_EQ(Balance(sent.back()), Balance(Welcomed(sent)) - 2500) << "the chips leave at once";
    auto open = api_->store().OpenGiftsTo(bobId);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].giftname, "2500");
    EXPECT_EQ(open[0].giftfrom, annId);
    EXPECT_EQ(open[0].fromUsername, "Ann");

    // Bob's device again: the gift is in his received list; collected, it pays once.
    auto collected = Drive("bob",
                           "until Bob 20\n"
                           "tap FriendsButton\n"
                           "until $2500 10\n"
                           "tap GiftCollect1\n"
                           "until 2500 Chips 10\n"
                           "wait 3\n",
                           &status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << (collected.empty() ? Log("bob") : collected.back().dump()) << Log("bob");
    const int64_t before = Balance(collected.front());
    EXPECT_EQ(Balance(collected.back()), before + 2500);
    EXPECT_FALSE(Offers(collected.back(), "GiftCollect1")) << "the collected gift leaves the list";
    EXPECT_TRUE(api_->store().OpenGiftsTo(bobId).empty());
    const auto account = api_->store().FindByIdentity(store::Identity::Social, bobId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->balance, before + 2500) << "the upload after the collection";
    int received = 0;
    for (const auto& e : api_->store().LedgerOf(account->id, store::Page{1000, 0}))
        received += e.kind == store::ledger_kind::kGiftReceived ? 1 : 0;
    EXPECT_EQ(received, 1);

    // Once more on the panel: nothing left to collect, the balance stays.
    auto again = Drive("bob", "until Bob 20\ntap FriendsButton\nwait 3\n", &status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << (again.empty() ? Log("bob") : again.back().dump());
    EXPECT_FALSE(Offers(again.back(), "GiftCollect1"));
    EXPECT_EQ(Balance(again.back()), before + 2500);
}

}  // namespace
}  // namespace sicbo

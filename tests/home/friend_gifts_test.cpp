// The friends-and-gifts panel through the home scene, tapped by the scripted driver, with the
// web API on loopback (its social network a stand-in that knows the test's friendships) and
// the social sign-in's friend list given by the test.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui.h"
#include "home/home_scene_gifts.h"
#include "player/csharp_extensions.h"
#include "tests/home/home_fixture.h"
#include "tests/server_api/fake_social.h"
#include "webapi/core_web_api.h"

namespace sicbo::testing {
namespace {

using P = LocalPlayer;

// Twelve friends; Bob (222) is a friend on the network too, Carl (333) no longer is.
std::string TwelveFriends() {
    // The reply is an object whose "data" array holds name and id pairs. Friends 3 to 12 share the
    // id "0", so Bob and Carl are the two rows with an id of their own for a gift to be addressed
    // to.
    json::Json data = json::Json::array();
    data.push_back({{"name", "Bob Stone"}, {"id", "222"}});
    data.push_back({{"name", "Carl Dean"}, {"id", "333"}});
    for (int i = 3; i <= 12; ++i) data.push_back({{"name", "Friend " + std::to_string(i)}, {"id", "0"}});
    return json::Json{{"data", data}}.dump();
}

// Signs the player in as social id 111 without the sign-in flow. The token, the stored identity
// and the profile's facebookID must all name that same id, because gifts are addressed by social
// id and not by account number.
class FriendGifts : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        network->Issue("token-111", "111");
        network->Befriend("111", "222");
        Setup setup;
        setup.webApi = true;
        setup.registerAccount = true;
        setup.social = network;
        // A frame is 1/40 s, or 25 ms of game time, against a pause of 6.25 ms.
        pauseMicros_ = 6250;  // four times real time
        Start(setup);
        ASSERT_TRUE(Until([] { return GameVar::isConneccted; }, 10.0));
        // In place of the social sign-in's list (set at start-up).
        HomeSceneGifts::FriendList = [](std::function<void(const std::string&)> reply) { reply(TwelveFriends()); };
        // Must follow Start, which puts the number from the usercreate reply into serverID.
        // Without registerAccount it would still be "home-test-player", and stoll would throw.
        account = std::stoll(P::serverID);
        ASSERT_TRUE(api_->store().LinkIdentity(account, store::Identity::Social, "111"));
        P::facebookID = "111";
        P::isLoggedIn = true;
        CoreWebAPI::SetSocialAccessToken("token-111");
    }
    void TearDown() override {
        // The hook and the token are static and outlive the fixture, so both are cleared or the
        // next test in this process would inherit them.
        HomeSceneGifts::FriendList = nullptr;
        CoreWebAPI::SetSocialAccessToken("");
        HomeTest::TearDown();
    }
    HomeSceneGifts& Panel() { return *HomeSceneGifts::Instance; }
    // The open gifts to a social id, from the store.
    std::vector<store::GiftRecord> OpenTo(const std::string& socialId) { return api_->store().OpenGiftsTo(socialId); }
    // The parts of a row hang under its first child. In a received row, part 1 is the sender's
    // name, part 2 the amount or "Request", part 3 shows for chips and part 5 for a request.
    static std::string TextAt(engine::GameObject* rowCopy, int child) {
        auto* t = rowCopy->transform()->GetChild(0)->GetChild(child)->gameObject()->GetComponent<engine::Text>();
        return t ? t->text : "";
    }
    static bool Shown(engine::GameObject* rowCopy, int child) {
        return rowCopy->transform()->GetChild(0)->GetChild(child)->gameObject()->activeSelf();
    }
    // Parsed afresh from the profile's JSON on each call, so a caller compares a figure taken
    // before a step with one taken after it.
    static int64_t GiftCount() {
        RewardData data;
        json::FromJsonOverwrite(P::rewarddata, data);
        return data.GiftCount;
    }

    // The server gets this same object through Setup::social, so friendships made here are the
    // ones its check sees.
    std::shared_ptr<FakeSocialNetwork> network = std::make_shared<FakeSocialNetwork>();
    int64_t account = 0;
};

TEST_F(FriendGifts, TwelveFriendsFillFifteenRowsAndAGiftNeedsTheWholeAmount) {
    Drive("tap FriendsButton");
    ASSERT_NE(HomeSceneGifts::Instance, nullptr);
    EXPECT_TRUE(Panel().isActive);
    EXPECT_TRUE(Panel().recvPage->activeSelf()) << "the panel opens on the received gifts";
    Drive("tap FriendsTab");
    ASSERT_EQ(Panel().friends().size(), 12u);
    EXPECT_EQ(Panel().friends()[0].friendName, "Bob") << "the first word of the name";
    EXPECT_EQ(Panel().contentPage->transform()->childCount(), 12);
    const float row = Panel().friendBlock->rectTransform()->sizeDelta.y;
    // Measured in heights of the row template, so the check holds for whatever height a row has:
    // the content is 15 rows tall although it has 12 children.
    EXPECT_FLOAT_EQ(Panel().contentPage->rectTransform()->sizeDelta.y, 15.0f * row);

    struct Case {
        int64_t balance;
        const char* toast;
        int64_t after;
        size_t gifts;  // open gifts to Bob afterwards
    };
    // The two sides of the limit for a gift of 500: 499 is refused and stays 499 with nothing
    // stored, while exactly 500 is enough and leaves 0 with one open gift.
    for (const Case& c : {Case{499, HomeSceneGifts::kNotEnough, 499, 0}, Case{500, HomeSceneGifts::kSent, 0, 1}}) {
        SetBalance(c.balance);
        const int64_t counted = GiftCount();
        Drive("tap FriendSend1");
        EXPECT_TRUE(Panel().giftsPage->activeSelf());
        EXPECT_EQ(Panel().targetFriendFBID, "222");
        json::Json line = Drive("tap GiftAmount500");
        EXPECT_EQ(line["toast"], c.toast) << c.balance;
        EXPECT_FALSE(Panel().giftsPage->activeSelf());
        EXPECT_EQ(P::balance.value(), c.after) << c.balance;
        if (c.gifts) {
            EXPECT_EQ(Panel().balanceamount->text, "$" + CSharpExtensions::ToKMBT(c.after));
        }
        // In the refused case the size is already 0 and this returns at once. The second of
        // waiting after it gives a gift sent by mistake time to reach the store before the count
        // is checked.
        Until([&] { return OpenTo("222").size() == c.gifts; }, 5.0);
        Drive("wait 1");
        ASSERT_EQ(OpenTo("222").size(), c.gifts) << c.balance;
        EXPECT_EQ(GiftCount(), counted + (c.gifts ? 1 : 0));
        Drive("wait 2.1");
    }
    EXPECT_EQ(OpenTo("222")[0].giftname, "500");
    EXPECT_EQ(OpenTo("222")[0].gifttype, 0);

    // A request goes as "0" of type 3.
    json::Json asked = Drive("tap FriendAsk1");
    EXPECT_EQ(asked["toast"], std::string(HomeSceneGifts::kAsked) + "Bob");
    // The gift of 500 is still open, so the request makes two and stands second.
    ASSERT_TRUE(Until([&] { return OpenTo("222").size() == 2; }, 5.0));
    EXPECT_EQ(OpenTo("222")[1].giftname, "0");
    EXPECT_EQ(OpenTo("222")[1].gifttype, 3);
}

TEST_F(FriendGifts, AGiftTheServerRefusesGivesTheChipsBack) {
    SetBalance(10000);
    Drive("tap FriendsButton");
    Drive("tap FriendsTab");
    Drive("tap FriendSend2");  // Carl, no longer a friend on the network
    Drive("tap GiftAmount5000");
    EXPECT_EQ(P::balance.value(), 5000) << "the chips leave at once";
    // The refusal comes from the server after the chips have left, so the toast is polled every
    // quarter second. Its dump is searched because a toast can be null, which dumps as text too.
    json::Json line = DriveUntil(
        [](const json::Json& l) { return l["toast"].dump().find("gifts go only to friends") != std::string::npos; },
        10.0);
    EXPECT_NE(line["toast"].dump().find("gifts go only to friends"), std::string::npos) << "the server's message";
    EXPECT_EQ(P::balance.value(), 10000);
    EXPECT_EQ(Panel().balanceamount->text, "$10K");
    EXPECT_TRUE(OpenTo("333").empty());
}

TEST_F(FriendGifts, ReceivedGiftsShowRequestsAndACollectedGiftPaysOnce) {
    const int64_t bob = api_->store().CreateAccount("Bob", "key-of-bob", 1);
    // Builds an open gift from Bob (222) to the player (111). The name carries the amount as text,
    // and the type tells chips (0) from a request (3).
    auto gift = [&](const std::string& name, int32_t type) {
        return store::GiftRecord{0, "7", "Bob", "222", "111", name, type, bob, false, 5};
    };
    const int64_t chips = api_->store().AddGift(gift("2500", 0));
    api_->store().AddGift(gift("0", 3));
    SetBalance(700);
    Drive("tap FriendsButton");
    ASSERT_TRUE(Until([&] { return Panel().RecievContainer->transform()->childCount() == 2; }, 10.0));
    engine::GameObject* first = Panel().RecievContainer->transform()->GetChild(0)->gameObject();
    engine::GameObject* second = Panel().RecievContainer->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(TextAt(first, 1), "Bob");
    EXPECT_EQ(TextAt(first, 2), "$2500");
    EXPECT_TRUE(Shown(first, 3));
    EXPECT_FALSE(Shown(first, 5));
    EXPECT_EQ(TextAt(second, 2), "Request");
    EXPECT_FALSE(Shown(second, 3)) << "a request has nothing to collect";
    EXPECT_TRUE(Shown(second, 5)) << "it is answered with a gift";

    // Two taps before the answer: the server hands the gift over once, and it pays once.
    Drive("tap GiftCollect1");
    // Tap also asserts that the button is still on screen, so the first tap must leave the row in
    // place until the answer comes.
    Tap("GiftCollect1");
    ASSERT_TRUE(Until([] { return DialogText().find("Chips") != std::string::npos; }, 10.0));
    EXPECT_EQ(DialogText(), "You have recieved \n$2500 Chips");
    Drive("wait 2");
    Drive("tap Ok");
    // 700 + 2500 = 3200; a second payment would make it 5700. The two seconds before Ok leave time
    // for the second tap's answer.
    EXPECT_EQ(P::balance.value(), 3200);
    EXPECT_TRUE(api_->store().GetGift(chips)->consumed);
    // The collected row has to go first: the request is then the one row left, and GiftSendBack1
    // means that row.
    ASSERT_TRUE(Until([&] { return Panel().RecievContainer->transform()->childCount() == 1; }, 10.0));

    // The request answered: consumed, and the next amount goes to the one who asked.
    Drive("tap GiftSendBack1");
    EXPECT_TRUE(Panel().sendPage->activeSelf());
    EXPECT_TRUE(Panel().giftsPage->activeSelf());
    EXPECT_EQ(Panel().targetFriendFBID, "222");
    Drive("tap GiftAmount1000");
    ASSERT_TRUE(Until([&] { return OpenTo("222").size() == 1; }, 10.0));
    EXPECT_EQ(OpenTo("222")[0].giftname, "1000");
    // 3200 - 1000 = 2200: answering a request costs the sender like any other gift.
    EXPECT_EQ(P::balance.value(), 2200);
    ASSERT_TRUE(Until([&] { return OpenTo("111").empty(); }, 10.0)) << "the request is consumed";
    // Ignored gifts pay nothing.
    api_->store().AddGift(gift("5000", 0));
    // Answering the request switched the panel to its send page, so the received list has to be
    // opened again.
    Drive("tap ReceivedTab");
    Drive("wait 26");  // the list's refresh
    ASSERT_EQ(Panel().RecievContainer->transform()->childCount(), 1);
    Drive("tap GiftIgnore1");
    // Ignoring closes the gift in the store as collecting does. The balance is read a second
    // later, when a payment by mistake would show as 7200.
    ASSERT_TRUE(Until([&] { return OpenTo("111").empty(); }, 10.0));
    Drive("wait 1");
    EXPECT_EQ(P::balance.value(), 2200);
    EXPECT_EQ(Panel().RecievContainer->transform()->childCount(), 0);
}

}  // namespace
}  // namespace sicbo::testing

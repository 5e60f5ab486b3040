// The home screen's private rooms against the real game server on loopback: the panel's steps
// tapped as a player taps them, what reaches the server, and what the table scene is handed.
#include "tests/home/home_fixture.h"

#include "engine/ui.h"
#include "home/home_scene_private_room.h"
#include "home/home_scene_ui_handler.h"
#include "tests/server_game/test_player.h"

namespace sicbo::testing {
namespace {

class PrivateRooms : public HomeTest {
public:
    void TearDown() override {
        HomeScenePrivateRoom::fetchFriends = nullptr;
        HomeSceneUIHandler::hooks.Share = nullptr;
        HomeTest::TearDown();
    }
    // Signed in with the social network, the friend list a stand-in of the network's.
    void SignedIn() {
        LocalPlayer::isLoggedIn = true;
        LocalPlayer::facebookID = "fb-mara";
        HomeScenePrivateRoom::fetchFriends = [](std::function<void()> loaded) {
            LocalPlayer::friends = {PlayerFriend{"Cy Friend", "fb-cy"}};
            if (loaded) loaded();
        };
        HomeSceneUIHandler::hooks.Share = [this](const std::string& subject, const std::string& text) {
            shares.emplace_back(subject, text);
        };
        (void)Until([] { return false; }, 2.5);  // the server hears of the social id with the next announcement
    }
    // The field tapped and the code typed into it, as the driver does.
    void TypeCode(const std::string& code) {
        Drive("tap RoomCodeInput");
        if (!code.empty()) Drive("type " + code);
        ASSERT_TRUE(PrivateRoomLogic::instance && PrivateRoomLogic::instance->RoomIdInput);
        EXPECT_EQ(PrivateRoomLogic::instance->RoomIdInput->text(), code);
    }
    static std::string Code() {
        PrivateRoomLogic* logic = PrivateRoomLogic::instance;
        return logic && logic->CodeSharetext ? logic->CodeSharetext->text : "";
    }
    std::unique_ptr<TestPlayer> Friend(const std::string& id) {
        book_->Set(id, 1000000);
        auto p = std::make_unique<TestPlayer>(id, 1000000, "fb-" + id);
        EXPECT_TRUE(p->Connect(server_->port()));
        EXPECT_TRUE(p->Announce());
        return p;
    }
    std::vector<std::pair<std::string, std::string>> shares;
};

TEST_F(PrivateRooms, CreatedRoomIsSharedAndGivenUpWhenTheCodeStepIsLeft) {
    Start();
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    SignedIn();
    Tap("PrivateButton");
    PrivateRoomLogic* logic = PrivateRoomLogic::instance;
    ASSERT_TRUE(logic && logic->isActive);
    logic->OnCodeShareClick();
    EXPECT_TRUE(shares.empty()) << "sharing before a code came does nothing";

    Tap("PrivateCreate");
    ASSERT_TRUE(Until([] { return !Code().empty(); }, 10.0)) << DialogText();
    const std::string code = Code();
    EXPECT_EQ(LocalPlayer::friends.size(), 1u) << "the gate fetched the friend list";
    Tap("PrivateShare");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].first, "Play SicBo live");
    EXPECT_NE(shares[0].second.find(" \n Join my Private room using code -:" + code), std::string::npos);

    // A friend sits down; the admin leaving the code step closes the room for both.
    auto friendPlayer = Friend("friend-1");
    ASSERT_TRUE(friendPlayer->Join("join_private_room", {{"room_name", "room" + code}}).value("success", false));
    Tap("Close");
    EXPECT_FALSE(logic->isActive);
    EXPECT_TRUE(friendPlayer->Next("game_over", 5.0)) << "the room was not given up";
    EXPECT_FALSE(GameVar::isBackefromPrivateRoom);
    EXPECT_EQ(Scene(), scenes::kHomeScene);
}

TEST_F(PrivateRooms, AJoinSendsTheCodeAsTypedAndHandsTheRoomToTheTable) {
    Start();
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    // The gate turns a guest's create away; a join needs no sign-in.
    Tap("PrivateButton");
    Tap("PrivateCreate");
    ASSERT_TRUE(Until([] { return DialogText() == "To use this feature you need to login with Facebook."; }, 2.0))
        << DialogText();
    Tap("Ok");

    auto admin = Friend("admin-1");
    auto created = admin->Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}, {"room_index", 2}});
    ASSERT_TRUE(created.value("success", false)) << created.dump();
    const std::string code = created["room_name"];

    // Nothing typed: "room" alone, which names no room; the server's words are shown.
    Tap("PrivateJoin");
    TypeCode("");
    Tap("PrivateJoinGo");
    ASSERT_TRUE(Until([] { return DialogText() == "No private room has this code, please check it."; }, 5.0))
        << DialogText();
    Tap("Ok");
    EXPECT_EQ(Scene(), scenes::kHomeScene);

    TypeCode(code);
    Tap("PrivateJoinGo");
    ASSERT_TRUE(Until([] { return Scene() == "MultiplayerScene3DSplash"; }, 10.0)) << DialogText();
    EXPECT_EQ(GameVar::joinedRoomIndex, 2);
    EXPECT_EQ(GameVar::joinedUpperLimit, 1000000000);
    EXPECT_TRUE(GameVar::isBackefromPrivateRoom);
    admin->Send({{"type", "table_info"}});
    auto table = admin->Next("table_info");
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)["players"].size(), 2u) << "the player sits in the admin's room";
}

}  // namespace
}  // namespace sicbo::testing

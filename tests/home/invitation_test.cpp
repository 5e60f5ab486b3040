// A friend's invitation to a private room on the home screen, against the real game server on
// loopback: the dialog with who and which code, NO and the back key, the bounded queue, JOIN
// through the panel's join by code, and what becomes of invitations while the player is away
// at a table.
#include "tests/home/home_fixture.h"

#include "engine/time.h"
#include "engine/ui.h"
#include "home/home_scene_invitation.h"
#include "home/home_scene_private_room.h"
#include "home/room_invitations.h"
#include "net/server_response_handler.h"
#include "tests/server_game/test_player.h"

namespace sicbo::testing {
namespace {

class Invitations : public HomeTest {
public:
    void TearDown() override {
        HomeScenePrivateRoom::fetchFriends = nullptr;
        HomeTest::TearDown();
    }
    // Signed in with the social network, known to the server by that id.
    void SignedIn() {
        LocalPlayer::isLoggedIn = true;
        LocalPlayer::facebookID = "fb-mara";
        (void)Until([] { return false; }, 2.5);  // the server hears of the social id with the next announcement
    }
    // An invitation as the link hands it over.
    static void Deliver(const std::string& name, const std::string& code) {
        ServerResponseHandler::DeserializeAndBroadcastResponse(
            json::Json{{"type", "invite_private_room"}, {"friend_name", name}, {"room_name", code}}.dump(),
            "invite_private_room");
    }
    static HomeSceneInvitation* Dialog() { return HomeSceneInvitation::instance; }
    static RoomInvitationInbox* Inbox() { return RoomInvitationInbox::instance; }
    bool Showing(const std::string& code) {
        return Until([&] { return Dialog() && Dialog()->showing() && Dialog()->shown().code == code; }, 3.0);
    }
};

TEST_F(Invitations, TheDialogShowsEachInTurnAndNoOrTheBackKeyClosesIt) {
    Start();
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    Deliver("Ann", "111111");
    (void)Until([] { return false; }, 0.5);
    EXPECT_FALSE(Dialog()->showing()) << "a guest has no invitations";
    EXPECT_EQ(Inbox()->size(), 0u);
    SignedIn();

    // Over the lobby, in front of it.
    Tap("MultiplayerButton");
    Deliver("Ann", "111111");
    ASSERT_TRUE(Showing("111111"));
    EXPECT_TRUE(HomeShows("Ann invites you to a private room"));
    EXPECT_TRUE(HomeShows("ROOM CODE : 111111"));
    EXPECT_EQ(engine::Modal::front()->gameObject(), Dialog()->Dialog) << "the dialog is not in front";

    // Four more: at most three held, the one on screen stays, the oldest behind it goes; a newer
    // one for a code held takes its place.
    for (const char* code : {"222222", "333333", "444444", "555555"}) Deliver("Bo", code);
    EXPECT_EQ(Inbox()->size(), room_invitation::kMaxHeld);
    Deliver("Cy", "444444");
    EXPECT_EQ(Inbox()->size(), room_invitation::kMaxHeld);
    Deliver("Di", "111111");
    (void)Until([] { return false; }, 0.2);
    EXPECT_TRUE(HomeShows("Di invites you to a private room")) << "the one on screen was not brought up to date";

    Tap("InvitationNo");
    ASSERT_TRUE(Showing("444444"));
    EXPECT_TRUE(HomeShows("Cy invites you to a private room"));
    Drive("key back");
    ASSERT_TRUE(Showing("555555"));
    Tap("InvitationNo");
    (void)Until([] { return false; }, 0.5);
    EXPECT_FALSE(Dialog()->showing());
    EXPECT_EQ(Inbox()->size(), 0u);
    EXPECT_TRUE(PrivateRoomLogic::instance->pending().empty()) << "NO sent a join";
    EXPECT_EQ(Scene(), scenes::kHomeScene);
}

TEST_F(Invitations, JoinSeatsThePlayerAndTheTableKeepsOthersForHome) {
    Start();
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    SignedIn();
    book_->Set("admin-1", 1000000);
    TestPlayer admin("admin-1", 1000000, "fb-admin-1");
    ASSERT_TRUE(admin.Connect(server_->port()));
    ASSERT_TRUE(admin.Announce());
    auto created = admin.Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}, {"room_index", 0}});
    ASSERT_TRUE(created.value("success", false)) << created.dump();
    const std::string code = created["room_name"];

    // A room that is gone: the server's words, as for a typed code.
    Deliver("Ann", "999999");
    ASSERT_TRUE(Showing("999999"));
    Tap("InvitationJoin");
    ASSERT_TRUE(Until([] { return DialogText() == "No private room has this code, please check it."; }, 5.0))
        << DialogText();
    EXPECT_EQ(PrivateRoomLogic::instance->RoomIdInput->text(), "999999") << "not the panel's join by code";
    Tap("Ok");
    Tap("Close");

    // The player's own room, made and not entered, with a guest in it: accepting gives it up.
    HomeScenePrivateRoom::fetchFriends = [](std::function<void()> loaded) { loaded(); };
    Tap("PrivateButton");
    Tap("PrivateCreate");
    ASSERT_TRUE(Until([] { return !PrivateRoomLogic::instance->CodeSharetext->text.empty(); }, 10.0)) << DialogText();
    book_->Set("guest-1", 1000000);
    TestPlayer guest("guest-1", 1000000);
    ASSERT_TRUE(guest.Connect(server_->port()));
    ASSERT_TRUE(guest.Announce());
    ASSERT_TRUE(
        guest.Join("join_private_room", {{"room_name", "room" + PrivateRoomLogic::instance->CodeSharetext->text}})
            .value("success", false));

    admin.Send({{"type", "invite_private_room"}, {"friend_id", "fb-mara"}});
    ASSERT_TRUE(Showing(code));
    EXPECT_TRUE(HomeShows("Guestadmin-1 invites you to a private room"));
    Tap("InvitationJoin");
    EXPECT_TRUE(guest.Next("game_over", 5.0)) << "the player's own room was not given up";
    ASSERT_TRUE(Until([] { return Scene() == "MultiplayerScene3DSplash"; }, 10.0)) << DialogText();
    EXPECT_TRUE(GameVar::isBackefromPrivateRoom);
    admin.Send({{"type", "table_info"}});
    auto table = admin.Next("table_info");
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)["players"].size(), 2u) << "the player does not sit in the admin's room";

    // At the table: an invitation to this very room goes; another waits for the home screen.
    admin.Send({{"type", "invite_private_room"}, {"friend_id", "fb-mara"}});
    Deliver("Bo", "777777");
    (void)Until([] { return false; }, 1.0);
    ASSERT_EQ(Inbox()->size(), 1u);
    EXPECT_EQ(Inbox()->Front()->code, "777777");
    engine::SceneManager::LoadScene(scenes::kHomeScene);
    ASSERT_TRUE(Until([] { return Scene() == scenes::kHomeScene; }, 5.0));
    ASSERT_TRUE(Showing("777777"));
    Tap("InvitationNo");

    // One left waiting past its time is dropped unseen.
    engine::SceneManager::LoadScene("MultiplayerScene3DSplash");
    Deliver("Cy", "888888");
    (void)Until([] { return false; }, 0.2);
    ASSERT_EQ(Inbox()->size(), 1u);
    engine::Time::realtimeSinceStartup += room_invitation::kKeepSeconds + 1.0;
    engine::SceneManager::LoadScene(scenes::kHomeScene);
    (void)Until([] { return false; }, 1.0);
    EXPECT_FALSE(Dialog()->showing());
    EXPECT_EQ(Inbox()->size(), 0u);
}

}  // namespace
}  // namespace sicbo::testing

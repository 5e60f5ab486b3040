// Private rooms the whole way, every service on loopback in this process (the social network,
// the web API checking its tokens and signing game tickets, the game server funding seats from
// the web API's accounts). Player A is the game in this process, run by the desktop loop's own
// turn with real SDL mouse, key and text events; player B is the built game driven by a script
// in a process of its own. A meets the private room's gate, types a code that does not exist,
// signs in, creates a room, shares its code (to SDL's clipboard), and plays; B joins with the
// code A was shown; both see each other seated, A invites a friend from the friend list (whose
// row shows the friend's picture from the social network's picture cache) and removes B, and B is
// back at the home screen. With SICBO_PRIVATE_ROOM_SHOT=FILE the test saves A's picture of the
// room with both seated there (docs/screenshots/private-room.png is one).
//
// Invitations: the player in this process, signed in, meets a hostile invitation, then a
// friend's (the driven game is the room's admin and invites from its friend list): NO closes
// the first with nothing joined, JOIN on the second seats both at the same room. With
// SICBO_E2E_SHOTS=DIR the test keeps the pictures of the invitation and of the admin's friend
// list (docs/screenshots/invitation.png, friend-list.png).
#include <SDL2/SDL.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <sys/wait.h>

#include "app/drive_browser.h"
#include "common/game_ticket.h"
#include "common/json_record.h"
#include "common/settings.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game_run.h"
#include "home/home_scene_invitation.h"
#include "home/home_scene_private_room.h"
#include "home/room_invitations.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "net/server_response_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "render/image.h"
#include "single/profile_picture.h"
#include "scenes/scene_builders.h"
#include "server/game/game_server.h"
#include "tests/app_e2e/window_fixture.h"
#include "tests/social/social_servers.h"

namespace sicbo::testing {
namespace {

namespace fs = std::filesystem;

struct DriveRun {
    int status = -1;
    std::vector<json::Json> lines;
    std::string log;
};

// Runs the built game on a script (profile folder, settings file); its JSON lines. `options`
// go on its command line too (offscreen pictures).
DriveRun Drive(const fs::path& folder, const std::string& script, const std::string& options) {
    std::ofstream(folder / "b.drive") << script;
    const std::string command = std::string(SICBO_BIN) + " --headless --drive " + (folder / "b.drive").string() +
                                " --data " + (folder / "b").string() + " --settings " +
                                (folder / "b-settings.json").string() + options + " 2>" + (folder / "b.log").string();
    DriveRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        if (auto j = json::Parse(line)) run.lines.push_back(*j);
    std::ifstream log(folder / "b.log");
    std::stringstream text;
    text << log.rdbuf();
    run.log = text.str();
    return run;
}

// Whether the driven game's lines ever showed two seats taken, every one of them at the room
// `code` (a line at another room fails the test).
bool SawBothSeatsAt(const DriveRun& run, const std::string& code) {
    bool sawBoth = false;
    for (const json::Json& line : run.lines) {
        if (!line.contains("room") || line["room"].is_null()) continue;
        EXPECT_EQ(line["room"].value("code", ""), code);
        if (line["room"]["seats"].size() == 2) sawBoth = true;
    }
    return sawBoth;
}

class PrivateRoomEndToEnd : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        const std::string key = ticket::NewServiceKey();
        servers_.Start(folder / "servers", key);
        social_ = servers_.social.get();
        api_ = servers_.api.get();
        auto gs = server::game::DefaultGameServerSettings();
        gs.address = "127.0.0.1";
        gs.port = 0;
        gs.threads = 1;
        gs.metricsLogSeconds = 0;
        gs.perAddress = {256, 256, 64};
        gs.serviceKey = key;
        gs.accounts = api_->baseUrl();  // seats are funded from the web API's accounts
        game_ = std::make_unique<server::game::GameServer>(gs);
        std::string error;
        ASSERT_TRUE(game_->Start(&error)) << error;
        const std::string socialBase = social_->baseUrl();
        const int gamePort = game_->port();
        moreSettings = [socialBase, gamePort](Settings& s) {
            s.Set("social.authorizeUrl", socialBase + "oauth/authorize");
            s.Set("social.tokenUrl", socialBase + "oauth/access_token");
            s.Set("social.graphUrl", socialBase);
            s.Set("social.browser", "false");  // never a real browser from a test
            s.Set("gameserver.host", "127.0.0.1");
            s.Set("gameserver.port", gamePort);
            s.Set("tts.host", "http://127.0.0.1:9/");
        };
        servers_.WriteGameSettings(folder / "b-settings.json", gamePort);  // player B's
    }
    void TearDown() override {
        GameRun::TearDown();
        if (game_) game_->Stop();
        servers_.Stop();
    }

    // Whether a visible label (a toast, a dialog, a panel) holds `text`.
    static bool Shows(const std::string& text) {
        for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
            if (t->gameObject()->activeInHierarchy() && t->text.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string LabelText(const std::string& objectName) {
        for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
            if (t->gameObject()->name == objectName && t->gameObject()->activeInHierarchy()) return t->text;
        return "";
    }
    // A click on the button (or text field) once it shows.
    void Click(const std::string& name) {
        ASSERT_TRUE(FramesUntil([&] { return ButtonWindowPoint(name).has_value(); }, 20.0)) << name << " never showed";
        PushClick(*ButtonWindowPoint(name));
        ASSERT_TRUE(Frame());
    }
    // The front-most dialog's one button.
    void DismissDialog() {
        auto point = ButtonWindowPoint("Ok");
        if (!point) point = ButtonWindowPoint("Yes");
        ASSERT_TRUE(point) << "no dialog button";
        PushClick(*point);
        ASSERT_TRUE(Frame());
    }
    // Frames for that long, whatever happens.
    void Pause(double seconds) {
        (void)FramesUntil([] { return false; }, seconds);
    }
    static bool InScene(const char* name) { return engine::SceneManager::GetActiveScene().name == name; }

    SocialServers servers_;
    server::social::SocialServer* social_ = nullptr;
    server::ApiServer* api_ = nullptr;
    std::unique_ptr<server::game::GameServer> game_;
};

TEST_F(PrivateRoomEndToEnd, ACodeSharedByItsAdminSeatsAFriendWhomTheAdminThenRemoves) {
    StartGame(api_->baseUrl());
    ASSERT_TRUE(FramesUntil([] { return InScene(scenes::kHomeScene) && GameVar::PlayerInfoSet; }, 60.0))
        << "the game server never knew the player";

    // The gate: a create needs the social sign-in.
    Click("PrivateButton");
    Click("PrivateCreate");
    ASSERT_TRUE(FramesUntil([] { return Shows("To use this feature you need to login with Facebook."); }, 5.0));
    DismissDialog();
    // A code nobody opened: the server's refusal, word for word.
    Click("PrivateJoin");
    Click("RoomCodeInput");
    e2e::PushText("000000");
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Shows("000000")) << "the typing did not reach the code field";
    Click("PrivateJoinGo");
    ASSERT_TRUE(FramesUntil([] { return Shows("No private room has this code, please check it."); }, 20.0));
    EXPECT_TRUE(InScene(scenes::kHomeScene));
    DismissDialog();
    PushKey(SDLK_ESCAPE);  // the back key closes the panel
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(FramesUntil([] { return !ButtonWindowPoint("PrivateJoinGo"); }, 5.0));

    // A signs in with the social network (the test is the browser); a friend of A's exists.
    {
        app::DriveBrowser browser([this] { Frame(); });
        Click("FacebookLoginButton");
        ASSERT_TRUE(FramesUntil([&] { return browser.opened(); }, 10.0)) << "no login page opened";
        std::string why;
        ASSERT_TRUE(browser.Browse("create", "pw-ann-lee", "Ann Lee", &why)) << why;
    }
    ASSERT_TRUE(FramesUntil([] { return static_cast<bool>(LocalPlayer::isLoggedIn); }, 20.0));
    auto cy = social_->store().CreateUser("Cy Friend", "never-signs-in", 0);
    auto ann = social_->store().UserNamed("Ann Lee");
    ASSERT_TRUE(ann && cy);
    ASSERT_TRUE(social_->store().Befriend(ann->id, cy->id));
    Pause(3.0);  // the game server hears of the social id with the next announcement (every 2 s)

    // Create: the friend list is fetched, the server opens the room, its code shows.
    Click("PrivateButton");
    Click("PrivateCreate");
    ASSERT_TRUE(FramesUntil([] { return !LabelText("RoomCode").empty(); }, 20.0)) << "no code came";
    const std::string code = LabelText("RoomCode");
    ASSERT_EQ(LocalPlayer::friends.size(), 1u);
    EXPECT_EQ(LocalPlayer::friends[0].friendName, "Cy Friend");

    // Share: the code and its line on the clipboard, and a toast that says so.
    Click("PrivateShare");
    char* clip = SDL_GetClipboardText();
    const std::string clipboard = clip ? clip : "";
    SDL_free(clip);
    EXPECT_NE(clipboard.find("Join my Private room using code -:" + code), std::string::npos) << clipboard;
    EXPECT_TRUE(FramesUntil([] { return Shows("Copied to the clipboard!"); }, 2.0));

    // B joins by the code A was shown, waits to be removed, goes home.
    const std::string script =
        "until CONNECT 30\n"
        "wait 6\n"
        "tap PrivateButton\n"
        "tap PrivateJoin\n"
        "tap RoomCodeInput\n"
        "type " +
        code +
        "\n"
        "tap PrivateJoinGo\n"
        "until ROOM CODE : " +
        code +
        " 60\n"
        "until Ann 60\n"
        "until Go to lobby. 120\n"
        "tap Ok\n"
        "until PRIVATE ROOM 30\n";
    auto b = std::async(std::launch::async, Drive, folder, script, std::string());

    Click("PrivatePlay");
    MultiplayerSceneManager3D* room = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            room = MultiplayerSceneManager3D::instance;
            return InScene("MultiplayerScene3D") && room && room->isPrivateRoom;
        },
        40.0))
        << "the table of the room never opened";
    ASSERT_TRUE(FramesUntil([] { return Shows("ROOM CODE : "); }, 20.0));
    EXPECT_TRUE(Shows("ROOM CODE : " + code)) << "the label shows the code the players type";
    MultiplayerScenePlayer3D* guest = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            for (MultiplayerScenePlayer3D* seat : room->roomPlayers)
                if (seat && seat->occupied() && seat->playerToken != LocalPlayer::serverID) guest = seat;
            return guest != nullptr;
        },
        120.0))
        << "B never sat down";
    EXPECT_TRUE(room->roomPlayers[0]->Adminbox && room->roomPlayers[0]->Adminbox->activeSelf()) << "A is the admin";
    EXPECT_FALSE(guest->Adminbox && guest->Adminbox->activeSelf());
    Pause(2.0);  // the seats' pictures and chips settle before the picture is taken
    if (const char* shot = std::getenv("SICBO_PRIVATE_ROOM_SHOT")) {
        fe->RequestRedraw();
        ASSERT_TRUE(Frame());
        fe->Screenshot().WritePng(shot);
    }

    // The admin invites the friend from the friend list, which shows the friend's picture from the
    // social network's picture cache (the one the rankings and gifts use).
    Click("InviteButton");
    auto rowPicture = []() -> engine::Image* {
        for (engine::Image* image : engine::FindObjectsOfType<engine::Image>()) {
            engine::GameObject* go = image->gameObject();
            engine::Transform* parent = go->transform()->parent();
            if (go->name == "Picture" && go->activeInHierarchy() && parent && parent->gameObject()->name == "Friend1")
                return image;
        }
        return nullptr;
    };
    ASSERT_TRUE(FramesUntil([&] { return rowPicture() && rowPicture()->sprite; }, 10.0)) << "no friend's picture";
    std::shared_ptr<engine::Sprite> cached;
    FetchSocialProfilePicture(LocalPlayer::friends[0].friendFacebookID,
                              [&](std::shared_ptr<engine::Sprite> sprite) { cached = std::move(sprite); });
    ASSERT_TRUE(FramesUntil([&] { return cached != nullptr; }, 5.0));
    EXPECT_EQ(rowPicture()->sprite, cached) << "the row's picture is not the cache's picture of that friend";
    Click("Friend1");
    EXPECT_TRUE(FramesUntil([] { return Shows("Invitation sent!"); }, 2.0));
    Click("FriendsClose");

    // The admin removes B from B's seat.
    Click("Seat" + std::to_string(guest->index));
    Click("RemovePlayer");
    EXPECT_TRUE(FramesUntil([] { return Shows("Player removed!"); }, 2.0));
    ASSERT_TRUE(
        FramesUntil([&] { return b.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 120.0));
    const DriveRun run = b.get();
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? run.log : run.lines.back().dump()) << run.log;
    EXPECT_TRUE(SawBothSeatsAt(run, code)) << "B never saw both seats taken";
    EXPECT_EQ(run.lines.back().value("scene", ""), scenes::kHomeScene) << "B is not back at home";
}

TEST_F(PrivateRoomEndToEnd, AFriendsInvitationIsAnsweredFromTheHomeScreen) {
    const char* shots = std::getenv("SICBO_E2E_SHOTS");
    const bool keepShots = shots && *shots;
    StartGame(api_->baseUrl(), nullptr, {1280, 720});
    ASSERT_TRUE(FramesUntil([] { return InScene(scenes::kHomeScene) && GameVar::PlayerInfoSet; }, 60.0))
        << "the game server never knew the player";
    {
        app::DriveBrowser browser([this] { Frame(); });
        Click("FacebookLoginButton");
        ASSERT_TRUE(FramesUntil([&] { return browser.opened(); }, 10.0)) << "no login page opened";
        std::string why;
        ASSERT_TRUE(browser.Browse("create", "pw-zed-quill", "Zed Quill", &why)) << why;
    }
    ASSERT_TRUE(FramesUntil([] { return static_cast<bool>(LocalPlayer::isLoggedIn); }, 20.0));
    RoomInvitationInbox* inbox = RoomInvitationInbox::instance;
    HomeSceneInvitation* dialog = HomeSceneInvitation::instance;
    ASSERT_TRUE(inbox && dialog);
    ASSERT_TRUE(FramesUntil([] { return !engine::Modal::front(); }, 15.0)) << "the sign-in's dialog stayed";
    const auto nothingJoined = [] {
        return InScene(scenes::kHomeScene) && PrivateRoomLogic::instance &&
               PrivateRoomLogic::instance->pending().empty();
    };

    // Hostile invitations, as the link hands them over: no code is refused unseen; an over-long
    // name full of markup is shown plain and cut; NO closes it and nothing is joined.
    auto deliver = [](const json::Json& message) {
        ServerResponseHandler::DeserializeAndBroadcastResponse(message.dump(), "invite_private_room");
    };
    deliver({{"type", "invite_private_room"}, {"friend_name", "Mallory"}, {"room_name", "<b></b>  "}});
    Pause(1.0);
    EXPECT_FALSE(dialog->showing()) << "an invitation without a code showed";
    EXPECT_EQ(inbox->size(), 0u);
    deliver({{"type", "invite_private_room"},
             {"friend_name", "<color=#ff0000><size=200>Mallory</size></color>\n" + std::string(400, 'M')},
             {"room_name", "424242"}});
    ASSERT_TRUE(FramesUntil([&] { return dialog->showing(); }, 5.0));
    const std::string sender = dialog->SenderText->text;
    EXPECT_EQ(sender.find('<'), std::string::npos) << sender;
    // The markup gone, the line break a space, cut to the longest name shown.
    EXPECT_EQ(dialog->shown().sender, "Mallory " + std::string(13, 'M') + "...");
    EXPECT_EQ(dialog->shown().sender.size(), room_invitation::kMaxNameChars);
    EXPECT_TRUE(Shows("ROOM CODE : 424242"));
    Click("InvitationNo");
    EXPECT_FALSE(dialog->showing());
    Pause(1.5);
    EXPECT_TRUE(nothingJoined());
    EXPECT_FALSE(Shows("ROOM CODE : 424242"));

    // The admin (the driven game) signs in, opens a room and invites this player from its friend
    // list twice; it stays until this player sits down.
    std::string script =
        "until CONNECT 30\n"
        "wait 5\n"
        "tap FacebookLoginButton\n"
        "browser create pw-ann-lee Ann Lee\n"
        "wait 6\n"
        "tap PrivateButton\n"
        "tap PrivateCreate\n"
        "until YOUR ROOM CODE 30\n"
        "tap PrivatePlay\n"
        "until ROOM CODE : 60\n"
        "wait 2\n"
        "tap InviteButton\n"
        "until Zed Quill 10\n"
        "wait 3\n";
    if (keepShots) script += "shot friend-list\n";
    script +=
        "tap Friend1\n"
        "until Invitation sent! 5\n"
        "wait 12\n"
        "tap Friend1\n"
        "until Invitation sent! 5\n"
        "tap FriendsClose\n"
        "until Zed 120\n"
        "wait 8\n";
    const std::string options = keepShots ? std::string(" --offscreen --screenshot-dir ") + shots : std::string();
    auto admin = std::async(std::launch::async, Drive, folder, script, options);
    // Friends once the admin's account exists, before it opens the room (its gate fetches them).
    std::optional<server::social::User> ann;
    ASSERT_TRUE(FramesUntil([&] { return (ann = social_->store().UserNamed("Ann Lee")).has_value(); }, 90.0))
        << "the admin never signed in";
    auto zed = social_->store().UserNamed("Zed Quill");
    ASSERT_TRUE(zed);
    ASSERT_TRUE(social_->store().Befriend(ann->id, zed->id));

    // The first invitation: who and which room; NO, and nothing is joined.
    ASSERT_TRUE(FramesUntil([&] { return dialog->showing(); }, 120.0)) << "no invitation came";
    EXPECT_TRUE(Shows("Ann invites you to a private room")) << dialog->SenderText->text;
    const std::string code = dialog->shown().code;
    EXPECT_EQ(code.size(), 6u) << code;
    EXPECT_TRUE(Shows("ROOM CODE : " + code));
    Click("InvitationNo");
    Pause(2.0);
    EXPECT_TRUE(nothingJoined());
    EXPECT_FALSE(dialog->showing());

    // The second: JOIN takes the panel's join by that code, and both sit at the room.
    ASSERT_TRUE(FramesUntil([&] { return dialog->showing(); }, 40.0)) << "no second invitation came";
    EXPECT_EQ(dialog->shown().code, code);
    if (keepShots) {
        fe->RequestRedraw();
        ASSERT_TRUE(Frame());
        fe->Screenshot().WritePng((fs::path(shots) / "invitation.png").string());
    }
    Click("InvitationJoin");
    MultiplayerSceneManager3D* room = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            room = MultiplayerSceneManager3D::instance;
            return InScene("MultiplayerScene3D") && room && room->isPrivateRoom;
        },
        40.0))
        << "the invited room's table never opened";
    ASSERT_TRUE(FramesUntil([] { return Shows("ROOM CODE : "); }, 20.0));
    EXPECT_TRUE(Shows("ROOM CODE : " + code));
    bool adminSeated = false;
    ASSERT_TRUE(FramesUntil(
        [&] {
            for (MultiplayerScenePlayer3D* seat : room->roomPlayers)
                if (seat && seat->occupied() && seat->playerToken != LocalPlayer::serverID) adminSeated = true;
            return adminSeated;
        },
        30.0))
        << "the admin is not at this table";
    EXPECT_EQ(inbox->size(), 0u) << "an answered invitation stayed";

    ASSERT_TRUE(
        FramesUntil([&] { return admin.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 120.0));
    const DriveRun run = admin.get();
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? run.log : run.lines.back().dump()) << run.log;
    EXPECT_TRUE(SawBothSeatsAt(run, code)) << "the admin never saw both seats taken";
}

}  // namespace
}  // namespace sicbo::testing

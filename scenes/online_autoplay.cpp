/*
 * Plays the multiplayer game without a person, by tapping the real buttons and the felt, and
 * reports each round as one line of JSON. OnlineClient first points the process at the chosen
 * server with a fresh player, then Join takes a seat through the lobby or by a private code,
 * PlayRound bets and waits for the settlement, and Leave returns to the home screen. Waiting is
 * done by running frames until a condition holds or real time runs out, so scenes can change
 * during any wait and their objects are looked up again afterwards. A failed step returns false or
 * no value, usually with the reason in error(). The client changes process-wide settings, so one
 * should live at a time.
 */
#include "scenes/online_autoplay.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <thread>

#include <time.h>

#include <unistd.h>

#include "common/json_record.h"
#include "common/settings.h"
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "home/home_scene_lobby.h"
#include "home/home_scene_ui_handler.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "multi/room_join.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "rules/bet_key.h"
#include "scenes/multiplayer_scene.h"
#include "scenes/scene_builders.h"
#include "scenes/ui_kit.h"
#include "shell/exit_dialog.h"
#include "shell/loading_bars.h"
#include "tablegui/table_gui.h"

namespace sicbo::scenes {
namespace {

constexpr const char* kOnlineJoinScene = "OnlineJoin";

using SteadyClock = std::chrono::steady_clock;

// These lookups give null while the table scene is not loaded. They are called afresh instead of
// being kept, because a frame may replace or remove the scene.
MultiplayerSceneManager3D* Room() { return MultiplayerSceneManager3D::instance; }
MultiplayerSceneTable3D* Table() { return MultiplayerSceneTable3D::instance; }
MultiplayerSceneUIHandler3D* SceneUI() { return MultiplayerSceneUIHandler3D::instance; }
MultiplayerScenePlayer3D* LocalSeat() { return Room() ? Room()->LocalSeat() : nullptr; }

// A place is a bet key followed by one seat character, so dropping the last character gives the
// key. The local seat's places end in "1", which is why the bets are read below as key + "1".
std::string KeyOfPlace(const std::string& place) { return place.substr(0, place.size() - 1); }

// Adds up the positive amounts per key and leaves out places holding zero, so a spot that was
// staked and then cleared does not appear in the report.
std::map<std::string, int64_t> ShownBets(const MultiplayerScenePlayer3D& seat) {
    std::map<std::string, int64_t> bets;
    for (const auto& [place, amount] : seat.betValue)
        if (amount > 0) bets[KeyOfPlace(place)] += amount;
    return bets;
}

// Processor time of the calling thread, not wall time: sleeping and the work of other threads do
// not count. The frame callback therefore gets the cost of the frame itself.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Frames at the pace of real time: the game server's rounds run on the wall clock.
class RealTimeFrames {
public:
    RealTimeFrames(engine::Harness& harness, double fps, float speed, std::function<void(double)> onFrame)
        : harness_(harness), fps_(fps), speed_(speed), onFrame_(std::move(onFrame)) {}
    // Runs one frame with the time that really passed since the previous one, then sleeps out the
    // rest of the period. The frame rate must be above zero, as it divides both here and in the
    // sleep.
    void Frame() {
        const auto now = SteadyClock::now();
        double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        // A gap of more than a quarter of a second, such as after a scene load, is replaced by one
        // nominal step so the game does not leap ahead. At 50 frames a second, a stall of 2
        // seconds advances the game by 0.02.
        if (dt <= 0.0 || dt > 0.25) dt = 1.0 / fps_;
        // Set again before each frame, so a scene that changes the time scale does not keep its
        // own value for the next one.
        engine::Time::timeScale = speed_;
        if (onFrame_) {
            const double start = ThreadCpuSeconds();
            harness_.Frame(dt);
            onFrame_(ThreadCpuSeconds() - start);
        } else {
            harness_.Frame(dt);
        }
        // The sleep counts from the start of the frame, so work is part of the period: at 50
        // frames a second a frame that took 5 ms sleeps for 15, and one that took over 20 does not
        // sleep.
        std::this_thread::sleep_until(
            now + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / fps_)));
    }
    // The condition is tested before the first frame, so one that already holds costs nothing. The
    // limit is in real seconds whatever the game speed, and it is checked between frames, so a
    // slow frame can overrun it. A condition that is always false turns this into a plain wait.
    bool Until(const std::function<bool()>& pred, double realSeconds) {
        const auto end = SteadyClock::now() +
                         std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(realSeconds));
        while (!pred()) {
            if (SteadyClock::now() > end) return false;
            Frame();
        }
        return true;
    }

private:
    engine::Harness& harness_;
    double fps_;
    float speed_;
    std::function<void(double)> onFrame_;
    SteadyClock::time_point last_ = SteadyClock::now();
};

}  // namespace

struct OnlineClient::Impl {
    // The choices of chips and spots come from this generator, separate from the engine's shared
    // one, which the constructor seeds as well. Random draws made by the game therefore do not
    // shift the script's choices.
    Impl(engine::Harness& harness, const OnlineAutoplayOptions& o)
        : options(o), frames(harness, o.fps, o.gameSpeed, o.onFrame), rng(o.seed * 0x9E3779B97F4A7C15ULL + 0x3C0) {}

    OnlineAutoplayOptions options;
    RealTimeFrames frames;
    engine::Rng rng;
    std::string error;
    std::filesystem::path folder;
    // True when the folder is a temporary one made for this run. The destructor then deletes it,
    // while a folder under the caller's data directory stays.
    bool ownFolder = false;
    engine::LogSink previousSink;
    bool wasLogging = false;
    engine::GameObject* link = nullptr;
};

// Prepares the process in a fixed order: log and folder, server settings and storage, the player,
// then the socket and the scenes. The destructor restores the log state and the time scale, but
// the server settings and the storage path remain as set here.
OnlineClient::OnlineClient(engine::Harness& harness, const OnlineAutoplayOptions& options)
    : impl_(std::make_unique<Impl>(harness, options)) {
    Impl& m = *impl_;
    // In quiet mode informational lines are dropped and the rest go to the error stream, which
    // keeps them apart from the JSON when that goes to standard output. The length is passed along
    // because a string_view need not end in a zero byte.
    if (options.quiet)
        m.previousSink = engine::SetLogSink([](engine::LogLevel level, std::string_view line) {
            if (level != engine::LogLevel::Info)
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        });
    m.wasLogging = GameVar::IsLogActive;
    m.folder =
        options.dataDir.empty() ? std::filesystem::path() : std::filesystem::path(options.dataDir) / "online-autoplay";
    m.ownFolder = m.folder.empty();
    // The process id and the seed in the name keep runs side by side from sharing a folder, as
    // long as they differ in one of the two.
    if (m.ownFolder)
        m.folder = std::filesystem::temp_directory_path() /
                   ("sicbo-online-" + std::to_string(::getpid()) + "-" + std::to_string(options.seed));
    std::error_code ec;
    // Whatever an earlier run left in this folder is deleted, also when it lies under the caller's
    // data directory. The error code form keeps a failed removal or creation from throwing.
    std::filesystem::remove_all(m.folder, ec);
    std::filesystem::create_directories(m.folder, ec);

    std::string host;
    int port = 0;
    // The result is not read here. RunOnlineAutoplay has checked the same string beforehand, and
    // code that builds a client directly must pass an address that ParseWsUrl accepts.
    ParseWsUrl(options.server, host, port);
    if (options.screenWidth > 0 && options.screenHeight > 0)
        engine::Screen::SetResolution(options.screenWidth, options.screenHeight);
    Settings::Global().Set("gameserver.host", host);
    Settings::Global().Set("gameserver.port", port);
    Settings::Global().Set("gameserver.useLocalhost", false);
    // The storage path must be set before DeleteAll, so that the wipe hits this run's file and not
    // the preferences of a person playing on the same machine.
    engine::PlayerPrefs::SetStoragePath((m.folder / "prefs.json").string());
    engine::PlayerPrefs::DeleteAll();
    GameVar::Reset();
    LocalPlayer::Reset();
    ServerResponseHandler::Reset();
    engine::Random::InitState(options.seed);
    // Loading comes before the fields below are set, since it would otherwise overwrite them.
    // Saving afterwards puts the scripted identity into the fresh storage.
    LocalPlayer::LoadLocalPlayer();
    // Without a given id, the seed and the process id make one: seed 7 in process 4242 gives
    // "auto-7-4242". Parallel runs then appear to the server as different players.
    LocalPlayer::serverID = options.serverId.empty()
                                ? "auto-" + std::to_string(options.seed) + "-" + std::to_string(::getpid())
                                : options.serverId;
    LocalPlayer::gameTicket = options.ticket;
    LocalPlayer::name = "Auto " + std::to_string(options.seed);
    LocalPlayer::balance = options.balance;
    LocalPlayer::SaveLocalPlayer();
    if (options.quiet) GameVar::IsLogActive = false;

    // The socket object is created after the host, the port and the player's identity are in
    // place, so it cannot start from older values.
    m.link = engine::GameObject::Create("CoreWebSocket");
    m.link->AddComponent<CoreWebSocket>();
    RegisterHomeScene(options.scene);
    RegisterMultiplayerScenes(options.scene);
    // The scripted player's way into a private room: a bare screen with the room join on it
    // (the home screen's private-room panel is a person's way).
    engine::SceneManager::RegisterScene(kOnlineJoinScene,
                                        [] { ui::SceneFrame(engine::Color::Bytes(10, 36, 24), 1.0f); });
}

OnlineClient::~OnlineClient() {
    Impl& m = *impl_;
    if (m.link) engine::Destroy(m.link);
    // One more frame lets the destruction of the socket object take effect while the folder and
    // the log filter are still there. The time scale is reset after it, because Frame sets the
    // scale each time.
    Frame();
    engine::Time::timeScale = 1.0f;
    std::error_code ec;
    if (m.ownFolder) std::filesystem::remove_all(m.folder, ec);
    GameVar::IsLogActive = m.wasLogging;
    if (m.options.quiet) engine::SetLogSink(m.previousSink);
}

const std::string& OnlineClient::error() const { return impl_->error; }
void OnlineClient::Frame() { impl_->frames.Frame(); }
bool OnlineClient::Until(const std::function<bool()>& pred, double realSeconds) {
    return impl_->frames.Until(pred, realSeconds);
}

namespace {

// The text of the front-most dialog (its first child is the message), or "".
std::string FrontDialogText() {
    const engine::Modal* modal = engine::Modal::front();
    if (!modal || modal->transform()->children().empty()) return "";
    const auto* text = modal->transform()->children().front()->gameObject()->GetComponent<engine::Text>();
    return text ? text->text : "";
}

bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }

}  // namespace

// A private code takes precedence: when one is given, the room number is not used.
bool OnlineClient::Join() { return impl_->options.privateRoom.empty() ? JoinFromLobby() : JoinPrivateRoom(); }

// A public room as a person joins it: the home screen, "MultiplayerButton", the room's join
// button in the lobby.
bool OnlineClient::JoinFromLobby() {
    Impl& m = *impl_;
    const int room = m.options.room;
    engine::SceneManager::LoadScene(kHomeScene);
    // PlayerInfoSet marks that the server has answered about the player, which is more than an
    // open socket. On a timeout the state of the socket decides which of the two messages is
    // reported.
    const bool announced =
        Until([] { return engine::SceneManager::GetActiveScene().name == kHomeScene && GameVar::PlayerInfoSet; },
              MultiplayerRoomJoin::kTimeoutSeconds);
    if (!announced) {
        const bool open = CoreWebSocket::instance && CoreWebSocket::instance->IsConnectionOpen();
        m.error = open ? "the game server did not answer the player's information"
                       : "cannot connect to the game server at " + m.options.server;
        return false;
    }
    // The home screen's pieces go when the table's scene loads, which can happen on any frame
    // after a tap: they are looked up afresh after every frame, never held across one.
    auto* home = HomeSceneUIHandler::instance;
    if (home && Shown(home->couchcasepanel) && !Click("SkipButton")) return false;
    if (m.options.onStage) {
        // The splash closes on the server's answer.
        Until(
            [] {
                // The result of this wait is ignored on purpose: the stage callback runs after at
                // most five seconds even if the splash stays up. The callback belongs to the
                // option, so a run without it skips the wait.
                auto* h = HomeSceneUIHandler::instance;
                return !h || !Shown(h->SplashLoadingscreen->gameObject());
            },
            5.0);
        m.options.onStage("home");
    }
    if (!Click("MultiplayerButton")) return false;
    const bool listed = Until(
        [] {
            auto* l = HomeSceneLobby::instance;
            return l && l->listReceived();
        },
        10.0);
    if (!listed) {
        m.error = "the lobby never listed the server's rooms";
        return false;
    }
    Frame();  // the bars of the list are in place
    if (m.options.onStage) m.options.onStage("lobby");
    const size_t listedRooms = HomeSceneLobby::instance ? HomeSceneLobby::instance->Bars().size() : 0;
    // Rooms count from zero, so room 3 needs at least four bars. The negative case is tested
    // first, because the cast would turn it into a huge number.
    if (room < 0 || static_cast<size_t>(room) >= listedRooms) {
        m.error = "the lobby has no room " + std::to_string(room) + " (it lists " + std::to_string(listedRooms) + ")";
        return false;
    }
    // A tap took when the lobby sent a join request: the server's answer may already have come
    // back (and cleared the lobby's "join pending" mark) or taken the player off the home screen.
    const int joinsBefore = HomeSceneLobby::instance->joinsSent();
    // A missing lobby counts as success, since it goes away with the home scene once the table
    // loads. The same test protects the loop below: when it returns false there, the lobby exists
    // and its bars can be read.
    auto tapTook = [joinsBefore] {
        auto* l = HomeSceneLobby::instance;
        return !l || engine::SceneManager::GetActiveScene().name != kHomeScene || l->JoinRoomClicked ||
               l->joinsSent() > joinsBefore;
    };
    // A person waits out a moment offline before tapping: the join asks for the internet check,
    // the server's knowledge of the player and an open socket, which a busy machine can take a
    // few seconds to give back; and a tap that did not take (the list still settling) is tapped
    // again a moment later.
    auto ready = [] {
        return GameVar::isConneccted && GameVar::PlayerInfoSet && CoreWebSocket::instance &&
               CoreWebSocket::instance->IsConnectionOpen();
    };
    std::string shown;
    for (int attempt = 0; attempt < 5 && !tapTook(); ++attempt) {
        Until(ready, MultiplayerRoomJoin::kTimeoutSeconds);
        // From the second attempt on, a full second passes first, which gives a rebuilding list
        // time to settle. The test after it catches a join that got through during the wait, so no
        // second request is sent.
        if (attempt > 0) Until([] { return false; }, 1.0);
        if (tapTook()) break;
        // The list is rebuilt while it is shown: its bars are looked up again for every tap.
        const std::vector<MultiplayerLobbyBar*> now = HomeSceneLobby::instance->Bars();
        if (static_cast<size_t>(room) >= now.size()) break;
        engine::Button* join = now[static_cast<size_t>(room)]->JoinButton;
        const glm::vec2 point = join->gameObject()->rectTransform()->ScreenCenter();
        // Pressed and released on frames of their own, as a finger does.
        engine::Input::InjectPointerMove(point);
        Frame();
        engine::Input::InjectPointerDown(point);
        Frame();
        engine::Input::InjectPointerUp(point);
        Frame();
        // Too small a balance ends the attempt at once, since tapping again would not change it.
        if (auto* l = HomeSceneLobby::instance; l && Shown(l->NotEnoughCoinsPop)) {
            m.error = "the balance is below the limit of room " + std::to_string(room);
            return false;
        }
        if (!tapTook()) shown = FrontDialogText();
    }
    if (!tapTook()) {
        m.error = "the tap on room " + std::to_string(room) + "'s join button did not ask for a seat" +
                  (GameVar::isConneccted ? "" : " (the game is offline)") +
                  (shown.empty() ? "" : " (the screen shows \"" + shown + "\")");
        return false;
    }
    std::string refusal;
    // Waits for either of two outcomes: a refusal while the home scene is still up, or an occupied
    // seat with the loading screen gone. Both make the wait return true, so success also needs an
    // empty refusal.
    const bool seated = Until(
        [&] {
            if (engine::SceneManager::GetActiveScene().name == kHomeScene) {
                refusal = FrontDialogText();
                auto* l = HomeSceneLobby::instance;
                auto* h = HomeSceneUIHandler::instance;
                const bool loading = h && h->loadingscreen && Shown(h->loadingscreen->gameObject());
                // No dialog, no pending join, no loading screen and no scene about to load means
                // the lobby has given up silently, so a reason is supplied here.
                if (refusal.empty() && l && !l->JoinRoomClicked && !loading && !engine::SceneManager::loadPending())
                    refusal = "the game server did not seat the player in time";
                return !refusal.empty();
            }
            return Room() && LocalSeat() && LocalSeat()->occupied() && !Room()->LoadingScreenUp();
        },
        HomeSceneLobby::kJoinTimeoutSeconds + 70.0);
    if (seated && refusal.empty()) return true;
    m.error = refusal.empty() ? "the table did not open" : refusal;
    return false;
}

// A private room by its code, from a bare screen with the room join on it (the code comes from
// the test that opened the room).
bool OnlineClient::JoinPrivateRoom() {
    Impl& m = *impl_;
    engine::SceneManager::LoadScene(kOnlineJoinScene);
    Until([] { return engine::SceneManager::GetActiveScene().name == kOnlineJoinScene; }, 10.0);
    engine::GameObject* joinObject = engine::GameObject::Create("RoomJoin");
    auto* join = joinObject->AddComponent<MultiplayerRoomJoin>();
    join->privateRoom = m.options.privateRoom;
    // The join object can disappear when the table scene loads, so it is watched through a handle,
    // and its failure text is copied out on the frame it is seen.
    engine::ObjectRef<MultiplayerRoomJoin> joinRef = join;
    std::string failure;
    const bool seated = Until(
        [&] {
            if (joinRef && !joinRef->failure.empty()) failure = joinRef->failure;
            return !failure.empty() || (Room() && LocalSeat() && LocalSeat()->occupied() && !Room()->LoadingScreenUp());
        },
        MultiplayerRoomJoin::kTimeoutSeconds + 70.0);
    if (seated && failure.empty()) return true;
    m.error = failure.empty() ? "the table did not open" : failure;
    return false;
}

// Taps a button by name and runs one frame so the tap takes effect. After that frame the button
// may no longer exist, so its pointer is compared with null and not followed.
bool OnlineClient::Click(const std::string& name) {
    engine::Button* b = engine::UI::ClickButtonNamed(name);
    Frame();
    if (!b) impl_->error = "button \"" + name + "\" is not there to tap";
    return b != nullptr;
}

void OnlineClient::DismissDialogs() {
    // Answering one dialog may bring up another, so the search repeats after each frame until a
    // pass finds nothing to press. The limit of eight keeps a dialog that keeps returning from
    // holding the script forever.
    for (int guard = 0; guard < 8; ++guard) {
        bool answered = false;
        for (ExitDialog* dialog : engine::FindObjectsOfType<ExitDialog>()) {
            engine::Transform* ok = dialog->transform()->Find("Ok");
            if (!ok || !ok->gameObject()->activeInHierarchy() || !ok->gameObject()->rectTransform()) continue;
            if (engine::UI::Click(ok->gameObject()->rectTransform()->ScreenCenter())) answered = true;
        }
        Frame();
        if (!answered) return;
    }
}

namespace {

// The name of the view alone does not show that the camera has arrived, so its distance to the
// betting position is tested as well. Touch points are computed from the camera, and one taken
// during the move would miss the spot.
bool CameraOnFelt() {
    const MultiplayerSceneUIHandler3D* ui = SceneUI();
    const engine::Camera* cam = ui ? ui->camera() : nullptr;
    return ui && cam && ui->currentView == "betting" &&
           glm::distance(cam->transform()->position(), ui->bettingViewPos) < 1e-3f;
}

}  // namespace

// Presses the screen point of a bet spot, after waiting up to five seconds for any widget over it
// to go. True means the touch was delivered, not that it staked or cleared something: callers
// compare the seat's bets before and after.
bool OnlineClient::TouchSpot(const std::string& key) {
    MultiplayerSceneTable3D* table = Table();
    const engine::Camera* cam = engine::Camera::main();
    if (!table || !table->tableGUI || !cam) return false;
    const auto point = table->tableGUI->ScreenPointOfSpot(key, *cam);
    if (!point) {
        impl_->error = "spot \"" + key + "\" is not on the screen";
        return false;
    }
    if (!Until([&] { return !engine::UI::IsPointerOverUI(*point); }, 5.0)) {
        impl_->error = "spot \"" + key + "\" stays covered";
        return false;
    }
    engine::Input::InjectPointerDown(*point);
    engine::Input::InjectPointerUp(*point);
    Frame();
    return true;
}

// Betting counts as open with at least 2 on the clock, which leaves time for a touch to be handled
// before the close. The loading screen, the reconnection panel and an open dialog each rule it out
// as well.
bool OnlineClient::WindowOpen() const {
    const MultiplayerSceneTable3D* table = Table();
    const MultiplayerSceneUIHandler3D* ui = SceneUI();
    const MultiplayerSceneManager3D* room = Room();
    return table && ui && room && table->canPlaceBets && ui->clock >= 2.0f && !room->LoadingScreenUp() &&
           !room->ReconnectionPanelUp() && !engine::Modal::front();
}

// Stakes one random affordable chip on a random spot. False with an empty error means there was
// nothing to stake or the window closed, and PlayRound then simply stops betting. False with an
// error set ends the round as failed.
bool OnlineClient::PlaceChip() {
    Impl& m = *impl_;
    MultiplayerSceneTable3D* table = Table();
    MultiplayerScenePlayer3D* seat = LocalSeat();
    if (!table || !seat) return false;
    std::vector<int> slots;
    for (int slot = 0; slot < 4; ++slot) {
        const int64_t v = table->ChipValueOfSlot(slot);
        // A chip must fit the player's balance, the balance shown at the seat and the room left
        // under the table's limit. With a limit of 1000 and 950 already staked, a chip of 100 is
        // left out and one of 50 stays.
        if (v > 0 && v <= LocalPlayer::balance && v <= seat->playerBalance &&
            table->totalbetvalue + v <= GameVar::joinedUpperLimit)
            slots.push_back(slot);
    }
    if (slots.empty()) return false;
    const int slot = slots[static_cast<size_t>(m.rng.Range(0, static_cast<int>(slots.size())))];
    // The chip's button is tapped just when another value is selected, so a chip already chosen is
    // not tapped again.
    if (table->selectedChipValue != table->ChipValueOfSlot(slot) &&
        !Click(MultiplayerSceneTable3D::ChipButtonName(slot)))
        return false;
    const std::string key(rules::kBetKeys[static_cast<size_t>(m.rng.Range(0, static_cast<int>(rules::kBetCount)))]);
    const int64_t before = seat->BetValue(key + "1");
    if (!WindowOpen() || !TouchSpot(key)) return false;
    // The stake must grow by exactly the chip's value. If it did not and betting has closed
    // meanwhile, the touch came too late, which is no error.
    if (seat->BetValue(key + "1") != before + table->ChipValueOfSlot(slot)) {
        if (!table->canPlaceBets) return false;  // the window closed under the finger
        m.error = "the touch on \"" + key + "\" did not stake it";
        return false;
    }
    return true;
}

// Plays one full round, from the start of a new one to the settled balance, and returns its
// record. Failures leave the reason in error and give no value.
std::optional<OnlineRound> OnlineClient::PlayRound(int index) {
    Impl& m = *impl_;
    MultiplayerSceneManager3D* room = Room();
    if (!room) {
        m.error = "not at a table";
        return std::nullopt;
    }
    DismissDialogs();
    // From the start of a round of our own, so the balance before is before any chip.
    const int starts = room->roundStarts;
    if (!Until([&] { return Room() && Room()->roundStarts > starts; }, 90.0)) {
        m.error = "no round started";
        return std::nullopt;
    }
    // Fetched again after the wait, during which the scene could have changed. The balance and the
    // two counters are then noted before any chip is placed, as the results are measured against
    // them.
    room = Room();
    MultiplayerScenePlayer3D* seat = room->LocalSeat();
    MultiplayerSceneTable3D* table = Table();
    OnlineRound r;
    r.round = index;
    r.balance_before = seat->playerBalance;
    const int64_t bonusesBefore = seat->visitLevelBonuses;
    const int balanceUpdates = seat->serverBalanceUpdates;
    Until([&] { return WindowOpen() && CameraOnFelt(); }, 10.0);
    DismissDialogs();

    if (!table->betHistory.empty() && m.rng.value() < 0.25f && WindowOpen()) Click("rebet");
    // The upper bound is excluded, as in the index draws, so this gives one to four chips.
    const int chips = m.rng.Range(1, 5);
    for (int i = 0; i < chips && WindowOpen(); ++i)
        if (!PlaceChip()) {
            if (!m.error.empty()) return std::nullopt;
            break;
        }
    // Sometimes one spot back in clear mode, now and then everything back.
    std::vector<std::string> staked;
    for (const auto& [place, amount] : seat->betValue)
        if (amount > 0) staked.push_back(KeyOfPlace(place));
    // At least two staked spots are required, so that clearing one still leaves a bet for the
    // round.
    if (staked.size() >= 2 && m.rng.value() < m.options.clearChance && WindowOpen()) {
        const std::string& key = staked[static_cast<size_t>(m.rng.Range(0, static_cast<int>(staked.size())))];
        if (Click("clear") && TouchSpot(key)) {
            if (seat->BetValue(key + "1") != 0 && table->canPlaceBets) {
                m.error = "clear mode did not take back \"" + key + "\"";
                return std::nullopt;
            }
            ++r.cleared;
        }
        // The same button switches clear mode off again. Without this second tap, later touches on
        // the felt would take chips back instead of placing them.
        Click("clear");
    }
    // Clearing everything is three times rarer than clearing one spot: a chance of 0.3 becomes
    // 0.1. One new chip follows if the window is still open, so the round usually keeps a stake.
    if (m.rng.value() < m.options.clearChance / 3.0 && WindowOpen() && seat->SumOfBets() > 0) {
        Click("clearall");
        Until([&] { return seat->SumOfBets() == 0 || !table->canPlaceBets; }, 3.0);
        if (seat->SumOfBets() == 0) ++r.cleared_all;
        if (WindowOpen()) PlaceChip();
    }
    // The link is cut just when stakes are on the table, so the round tests how bets and credits
    // come through a reconnection.
    if (m.options.dropChance > 0.0 && m.rng.value() < m.options.dropChance && WindowOpen() && seat->SumOfBets() > 0) {
        r.dropped = true;
        if (CoreWebSocket* socket = CoreWebSocket::instance) socket->DisconnectSocket();
    }

    // Betting closes with the server's clock; what lies on the table then is the round's.
    if (!Until([&] { return !Table() || !Table()->canPlaceBets; }, 60.0)) {
        m.error = "betting never closed";
        return std::nullopt;
    }
    for (const auto& [key, amount] : ShownBets(*seat)) r.stakes[key] = amount;
    for (MultiplayerScenePlayer3D* s : room->roomPlayers)
        if (s && s->occupied()) r.seats.push_back({s->playerToken, s->playerName, 0, ShownBets(*s)});
    const int settlements = seat->settlements;
    // The round ends with the server's figure for the seat (or, when the connection lost
    // it, with the next round's start).
    const int startsNow = room->roundStarts;
    if (!Until([&] { return seat->serverBalanceUpdates > balanceUpdates || room->roundStarts > startsNow; }, 90.0)) {
        m.error = "the round was never settled";
        return std::nullopt;
    }
    Until([&] { return !seat->settling(); }, 30.0);
    // Credits are taken over only if the settlement counter moved since betting closed. Otherwise
    // lastCredits would still be those of an earlier round.
    if (seat->settlements > settlements) r.credits = seat->lastCredits;
    r.dice = room->lastDice;
    r.level_bonus = seat->visitLevelBonuses - bonusesBefore;
    r.balance_after = seat->playerBalance;
    // A server balance of -1 in the record means that the server has sent no figure for this seat.
    r.server_balance = seat->lastServerBalance.value_or(-1);
    r.credit_backs = room->creditBacks;
    // Seats are matched by token instead of position, since players may have left or moved since
    // the bets were noted. For a player who is gone the balance stays 0.
    for (auto& view : r.seats)
        if (MultiplayerScenePlayer3D* s = room->SeatOfToken(view.token)) view.balance = s->playerBalance;
    return r;
}

bool OnlineClient::Leave() {
    DismissDialogs();
    // The back button brings up a question, and its "Yes" starts the leaving. Dialogs are
    // dismissed beforehand so that the back button is not covered.
    if (!Click("BackButton") || !Click("Yes")) return false;
    if (!Until([] { return engine::SceneManager::GetActiveScene().name == kHomeScene; }, 10.0)) {
        impl_->error = "leaving did not reach the home scene";
        return false;
    }
    // The leave request is on its way before the link closes.
    Until([] { return false; }, 0.3);
    return true;
}

bool ParseWsUrl(const std::string& url, std::string& host, int& port) {
    constexpr std::string_view scheme = "ws://";
    if (url.rfind(scheme, 0) != 0) return false;
    const std::string rest = url.substr(scheme.size());
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = rest.substr(0, colon);
    const std::string digits = rest.substr(colon + 1);
    // Five digits at most keep the conversion from overflowing. A value such as 70000 passes this
    // test and is refused by the range check at the end.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port > 0 && port <= 65535 && host.find_first_of("/?# ") == std::string::npos;
}

std::string OnlineRoundJson(const OnlineRound& r) {
    json::Json j = json::Json::object();
    j["round"] = r.round;
    j["dice"] = {r.dice[0], r.dice[1], r.dice[2]};
    // Created as an object up front, so a round without stakes gives an empty object instead of
    // null. Credits, the seat list and each seat's bets are treated likewise.
    j["stakes"] = json::Json::object();
    for (const auto& [k, v] : r.stakes) j["stakes"][k] = v;
    j["credits"] = json::Json::object();
    for (const auto& [k, v] : r.credits) j["credits"][k] = v;
    j["level_bonus"] = r.level_bonus;
    j["balance_before"] = r.balance_before;
    j["balance_after"] = r.balance_after;
    j["server_balance"] = r.server_balance;
    j["dropped"] = r.dropped;
    j["credit_backs"] = r.credit_backs;
    j["cleared"] = r.cleared;
    j["cleared_all"] = r.cleared_all;
    j["seats"] = json::Json::array();
    for (const auto& s : r.seats) {
        json::Json seat = json::Json::object();
        seat["token"] = s.token;
        seat["name"] = s.name;
        seat["balance"] = s.balance;
        seat["bets"] = json::Json::object();
        for (const auto& [k, v] : s.bets) seat["bets"][k] = v;
        j["seats"].push_back(seat);
    }
    return j.dump();
}

// Returns 0 when all rounds were played and the table was left, 1 when joining, a round or leaving
// failed, and 2 for a malformed server address. Rounds go to out and messages to err.
int RunOnlineAutoplay(const OnlineAutoplayOptions& options, std::ostream& out, std::ostream& err) {
    std::string host;
    int port = 0;
    if (!ParseWsUrl(options.server, host, port)) {
        err << "sicbo: --server must be ws://HOST:PORT (got \"" << options.server << "\")\n";
        return 2;
    }
    int result = 0;
    // Declared before the client so that it is destroyed after it: the client's destructor still
    // runs a frame on the harness.
    engine::Harness harness;
    OnlineClient client(harness, options);
    if (!client.Join()) {
        err << "sicbo: cannot join "
            << (options.privateRoom.empty() ? "room " + std::to_string(options.room)
                                            : "private room " + options.privateRoom)
            << " of " << options.server << ": " << client.error() << "\n";
        return 1;
    }
    for (int i = 1; i <= options.rounds; ++i) {
        auto round = client.PlayRound(i);
        if (!round) {
            err << "sicbo: round " << i << ": " << client.error() << "\n";
            result = 1;
            break;
        }
        out << OnlineRoundJson(*round) << '\n';
        // Flushed after each round, so a reader sees finished rounds at once and keeps them if a
        // later one fails.
        out.flush();
    }
    if (result == 0 && !client.Leave()) {
        err << "sicbo: " << client.error() << "\n";
        result = 1;
    }
    return result;
}

}  // namespace sicbo::scenes

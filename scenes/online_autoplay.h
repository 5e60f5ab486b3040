#pragma once
// The scripted multiplayer player: announces itself to a game server, joins a public room of
// its lobby and plays rounds through the real multiplayer scene (the chip bar's buttons and
// touches on the spots where the camera shows them), printing what each round did.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scenes/single_player_scene_settings.h"

namespace engine {
class Harness;
}

namespace sicbo::scenes {

struct OnlineAutoplayOptions {
    int rounds = 3;
    std::string server;  // ws://HOST:PORT
    int room = 0;        // place in the server's lobby
    uint64_t seed = 1;
    std::string dataDir;  // the profile lives in <dataDir>/online-autoplay; empty: a temporary folder
    double fps = 40.0;
    // The screen the headless scenes lay out for; 0 leaves the screen as it is (a window's).
    int screenWidth = 1920, screenHeight = 1080;
    // Game time runs this much faster than real time (the server's clock does not); tests
    // use it to fit the roll sequence into a short pause between rounds.
    float gameSpeed = 1.0f;
    int64_t balance = 100000;  // the fresh profile's balance
    std::string serverId;      // empty: made from the seed and the process
    std::string ticket;        // the game ticket for serverId (the game server seats no one without)
    bool quiet = true;
    // Chance per round that the player leaves the room's socket for a while mid-round
    // (tests of the reconnection path); 0 never.
    double dropChance = 0.0;
    // Chance per round of taking one spot back in clear mode (a clear-all comes with a third
    // of it).
    double clearChance = 0.3;
    // Join this private room (its code) instead of a public room of the lobby.
    std::string privateRoom;
    SinglePlayerSceneSettings scene = DefaultSinglePlayerSceneSettings();
    // Told "home" (the home screen, known to the server) and "lobby" (the lobby lists the
    // server's rooms) on the way into a public room (the multiplayer demo's pictures).
    std::function<void(const std::string& stage)> onStage;
    // Told the main thread's CPU seconds of every engine frame (the frame benchmark).
    std::function<void(double)> onFrame;
};

struct OnlineSeatView {
    std::string token, name;
    int64_t balance = 0;
    std::map<std::string, int64_t> bets;  // bet key -> amount, as the seat shows them at the roll
};

struct OnlineRound {
    int round = 0;
    std::array<int32_t, 3> dice{0, 0, 0};
    std::map<std::string, int64_t> stakes;   // bet key -> the local player's stake at the roll
    std::map<std::string, int64_t> credits;  // bet key -> stake x (factor + 1)
    int64_t level_bonus = 0;
    int64_t balance_before = 0;
    int64_t balance_after = 0;
    int64_t server_balance = 0;
    bool dropped = false;  // the connection was dropped in this round
    int cleared = 0;       // spots taken back in clear mode this round
    int cleared_all = 0;   // clear-alls this round
    int credit_backs = 0;  // open bets credited back on a lost connection (scene total)
    std::vector<OnlineSeatView> seats;
};

// The scripted player's client in this process: a fresh profile, the game-server link, the
// home and the multiplayer scenes (a public room is joined by its button in the home lobby),
// frames at the pace of real time. What it taps and touches are the scene's own buttons and
// spots. Tests drive it directly.
class OnlineClient {
public:
    OnlineClient(engine::Harness& harness, const OnlineAutoplayOptions& options);
    ~OnlineClient();
    OnlineClient(const OnlineClient&) = delete;
    OnlineClient& operator=(const OnlineClient&) = delete;

    // Opens the home scene and joins the room; true once seated with the table loaded.
    bool Join();
    // Plays the next round that starts, from its start to the server's figure for the seat.
    std::optional<OnlineRound> PlayRound(int index);
    // Leaves through "BackButton" and "Yes" to the home scene.
    bool Leave();
    // One chip on a random spot the balance and the limit allow (false when none fits or
    // the touch did not stake it; error() tells which).
    bool PlaceChip();
    // Taps a button by name (one frame).
    bool Click(const std::string& name);
    // A touch where the camera shows the spot of key.
    bool TouchSpot(const std::string& key);
    // Answers the open one-button dialogs.
    void DismissDialogs();
    // The betting window is open, the table shown and nothing in front of it.
    bool WindowOpen() const;
    void Frame();
    bool Until(const std::function<bool()>& pred, double realSeconds);
    const std::string& error() const;

private:
    bool JoinFromLobby();
    bool JoinPrivateRoom();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ws://HOST:PORT read into host and port; false for anything else.
bool ParseWsUrl(const std::string& url, std::string& host, int& port);

// The JSON line of a round.
std::string OnlineRoundJson(const OnlineRound& round);

// The command line's `--headless --online-autoplay N --server URL [--room R] [--seed S]`:
// one JSON line per round on out, a message on err when it cannot go on. 0 when every round
// was played and the room left.
int RunOnlineAutoplay(const OnlineAutoplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sicbo::scenes

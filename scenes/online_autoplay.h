#pragma once
// The scripted multiplayer player: announces itself to a game server, joins a public room of
// its lobby and plays rounds through the real multiplayer scene (the chip bar's buttons and
// touches on the spots where the camera shows them), printing what each round did.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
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
    // Game time runs this much faster than real time (the server's clock does not); tests
    // use it to fit the roll sequence into a short pause between rounds.
    float gameSpeed = 1.0f;
    int64_t balance = 100000;  // the fresh profile's balance
    std::string serverId;      // empty: made from the seed and the process
    bool quiet = true;
    // Chance per round that the player leaves the room's socket for a while mid-round
    // (tests of the reconnection path); 0 never.
    double dropChance = 0.0;
    SinglePlayerSceneSettings scene = DefaultSinglePlayerSceneSettings();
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
    bool dropped = false;        // the connection was dropped in this round
    int credit_backs = 0;        // open bets credited back on a lost connection (scene total)
    std::vector<OnlineSeatView> seats;
};

// The JSON line of a round.
std::string OnlineRoundJson(const OnlineRound& round);

// The command line's `--headless --online-autoplay N --server URL [--room R] [--seed S]`:
// one JSON line per round on out, a message on err when it cannot go on. 0 when every round
// was played and the room left.
int RunOnlineAutoplay(const OnlineAutoplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sicbo::scenes

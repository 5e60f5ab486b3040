#pragma once
// The scripted player: plays single-player rounds headless exactly as a person would, by
// tapping the home screen's buttons, the lobby's table and the chip bar, and by touching the
// screen points of the spots on the 3D table through the camera. Its choices (chips, spots,
// sometimes clearing a spot, sometimes rebetting) come from a seed, and so do the dice.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/random.h"
#include "scenes/single_player_scene_settings.h"

namespace engine {
class Harness;
}

namespace sicbo::scenes {

struct AutoplayOptions {
    int rounds = 10;
    int table = 0;
    uint64_t seed = 1;
    double fps = 40.0;
    int screenWidth = 1920;
    int screenHeight = 1080;
    // The fresh profile is kept in <dataDir>/autoplay (wiped at the start, so a player's own
    // profile in dataDir is never touched); empty: a new temporary folder, removed afterwards.
    std::string dataDir;
    // Only warnings and errors reach the log while set.
    bool quiet = true;
    SinglePlayerSceneSettings scene = DefaultSinglePlayerSceneSettings();
};

using KeyAmounts = std::vector<std::pair<std::string, int64_t>>;

// One round as the player lived it.
struct AutoplayRound {
    int round = 0;
    std::array<int32_t, 3> dice{0, 0, 0};
    KeyAmounts stakes;   // on the table at the roll, layout order
    KeyAmounts credits;  // as paid: stake x (factor + 1), settlement order
    std::vector<int32_t> factors;
    std::vector<int64_t> levelBonuses;
    int64_t balance_before = 0;  // before the round's first chip
    int64_t balance_after = 0;
    int64_t level_before = 0;
    int64_t level = 0;
    float progress_before = 0.0f;
    float progress_after = 0.0f;
    int32_t level_step_index = 0;  // the level step the round's progress used
    int64_t dailybettask1_before = 0, dailybettask1_after = 0;
    int64_t dailywintask1_before = 0, dailywintask1_after = 0;
    int clears = 0;  // spots taken back in clear mode
    int rebets = 0;
    int clearAlls = 0;
    double seconds = 0.0;  // game time from the roll request to the open table

    int64_t level_bonus() const;
    int64_t staked() const;
    int64_t credited() const;
};

struct AutoplaySummary {
    int roundsAsked = 0;
    int roundsPlayed = 0;
    int table = 0;
    uint64_t seed = 0;
    int64_t balanceStart = 0, balanceEnd = 0;
    int64_t levelStart = 0, levelEnd = 0;
    int64_t totalStaked = 0, totalCredited = 0, totalLevelBonus = 0;
    int historyEntries = 0;
    std::string hot, cold;
    bool leftThroughExitDialog = false;
    std::string stopped;  // why it ended early; empty when every round was played
};

// Drives a running engine (the caller owns the Harness and has registered the scenes).
class ScriptedPlayer {
public:
    ScriptedPlayer(engine::Harness& harness, uint64_t seed, double fps = 40.0);

    // From the home scene through the lobby into the table, until its first bet can go down.
    bool EnterTable(int table);
    // One round with choices from the seed; nothing when the round could not be played.
    std::optional<AutoplayRound> PlayRound(int index);
    // The back button and "yes" in the exit dialog, until the home scene is back.
    bool Leave();

    // ---- What a person does ----
    // Taps a screen button by its object name; false when it is not there or covered.
    bool Click(const std::string& buttonName);
    // Touches a spot of the table where the camera shows it.
    bool TouchSpot(const std::string& key);
    // Where a spot's centre is on the screen now.
    std::optional<glm::vec2> SpotScreenPoint(const std::string& key) const;
    // Answers every open dialog with its single button or "yes".
    void DismissDialogs();
    // Frames until pred holds (false after maxSeconds).
    bool WaitUntil(const std::function<bool()>& pred, double maxSeconds);
    void Frames(int count);
    // The table is open for bets, the chips have landed and the camera rests on the felt.
    bool TableReady() const;

    // Told of the moments worth a look, as they happen: "home" (the home screen before the
    // first tap), "lobby" (the lobby open), "chips_down" (the stakes on the felt, just before
    // the roll). The demo takes its screenshots here.
    std::function<void(const std::string& stage)> onStage;

    const std::string& lastError() const { return error_; }
    engine::Rng& rng() { return rng_; }

private:
    bool PlaceRandomChip(AutoplayRound& record);
    bool ChooseChip(int64_t& value, std::string& button);

    engine::Harness& harness_;
    engine::Rng rng_;
    double fps_;
    std::string error_;
};

// Plays options.rounds rounds on a fresh profile in an engine of its own; onRound sees each.
AutoplaySummary PlayAutoplay(const AutoplayOptions& options,
                             const std::function<void(const AutoplayRound&)>& onRound = {});

// The command line's `--headless --autoplay N --table T --seed S`: one JSON line per round
// then a summary line. Returns 0 when every round was played and the table left.
int RunAutoplay(const AutoplayOptions& options, std::ostream& out);

// The JSON lines (one object each).
std::string RoundJson(const AutoplayRound& round);
std::string SummaryJson(const AutoplaySummary& summary);

// Prepares a fresh profile in the preference file at prefsPath, able to sit at the table:
// the level raised to the table's unlock level and the balance to its limit when below.
void PrepareFreshProfile(const std::string& prefsPath, int table, uint64_t seed);

}  // namespace sicbo::scenes

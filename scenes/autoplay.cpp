/*
 * Plays a whole visit to a single-player table by tapping and touching its way through the running
 * game, and reports it as JSON lines. RunAutoplay calls PlayAutoplay, which prepares a profile
 * inside an engine of its own, lets a ScriptedPlayer enter the table, repeats PlayRound and leaves
 * through the exit dialog. The player reads the game's state from shared singletons and statics
 * (the table, the dealer, LocalPlayer), so a round's record is a snapshot taken before and after
 * the taps. A step that fails returns false or nothing with its reason in error_, which ends up in
 * the summary's stopped. The profile has to be ready before the home scene loads, and EnterTable
 * has to succeed before PlayRound.
 */
#include "scenes/autoplay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include <unistd.h>

#include "common/json_record.h"
#include "engine/application.h"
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
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "rules/bet_key.h"
#include "scenes/scene_builders.h"
#include "shell/exit_dialog.h"
#include "single/offline_scene_dealer_3d.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/single_player_history_3d.h"
#include "single/table_catalogue.h"
#include "tablegui/table_gui.h"

namespace sicbo::scenes {
namespace {

constexpr double kRoundTimeout = 120.0;  // game seconds; a round takes under 25
// The limit for each single wait other than the round itself: a scene change, chips landing, a
// toast going away.
constexpr double kStepTimeout = 10.0;

int64_t Sum(const KeyAmounts& list) {
    int64_t s = 0;
    for (const auto& [k, v] : list) s += v;
    return s;
}

// Looked up again on each call instead of being kept, because the table exists only while its
// scene does. It can be null, so waits that span a scene change test it first.
OfflineSicBoTable3D* Table() { return OfflineSicBoTable3D::instance; }

// The view's name is not enough: the position is compared too, so a camera still on its way to the
// betting view does not count. TouchSpot projects a spot once and then taps that point, which
// would miss if the camera went on moving.
bool CameraRestsOnFelt() {
    const OfflineSceneUI3D* ui = OfflineSceneUI3D::instance;
    const engine::Camera* cam = ui ? ui->camera() : nullptr;
    if (!ui || !cam || ui->currentView != "betting") return false;
    return glm::distance(cam->transform()->position(), ui->bettingViewPos) < 1e-4f;
}

}  // namespace

int64_t AutoplayRound::level_bonus() const {
    int64_t s = 0;
    for (int64_t b : levelBonuses) s += b;
    return s;
}
int64_t AutoplayRound::staked() const { return Sum(stakes); }
int64_t AutoplayRound::credited() const { return Sum(credits); }

// The product wraps in 64 bits, so any seed is accepted, and since the multiplier is odd,
// different seeds stay different; seed 0 becomes 0x51ED. Frames divides by fps_, so zero, a
// negative rate or NaN falls back to 40.
ScriptedPlayer::ScriptedPlayer(engine::Harness& harness, uint64_t seed, double fps)
    : harness_(harness), rng_(seed * 0x9E3779B97F4A7C15ULL + 0x51ED), fps_(fps > 0.0 ? fps : 40.0) {}

// Once the game is ending (its window closed, a quit signal) the player does nothing more.
void ScriptedPlayer::Frames(int count) {
    for (int i = 0; i < count && !engine::Application::quitRequested(); ++i) harness_.Frame(1.0 / fps_);
}

// The quit test is part of the predicate so that closing the game ends the wait at once. RunUntil
// then reports true although pred may not hold, which is why the quit flag is tested again before
// held is returned. A plain timeout leaves error_ alone, and the caller names what it was waiting
// for.
bool ScriptedPlayer::WaitUntil(const std::function<bool()>& pred, double maxSeconds) {
    const bool held =
        harness_.RunUntil([&] { return engine::Application::quitRequested() || pred(); }, maxSeconds, fps_);
    if (engine::Application::quitRequested()) {
        error_ = "the game was closed";
        return false;
    }
    return held;
}

// The frame lets the tap take effect before the caller looks at the result. That frame may also
// destroy the button, so the pointer is afterwards only compared with null.
bool ScriptedPlayer::Click(const std::string& buttonName) {
    engine::Button* clicked = engine::UI::ClickButtonNamed(buttonName);
    Frames(1);
    if (!clicked) error_ = "button \"" + buttonName + "\" is not there to tap";
    return clicked != nullptr;
}

std::optional<glm::vec2> ScriptedPlayer::SpotScreenPoint(const std::string& key) const {
    const OfflineSicBoTable3D* table = Table();
    const engine::Camera* cam = engine::Camera::main();
    if (!table || !table->tableGUI || !cam) return std::nullopt;
    return table->tableGUI->ScreenPointOfSpot(key, *cam);
}

// True means that the touch was delivered, not that a bet was taken; callers compare the spot's
// value themselves. The point is computed once, before the wait for the UI to clear, so the camera
// must already be at rest.
bool ScriptedPlayer::TouchSpot(const std::string& key) {
    const auto point = SpotScreenPoint(key);
    if (!point) {
        error_ = "spot \"" + key + "\" is not on the screen";
        return false;
    }
    // A toast passing over the felt takes the touch; a person waits for it to go.
    if (!WaitUntil([&] { return !engine::UI::IsPointerOverUI(*point); }, kStepTimeout)) {
        error_ = "spot \"" + key + "\" stays covered by the screen UI";
        return false;
    }
    engine::Input::InjectPointerDown(*point);
    engine::Input::InjectPointerUp(*point);
    Frames(1);
    return true;
}

// Works in passes because answering one dialog can open or uncover another. Eight passes bound the
// loop should dialogs keep coming.
void ScriptedPlayer::DismissDialogs() {
    for (int guard = 0; guard < 8; ++guard) {
        auto dialogs = engine::FindObjectsOfType<ExitDialog>();
        if (dialogs.empty()) return;
        bool answered = false;
        for (ExitDialog* dialog : dialogs) {
            // "Ok" is tried before "Yes", and a button that is absent or inactive is skipped, so a
            // dialog with a single button and a question with two are both answered with assent.
            for (const char* name : {"Ok", "Yes"}) {
                engine::Transform* t = dialog->transform()->Find(name);
                if (!t || !t->gameObject()->activeInHierarchy()) continue;
                auto* button = t->gameObject()->GetComponent<engine::Button>();
                if (!button || !button->gameObject()->rectTransform()) continue;
                // The tap goes to the screen point, so whatever lies in front receives it. Only
                // when that is this very button does the dialog count as answered.
                if (engine::UI::Click(button->gameObject()->rectTransform()->ScreenCenter()) == button) {
                    answered = true;
                    break;
                }
            }
        }
        Frames(1);
        // When no dialog could be answered in this pass, another pass would meet the same ones, so
        // it gives up early.
        if (!answered) return;
    }
}

// A missing table counts as not ready, so this can be polled while the table's scene is still
// loading.
bool ScriptedPlayer::TableReady() const {
    const OfflineSicBoTable3D* table = Table();
    return table && table->canPlaceBets && table->canRollDice && !table->chipsInFlight() && CameraRestsOnFelt();
}

// Each tap waits for the scene it needs, and a failure names the step that did not happen. The
// unlock level and the balance are not checked here; PrepareFreshProfile has to have raised them.
bool ScriptedPlayer::EnterTable(int table) {
    if (!WaitUntil([] { return engine::SceneManager::GetActiveScene().name == kHomeScene; }, kStepTimeout)) {
        error_ = "the home scene did not open";
        return false;
    }
    // Gives the newly active scene two frames before the callback looks at it and the first button
    // is tapped.
    Frames(2);
    if (onStage) onStage("home");
    if (!Click("OfflineButton")) return false;
    if (onStage) onStage("lobby");
    if (!Click("table" + std::to_string(table))) return false;
    // The scene's name and the table's singleton are both required, since the TableReady wait that
    // follows is about the table itself.
    if (!WaitUntil([] { return engine::SceneManager::GetActiveScene().name == kSinglePlayerScene && Table(); },
                   kStepTimeout)) {
        error_ = "the lobby did not open table " + std::to_string(table);
        return false;
    }
    if (!WaitUntil([this] { return TableReady(); }, kStepTimeout)) {
        error_ = "the table did not open for bets";
        return false;
    }
    return true;
}

// Picks evenly among the chips that both the balance and the table's limit allow. Returns false
// without setting error_ when none fits, which PlayRound relies on to tell this case from a failed
// tap. The table must exist.
bool ScriptedPlayer::ChooseChip(int64_t& value, std::string& button) {
    OfflineSicBoTable3D* table = Table();
    std::vector<int> affordable;
    const std::array<int64_t, 4> values{table->chipValue1, table->chipValue2, table->chipValue3, table->chipValue4};
    for (int slot = 1; slot <= 4; ++slot) {
        const int64_t v = values[static_cast<size_t>(slot - 1)];
        // With a balance of 5000, a limit of 1000 and 600 already staked, a chip of 100 fits (700)
        // but one of 500 does not (1100), although the balance would cover it.
        if (v <= LocalPlayer::balance && table->totalbetvalue + v <= GameVar::joinedUpperLimit)
            affordable.push_back(slot);
    }
    if (affordable.empty()) return false;
    // Range excludes its upper bound, so the index stays inside the list; the slot number itself
    // counts from 1.
    const int slot = affordable[static_cast<size_t>(rng_.Range(0, static_cast<int>(affordable.size())))];
    value = values[static_cast<size_t>(slot - 1)];
    button = OfflineSicBoTable3D::ChipButtonName(slot);
    return true;
}

// Chooses a chip, taps it on the chip bar only if it is not the selected one, and touches a random
// spot. The draws come in a fixed order, chip then spot, so one seed repeats the same choices as
// long as the game's state is the same.
bool ScriptedPlayer::PlaceRandomChip(AutoplayRound&) {
    OfflineSicBoTable3D* table = Table();
    int64_t value = 0;
    std::string button;
    if (!ChooseChip(value, button)) return false;
    if (table->selectedChipValue != value && !Click(button)) return false;
    const std::string key(rules::kBetKeys[static_cast<size_t>(rng_.Range(0, static_cast<int>(rules::kBetCount)))]);
    const int64_t before = table->GetBetValue(key);
    if (!TouchSpot(key)) return false;
    // The stake has to grow by exactly one chip within the frame that TouchSpot ran: a spot
    // holding 200 must read 300 after a chip of 100. A refused touch leaves 200 and fails here.
    if (Table()->GetBetValue(key) != before + value) {
        error_ = "the touch on \"" + key + "\" did not take the chip";
        return false;
    }
    return true;
}

// Takes the snapshot, stakes at random, rolls, waits for the table to reopen and fills in the
// results. Some draws from rng_ are made only when their condition holds (a bet history, two
// staked spots), so adding, removing or moving a draw changes everything a given seed does
// afterwards.
std::optional<AutoplayRound> ScriptedPlayer::PlayRound(int index) {
    DismissDialogs();
    if (!WaitUntil([this] { return TableReady(); }, kStepTimeout)) {
        error_ = "the table is not open for bets";
        return std::nullopt;
    }
    OfflineSicBoTable3D* table = Table();
    AutoplayRound record;
    record.round = index;
    // These values have to be read before the first tap, because betting and settling change them.
    // The level step is taken here as well, since the level may rise during the round.
    record.balance_before = LocalPlayer::balance;
    record.level_before = LocalPlayer::level;
    record.progress_before = LocalPlayer::levelProgres;
    record.dailybettask1_before = LocalPlayer::dailybettask1;
    record.dailywintask1_before = LocalPlayer::dailywintask1;
    record.level_step_index = LocalPlayer::FindIndex();

    // Sometimes the same stakes again.
    if (!table->betHistory.empty() && rng_.value() < 0.25f) {
        if (!Click("rebet")) return std::nullopt;
        ++record.rebets;
        DismissDialogs();
        // Running out of time here does not end the round; the canRollDice wait before the roll
        // decides that.
        WaitUntil([] { return !Table()->chipsInFlight(); }, kStepTimeout);
    }
    // The upper bound is excluded, so this places 1 to 6 chips, or 0 to 6 after a rebet, which may
    // already have put stakes on the felt.
    const int chips = rng_.Range(record.rebets ? 0 : 1, 7);
    // A chip that fails only ends the placing. What already lies on the table is enough to play,
    // and an empty table is dealt with before the roll.
    for (int i = 0; i < chips; ++i)
        if (!PlaceRandomChip(record)) break;

    // Sometimes one spot is taken back in clear mode.
    std::vector<std::string> staked;
    for (const std::string& name : table->tableBetNames)
        if (table->GetBetValue(name) > 0) staked.push_back(name);
    // Two staked spots are required so that one still carries a stake after the other is cleared.
    if (staked.size() >= 2 && rng_.value() < 0.2f) {
        const std::string& spot = staked[static_cast<size_t>(rng_.Range(0, static_cast<int>(staked.size())))];
        if (!Click("clear") || !TouchSpot(spot)) return std::nullopt;
        // Clear mode has to remove the spot's whole stake at one touch, not just its last chip.
        if (table->GetBetValue(spot) != 0) {
            error_ = "clear mode did not take back \"" + spot + "\"";
            return std::nullopt;
        }
        ++record.clears;
        if (!Click("clear")) return std::nullopt;  // out of clear mode again
    }
    // Now and then everything back, and a fresh chip.
    if (rng_.value() < 0.04f) {
        if (!Click("clearAll")) return std::nullopt;
        ++record.clearAlls;
        // Clearing everything can leave no chip selected, so the low one is chosen; the chip
        // itself goes down in the empty-table check below.
        if (table->selectedChipValue <= 0 && !Click("chipLow")) return std::nullopt;
    }
    DismissDialogs();
    // Reached with an empty table after "clearAll", or when no chip went down before.
    // PlaceRandomChip gives no message when no chip is affordable, so an empty error_ is filled in
    // here.
    if (table->totalbetvalue <= 0 && !PlaceRandomChip(record)) {
        if (error_.empty()) error_ = "the balance no longer buys a chip";
        return std::nullopt;
    }
    if (!WaitUntil([] { return Table()->canRollDice; }, kStepTimeout)) {
        error_ = "the chips never landed";
        return std::nullopt;
    }

    if (onStage) onStage("chips_down");
    // Read before the tap, because the wait below recognises this round's end by the counter
    // passing this value.
    const int roundsBefore = table->roundsPlayed;
    const double start = engine::Time::time;
    if (!Click("RollButton")) return std::nullopt;
    // The roll has to close the betting within the one frame that Click runs. A refused roll is
    // therefore reported at once instead of after kRoundTimeout.
    if (table->canPlaceBets) {
        error_ = "the roll button did not start the round";
        return std::nullopt;
    }
    // The counter shows that this round has finished, and canPlaceBets that the table has opened
    // again. Both are needed before the results are read and the next round can begin.
    if (!WaitUntil([&] { return Table() && Table()->roundsPlayed > roundsBefore && Table()->canPlaceBets; },
                   kRoundTimeout)) {
        error_ = "the round did not come to an end";
        return std::nullopt;
    }
    record.seconds = engine::Time::time - start;
    record.dice = table->rolledDice;
    record.stakes = table->betHistory;
    if (const OfflineSceneDealer3D* dealer = OfflineSceneDealer3D::instance) {
        // winningBets and winningBetsValue run in parallel: entry i of one belongs to entry i of
        // the other. Without a dealer the credits and factors stay empty.
        for (size_t i = 0; i < dealer->winningBets.size(); ++i)
            record.credits.emplace_back(dealer->winningBets[i], dealer->winningBetsValue[i]);
        record.factors = dealer->winningBetsFactor;
    }
    record.levelBonuses = table->roundLevelBonuses;
    record.balance_after = LocalPlayer::balance;
    record.level = LocalPlayer::level;
    record.progress_after = LocalPlayer::levelProgres;
    record.dailybettask1_after = LocalPlayer::dailybettask1;
    record.dailywintask1_after = LocalPlayer::dailywintask1;
    return record;
}

// Open dialogs are answered first, so the ExitDialog looked for after the back button is the one
// that button opened and not a leftover.
bool ScriptedPlayer::Leave() {
    DismissDialogs();
    if (!Click("BackButton")) return false;
    auto dialogs = engine::FindObjectsOfType<ExitDialog>();
    if (dialogs.empty()) {
        error_ = "the exit dialog did not open";
        return false;
    }
    if (!Click("Yes")) return false;
    if (!WaitUntil([] { return engine::SceneManager::GetActiveScene().name == kHomeScene; }, kStepTimeout)) {
        error_ = "leaving did not reach the home scene";
        return false;
    }
    return true;
}

// The storage path is set first so that DeleteAll clears this file and not the one in use before.
// The static state is reset before loading, or values from an earlier profile in the same process
// would remain. Saving comes last so that the raised level and balance reach the file.
void PrepareFreshProfile(const std::string& prefsPath, int table, uint64_t seed) {
    engine::PlayerPrefs::SetStoragePath(prefsPath);
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::Save();
    GameVar::Reset();
    LocalPlayer::Reset();
    engine::Random::InitState(seed);
    LocalPlayer::LoadLocalPlayer();
    if (SinglePlayerTables::IsTable(table)) {
        const auto t = static_cast<size_t>(table);
        // Values are only raised. A level of 1 at a table that unlocks at 5 becomes 5, and a
        // balance of 4000 under a limit of 10000 is paid the missing 6000; higher values stay as
        // they are.
        if (LocalPlayer::level < SinglePlayerTables::UnlocAt[t]) LocalPlayer::level = SinglePlayerTables::UnlocAt[t];
        // The scripted player starts with at least the table's limit.
        if (LocalPlayer::balance < SinglePlayerTables::roomMaxlimit[t])
            TableLedger::PayBonus(SinglePlayerTables::roomMaxlimit[t] - LocalPlayer::balance);
    }
    LocalPlayer::SaveLocalPlayer();
}

AutoplaySummary PlayAutoplay(const AutoplayOptions& options, const std::function<void(const AutoplayRound&)>& onRound) {
    AutoplaySummary summary;
    summary.roundsAsked = options.rounds;
    summary.table = options.table;
    summary.seed = options.seed;

    // The visit's own profile: never the player's, even when the data folder is theirs.
    std::filesystem::path folder =
        options.dataDir.empty() ? std::filesystem::path() : std::filesystem::path(options.dataDir) / "autoplay";
    bool ownFolder = false;
    // The process id and the seed in the name keep runs going on at the same time out of each
    // other's folder.
    if (folder.empty()) {
        folder = std::filesystem::temp_directory_path() /
                 ("sicbo-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(options.seed));
        ownFolder = true;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    {
        // The inner block ends the Harness's life before the folder is removed, so the engine is
        // gone when its preference file is deleted.
        engine::Harness harness;
        engine::Screen::SetResolution(options.screenWidth, options.screenHeight);
        PrepareFreshProfile((folder / "prefs.json").string(), options.table, options.seed);
        // Set after PrepareFreshProfile, because GameVar::Reset in there could turn the flag on
        // again.
        if (options.quiet) GameVar::IsLogActive = false;
        // Read after the top-up, so that the money given to the fresh profile does not look like
        // winnings.
        summary.balanceStart = LocalPlayer::balance;
        summary.levelStart = LocalPlayer::level;
        RegisterHomeScene(options.scene);
        RegisterSinglePlayerScenes(options.scene);
        engine::SceneManager::LoadScene(kHomeScene);

        ScriptedPlayer player(harness, options.seed, options.fps);
        if (!player.EnterTable(options.table)) {
            summary.stopped = player.lastError();
        } else {
            // Rounds count from 1. One that fails adds nothing to the totals, so they cover only
            // the rounds handed to onRound.
            for (int i = 1; i <= options.rounds; ++i) {
                auto round = player.PlayRound(i);
                if (!round) {
                    summary.stopped = "round " + std::to_string(i) + ": " + player.lastError();
                    break;
                }
                ++summary.roundsPlayed;
                summary.totalStaked += round->staked();
                summary.totalCredited += round->credited();
                summary.totalLevelBonus += round->level_bonus();
                if (onRound) onRound(*round);
            }
            // A look at the history panel before leaving.
            player.DismissDialogs();
            // The history is a side look: if its button is missing, the count stays 0 and the
            // visit goes on to Leave, also after a failed round.
            if (player.Click("HistoryOpen")) {
                if (const SinglePlayerHistory3D* history = SinglePlayerHistory3D::Instance) {
                    summary.historyEntries = static_cast<int>(history->entries().size());
                    if (history->HotNumber) summary.hot = history->HotNumber->text;
                    if (history->ColdNumber) summary.cold = history->ColdNumber->text;
                }
                player.Click("HistoryClose");
            }
            summary.leftThroughExitDialog = player.Leave();
            // The first reason is kept: a failed round is not overwritten by the failed exit that
            // may follow from it.
            if (!summary.leftThroughExitDialog && summary.stopped.empty()) summary.stopped = player.lastError();
        }
        summary.balanceEnd = LocalPlayer::balance;
        summary.levelEnd = LocalPlayer::level;
    }
    // Only the temporary folder is deleted; one under dataDir stays for its owner to inspect.
    if (ownFolder) std::filesystem::remove_all(folder, ec);
    return summary;
}

std::string RoundJson(const AutoplayRound& r) {
    json::Json j = json::Json::object();
    j["round"] = r.round;
    j["dice"] = {r.dice[0], r.dice[1], r.dice[2]};
    // Created before the loop so that a round without entries prints {} and not null; credits
    // below are treated the same way.
    j["stakes"] = json::Json::object();
    for (const auto& [k, v] : r.stakes) j["stakes"][k] = v;
    j["credits"] = json::Json::object();
    for (const auto& [k, v] : r.credits) j["credits"][k] = v;
    j["level_bonus"] = r.level_bonus();
    j["balance_before"] = r.balance_before;
    j["balance_after"] = r.balance_after;
    j["level"] = r.level;
    return j.dump();
}

// The totals sit under a "summary" key, so a reader of the mixed output can tell this line from
// the rounds.
std::string SummaryJson(const AutoplaySummary& s) {
    json::Json j = json::Json::object();
    j["rounds"] = s.roundsPlayed;
    j["rounds_asked"] = s.roundsAsked;
    j["table"] = s.table;
    j["seed"] = s.seed;
    j["balance_start"] = s.balanceStart;
    j["balance_end"] = s.balanceEnd;
    j["level_start"] = s.levelStart;
    j["level_end"] = s.levelEnd;
    j["total_staked"] = s.totalStaked;
    j["total_credited"] = s.totalCredited;
    j["total_level_bonus"] = s.totalLevelBonus;
    j["history_entries"] = s.historyEntries;
    j["hot"] = s.hot;
    j["cold"] = s.cold;
    j["left_through_exit_dialog"] = s.leftThroughExitDialog;
    j["stopped"] = s.stopped;
    json::Json wrapper = json::Json::object();
    wrapper["summary"] = j;
    return wrapper.dump();
}

// Swaps the log sink and the logging flag for the length of the run and puts both back afterwards.
int RunAutoplay(const AutoplayOptions& options, std::ostream& out) {
    engine::LogSink previous;
    if (options.quiet)
        previous = engine::SetLogSink([](engine::LogLevel level, std::string_view line) {
            // Goes to stderr, away from the JSON lines. A string_view need not end in a zero byte,
            // so the length is passed with %.*s, which takes an int.
            if (level != engine::LogLevel::Info)
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        });
    // Saved before PlayAutoplay, which resets GameVar and may switch logging off.
    const bool wasLogging = GameVar::IsLogActive;
    AutoplaySummary summary = PlayAutoplay(options, [&out](const AutoplayRound& round) {
        out << RoundJson(round) << '\n';
        // Flushed for each round, so a reader can follow a long run as it happens.
        out.flush();
    });
    out << SummaryJson(summary) << '\n';
    out.flush();
    GameVar::IsLogActive = wasLogging;
    if (options.quiet) engine::SetLogSink(previous);
    // All three are needed: the counts can agree although the exit dialog failed afterwards.
    // Asking for 0 rounds succeeds if the table was entered and left.
    const bool complete =
        summary.roundsPlayed == summary.roundsAsked && summary.stopped.empty() && summary.leftThroughExitDialog;
    return complete ? 0 : 1;
}

}  // namespace sicbo::scenes

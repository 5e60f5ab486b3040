// One single-player round, from the roll request to the empty table again.
#include <functional>
#include <string>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/random.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "rules/roll_table.h"
#include "single/dice_weights.h"
#include "single/offline_scene_dealer_3d.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_scene_variables_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/single_player_history_3d.h"
#include "single/table_fx.h"
#include "single/table_messages.h"
#include "table/win_stack.h"

namespace sicbo {
namespace {

// A forced die from the scene variables: 0 leaves the drawn value; 1..6 replaces it.
int32_t Forced(int32_t drawn, int32_t forced, const char* which) {
    if (forced == 0) return drawn;
    if (forced >= 1 && forced <= 6) return forced;
    // A bad setting does not stop the round: a forced 7 is logged and the drawn face stands.
    GameVar::LogString(std::string("Forced ") + which + " " + std::to_string(forced) +
                       " is not a face of a die; using the drawn value");
    return drawn;
}

}  // namespace

// Three sources in rising priority: the weighted draw, the forced values die by die, and in
// testing mode the panel's dice.
std::array<int32_t, 3> OfflineSicBoTable3D::DrawDice() const {
    std::array<int32_t, 3> dice{DrawDie(DiceFreq1), DrawDie(DiceFreq2), DrawDie(DiceFreq3)};
    if (const OfflineSceneVariables3D* vars = OfflineSceneVariables3D::instance) {
        dice[0] = Forced(dice[0], vars->dice1, "dice1");
        dice[1] = Forced(dice[1], vars->dice2, "dice2");
        dice[2] = Forced(dice[2], vars->dice3, "dice3");
    }
    // Comes last so that the panel's entry also overrides forced dice.
    if (istesting) dice = testDice_;
    return dice;
}

// Runs as the callback of AppendProgressOffline, so it may pay a bonus while DiceRollRoutine is
// still in its first step.
void OfflineSicBoTable3D::OnLevelUpOffline() {
    const int64_t newLevel = LocalPlayer::level;
    // Levels up to 2 always use 1; from level 3 on the number is drawn from a range set by 1 and
    // the new level.
    const int64_t R = newLevel > 2 ? engine::Random::Range64(1, newLevel) : 1;
    const int64_t bonus = chips::LevelUpBonus(R);
    TableLedger::PayBonus(bonus);
    roundLevelBonuses.push_back(bonus);
    table_fx::ShowMessageDialog("Congratulations!\nNew Level unlocked.\n Level up Bonus $" + std::to_string(bonus) +
                                " Chips");
    if (LocalPlayer::activetask1 == 0) LocalPlayer::dailybetunlocktask4 = true;
}

// Started by StartRound, which has checked that there are stakes and no chips in flight.
// Everything SettleOnLeave needs is set before the first wait, so the table can be left at any
// later point.
engine::Routine OfflineSicBoTable3D::DiceRollRoutine() {
    // 1. No more bets; level progress per staked spot; the dealer draws.
    canPlaceBets = false;
    canRollDice = false;
    // While this is true, SettleOnLeave pays the round's winnings instead of giving the stakes
    // back.
    roundRunning_ = true;
    roundPaid_ = false;
    roundLevelBonuses.clear();
    // A copy of the stakes as thrown. The records can change while chips are moved, and a
    // settlement on leaving must not depend on how far that has got.
    roundStakes_.clear();
    for (const std::string& name : tableBetNames)
        if (GetBetValue(name) > 0) roundStakes_.emplace_back(name, GetBetValue(name));
    LocalPlayer::speechtxt = messages::kNoMoreBets;
    table_fx::StartDealerVoice();
    for (const std::string& name : tableBetNames) {
        const int64_t stake = GetBetValue(name);
        // Progress is counted once per staked spot, by the size of its whole stake and not by the
        // number of chips on it.
        if (stake > 0) LocalPlayer::AppendProgressOffline(ChipIndex(stake), [this] { OnLevelUpOffline(); });
    }
    // Drawn before the first wait, so the result is fixed before any animation and SettleOnLeave
    // can work it out from rolledDice.
    rolledDice = DrawDice();
    const int32_t dice1 = rolledDice[0], dice2 = rolledDice[1], dice3 = rolledDice[2];
    // Held as a reference that is tested again before each use, because the UI may disappear
    // during one of the waits.
    engine::ObjectRef<OfflineSceneUI3D> ui = OfflineSceneUI3D::instance;
    if (ui) co_await ui->BetBoxBlink(true);

    // 2. To the dice tray.
    canDone = false;
    if (ui) co_await ui->SwitchViewTo("dice", 0.5f);

    // 3. The throw.
    table_fx::PlayLoopSound("dice_shake_sound");
    if (OfflineSceneManager3D* manager = OfflineSceneManager3D::instance)
        co_await manager->DiceRollAnimationRoutine(dice1, dice2, dice3);

    // 4. The result is shown and spoken.
    table_fx::StopClip("dice_shake_sound");
    // Started on the UI and not awaited, so the three seconds below run alongside it.
    if (ui) ui->StartCoroutine(ui->SetRollResultAt(dice1, dice2, dice3));
    co_await engine::WaitForSeconds{3.0};

    // 5. Into the history; to the chips.
    if (SinglePlayerHistory3D* history = SinglePlayerHistory3D::Instance)
        history->DuplicateHistoryObject(dice1, dice2, dice3);
    if (ui) co_await ui->SwitchViewTo("animation", 0.5f);

    // 6. Remember the stakes for rebet; settle.
    betHistory.clear();
    // Must run before ResetTableBets zeroes the records. "stack" is left out because PayOutToLine
    // pays from it, so its value is not a player's bet.
    for (const std::string& name : tableBetNames) {
        const int64_t stake = GetBetValue(name);
        if (stake > 0 && name != "stack") betHistory.emplace_back(name, stake);
    }
    if (OfflineSceneDealer3D* dealer = OfflineSceneDealer3D::instance)
        co_await dealer->CalculateRollResult(dice1, dice2, dice3);

    // 7. Back to the felt.
    if (ui) co_await ui->SwitchViewTo("betting", 0.5f);
    // A table left during the round has settled it; it opens for no further round.
    if (settledOnLeave_) co_return;

    // 8. An empty table again.
    if (OfflineSceneManager3D* manager = OfflineSceneManager3D::instance) manager->ResetDice();
    // The markers go while the round's end is cleaned up; the next line then zeroes the stakes and
    // opens betting.
    Undo(false);
    ResetTableBets();
    if (ui && ui->UpperLeftDiceParentObject) ui->UpperLeftDiceParentObject->SetActive(false);
    if (OfflineSceneDealer3D* dealer = OfflineSceneDealer3D::instance; dealer && dealer->netGain)
        dealer->netGain->SetActive(false);
    canPlaceBets = true;
    canRollDice = !chipsInFlight();
    // Cleared only after the totals are zero, so leaving from now on gives back just what is
    // staked anew.
    roundRunning_ = false;
    ++roundsPlayed;
}

// Takes effect once; further calls return at the first line. With 300 staked and no round running,
// 300 goes back. During an unpaid round only the credit for the drawn dice is paid, which may be
// nothing.
void OfflineSicBoTable3D::SettleOnLeave() {
    if (settledOnLeave_) return;
    settledOnLeave_ = true;
    // A table that has been left takes nothing more: a stake placed now would never come back.
    canPlaceBets = false;
    canRollDice = false;
    if (roundRunning_) {
        if (roundPaid_) return;
        rules::Stakes stakes{};
        // Names that do not parse as a bet are skipped and so do not enter the credit.
        for (const auto& [name, stake] : roundStakes_)
            if (auto key = rules::ParseBetKey(name)) stakes[rules::Index(*key)] = stake;
        const auto credit = rules::RollCredit({rolledDice[0], rolledDice[1], rolledDice[2]}, stakes);
        if (credit && *credit > 0) {
            TableLedger::PayCredit(*credit);
            GameVar::LogString("Left during the round; its winnings of " + std::to_string(*credit) + " are paid");
        }
        roundPaid_ = true;
        return;
    }
    // Copied first, so the log line below still has the amount after the ledger has given it back.
    if (const int64_t left = totalbetvalue; left > 0) {
        ledger().GiveBack(left);
        GameVar::LogString("Left with " + std::to_string(left) + " on the table; it goes back to the balance");
    }
}

engine::Routine OfflineSicBoTable3D::WinStackAnimRoutine() {
    if (!winStackAnimator) co_return;
    table_fx::PlayClip("win_bet_sound");
    // Kept as a local of the coroutine, so it stays alive until the awaited animation has ended.
    const std::function<void()> emptyPile = [this] { ClearChips("player"); };
    co_await table_core::PlayWinStack(winStackAnimator, winStackHash, emptyPile);
}

}  // namespace sicbo

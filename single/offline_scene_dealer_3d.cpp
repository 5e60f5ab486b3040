// The dealer's payout sequence: blink winners, sweep losers, pay, collect, show the result.
#include "single/offline_scene_dealer_3d.h"

#include <cstdlib>
#include <string>

#include "engine/ui.h"
#include "player/csharp_extensions.h"
#include "player/daily_task_counters.h"
#include "player/local_player.h"
#include "player/reward_counters.h"
#include "player/table_ledger.h"
#include "rules/settlement.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_scene_variables_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/table_fx.h"

namespace sicbo {
namespace {

// Takes a pointer to member so that one helper serves the different speed fields; the fallback
// applies when the scene has no variables object.
float Speed(float OfflineSceneVariables3D::*field, float fallback) {
    return OfflineSceneVariables3D::instance ? OfflineSceneVariables3D::instance->*field : fallback;
}

}  // namespace

void OfflineSceneDealer3D::Awake() { instance = this; }

void OfflineSceneDealer3D::OnDestroy() {
    if (instance == this) instance = nullptr;
}

int64_t OfflineSceneDealer3D::betValue(const std::string& line) const {
    return OfflineSicBoTable3D::instance ? OfflineSicBoTable3D::instance->GetBetValue(line) : 0;
}

// Both lists grow together, so index i names the same spot in each.
void OfflineSceneDealer3D::loseLine(const std::string& line) {
    losingBetsValue.push_back(betValue(line));
    losingBets.push_back(line);
}

// Adds up the credits with a saturating sum, so very large wins stay at the limit instead of
// overflowing. CalculateRollResult uses it when there is no UI to keep the total.
int64_t OfflineSceneDealer3D::totalCredit() const {
    int64_t sum = 0;
    for (int64_t v : winningBetsValue) sum = rules::SaturatingAdd(sum, v);
    return sum;
}

// Takes the name by value because EvaluateRoll passes a temporary and the routine lives on across
// its waits. The three lists are filled before the first wait and before the table is checked, so
// the win is recorded even if nothing can blink, and index i means the same spot in all three.
engine::Routine OfflineSceneDealer3D::WinLineBlinkRoutine(std::string line, int32_t factor) {
    winningBetsValue.push_back(rules::CreditFor(betValue(line), factor));
    winningBetsFactor.push_back(factor);
    winningBets.push_back(line);

    OfflineSicBoTable3D* table = OfflineSicBoTable3D::instance;
    if (!table) co_return;
    // Must be read before the blink colour is set, or the spot would be "restored" to its
    // highlight.
    const engine::Color remembered = table->GetLineColor(line);
    const engine::Color blink = OfflineSceneVariables3D::instance ? OfflineSceneVariables3D::instance->WinBlinkLineColor
                                                                  : engine::Color(1.0f, 0.85f, 0.2f, 0.6f);
    table->SetLineColor(line, blink);
    bool showingBlink = true;
    for (int step = 0; step < 20; ++step) {  // 20 steps of 0.125 s: 2.5 s
        co_await engine::WaitForSeconds{0.125};
        // The table can be destroyed during a wait, so the instance is read afresh after each one.
        if (!OfflineSicBoTable3D::instance) co_return;
        showingBlink = !showingBlink;
        OfflineSicBoTable3D::instance->SetLineColor(line, showingBlink ? blink : remembered);
    }
    // Twenty flips starting from true end on true, so the last step of the loop leaves the blink
    // colour showing; this puts the spot's own colour back.
    OfflineSicBoTable3D::instance->SetLineColor(line, remembered);
}

// Runs the settlement as steps spaced by fixed waits. The chip flights are started without being
// awaited, so the spots move together and the waits alone give them time before the next step.
engine::Routine OfflineSceneDealer3D::CalculateRollResult(int32_t dice1, int32_t dice2, int32_t dice3) {
    OfflineSicBoTable3D* table = OfflineSicBoTable3D::instance;
    OfflineSceneUI3D* ui = OfflineSceneUI3D::instance;
    if (!table) co_return;

    // 1. Who won, who lost; winners start blinking.
    EvaluateRoll(dice1, dice2, dice3);
    co_await engine::WaitForSeconds{1.0};

    // 2. The dealer takes the losing chips.
    if (!losingBets.empty()) table_fx::PlayClip("dealer chip collect sound");
    const float lose = Speed(&OfflineSceneVariables3D::loseAnimationSpeed, 2.0f);
    for (const std::string& spot : losingBets)
        table->StartCoroutine(table->MoveLineChips(spot, "stack", lose, false, true));
    co_await engine::WaitForSeconds{1.0};

    // 3. The credit's chips from the stack to every winner, with the amount over its pile.
    const float win = Speed(&OfflineSceneVariables3D::winAnimationSpeed, 2.0f);
    for (size_t i = 0; i < winningBets.size(); ++i) {
        table->StartCoroutine(table->PayOutToLine(winningBets[i], winningBetsValue[i], win));
        if (ui) ui->ShowProfitPopAt("$" + std::to_string(winningBetsValue[i]), table->GetBetPosition(winningBets[i]));
    }
    co_await engine::WaitForSeconds{1.0};

    // 4. The winnings go to the player, unless the table was left and has paid them already.
    if (table != OfflineSicBoTable3D::instance || table->settledOnLeave()) co_return;
    // No wait stands between the first credit and MarkRoundPaid, so leaving the table cannot fall
    // in the middle of a half-paid round.
    for (size_t i = 0; i < winningBets.size(); ++i) {
        table->StartCoroutine(table->MoveWinLineChips(winningBets[i], win));
        if (ui) ui->totalWins += winningBetsValue[i];
        TableLedger::PayCredit(winningBetsValue[i]);
        daily_tasks::NoteWinningSpot(winningBets[i]);
    }
    table->MarkRoundPaid();
    reward_counters::OnRoundPlayed(false);
    co_await engine::WaitForSeconds{0.2};

    // 5. The net result.
    const int64_t wins = ui ? ui->totalWins : totalCredit();
    const int64_t bets = ui ? ui->totalBets : 0;
    // A credit includes the returned stake, so the net is credits minus all stakes: wins 200
    // against bets 150 shows a gain of $50, wins 100 against bets 150 shows -$50. Equal amounts
    // count as a gain of 0.
    const bool loss = wins < bets;
    if (NetGainText) {
        NetGainText->text = std::string("Net Gain : ") + (loss ? "-" : "") + "$" +
                            CSharpExtensions::ToKMBT(loss ? bets - wins : wins - bets);
        NetGainText->color = loss ? lossColor : gainColor;
    }
    if (netGain) netGain->SetActive(true);

    // 6.-8. Blink the win, play the win pile, hold.
    if (wins >= 1 && ui) co_await ui->BetBoxBlink(false);
    // The instance is read again because the blink before it takes time. Awaiting the animation
    // makes the closing hold start only after it ends.
    if (OfflineSicBoTable3D::instance) co_await OfflineSicBoTable3D::instance->WinStackAnimRoutine();
    co_await engine::WaitForSeconds{2.0};
    if (OfflineSceneUI3D::instance) OfflineSceneUI3D::instance->DestroyProfitPops();
    // Raised last, once the hold is over and the pop-ups have been told to go.
    if (OfflineSicBoTable3D::instance) OfflineSicBoTable3D::instance->canDone = true;
}

}  // namespace sicbo

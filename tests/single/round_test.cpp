// One round from the roll request to the open table: its timeline, the settlement the
// player sees (amounts, net gain, blinks, piles), the level-up reaction and test mode.
#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>

#include "engine/animator.h"
#include "engine/log.h"
#include "player/csharp_extensions.h"
#include "single/offline_scene_variables_3d.h"
#include "single/table_messages.h"
#include "single_fixture.h"

namespace sicbo::testing {
namespace {

// Plays rounds at the single-player table on a manual clock and checks what the player sees and is
// paid. Most tests enter a table, fix the dice through the scene's variables, stake chips and then
// step the round frame by frame, sampling state that is gone again when the table reopens, such as
// the net gain and the profit pops. Stakes leave the balance when they are placed, so a balance
// read after betting rises by the whole credit of a winning spot, stake included. The test-mode
// classes reuse the same base but take the dice from typed fields.
constexpr double kFrame = 1.0 / 40.0;

class ForcedDiceRound : public SingleTableTest {
protected:
    // Writes into the live scene's variables, so it has to come after Enter. The values stay in
    // force for later rounds of the same visit; the rebet test and the triple-six test play
    // several rounds on one call.
    void Force(int a, int b, int c) {
        OfflineSceneVariables3D::instance->dice1 = a;
        OfflineSceneVariables3D::instance->dice2 = b;
        OfflineSceneVariables3D::instance->dice3 = c;
    }
    // Runs frame by frame until the round ends, calling watch after each frame.
    void PlayWatching(const std::function<void()>& watch) {
        // Read before the click, because a change in this count is what ends the loop below.
        const int before = table().roundsPlayed;
        ASSERT_TRUE(RunUntil([this] { return table().canRollDice; }, 5.0));
        ASSERT_TRUE(player().Click("RollButton"));
        // 40 x 60 frames at 40 frames a second are 60 s of game time, so a round that hangs fails
        // the test instead of looping for good.
        for (int guard = 0; guard < 40 * 60 && table().roundsPlayed == before; ++guard) {
            Frames(1);
            // The loop condition is tested after this call, so watch also sees the frame in which
            // the round is counted. Callbacks that check the running round have to allow for that
            // last call.
            watch();
        }
        ASSERT_GT(table().roundsPlayed, before) << "the round did not end within a minute";
    }
};

// Timestamps are collected while the round runs and compared afterwards. The dice 1, 2, 3 add up
// to 6, so "small" wins and the payout phases are part of the timeline.
TEST_F(ForcedDiceRound, TheRoundsTimelineFromRollToOpenTable) {
    Enter(0);
    Force(1, 2, 3);
    Bet("chip777", "small");
    engine::Animator* die = OfflineSceneManager3D::instance->diceAnimators[0];
    ASSERT_NE(die, nullptr);
    // A negative time means "not seen yet". The checks in the callback below rely on it to keep
    // the first frame of an event and ignore the later ones.
    double tAir = -1, tLand = -1;
    auto token = die->stateEntered.Subscribe([&](const std::string& state) {
        if (state == "Air") tAir = engine::Time::time;
        if (state == "Result1") tLand = engine::Time::time;
    });
    // The round is timed from here. PlayWatching may first wait for canRollDice, and such a wait
    // would count towards the measured times.
    const double t0 = engine::Time::time;
    double tShown = -1, tHistory = -1, tCredited = -1, tDiceView = -1;
    bool touchedDuringRound = false;
    const int64_t balance = LocalPlayer::balance;
    PlayWatching([&] {
        const double now = engine::Time::time;
        if (tShown < 0 && !ui().validDiceHistoryTotals[0]->text.empty()) tShown = now;
        if (tHistory < 0 && !SinglePlayerHistory3D::Instance->entries().empty()) tHistory = now;
        if (tCredited < 0 && LocalPlayer::balance > balance) tCredited = now;
        if (tDiceView < 0 && ui().currentView == "dice") tDiceView = now;
        // Skipped on the final call, when the round has been counted and the table is open for
        // bets again.
        if (table().roundsPlayed == 0) {
            EXPECT_FALSE(table().canPlaceBets);
            EXPECT_FALSE(table().rollButton->activeSelf());
        }
        // One touch is enough, and it is made once the result shows, well inside the round. The
        // touch itself must succeed; what is refused is the bet.
        if (!touchedDuringRound && tShown > 0) {
            touchedDuringRound = true;
            ASSERT_TRUE(player().TouchSpot("big"));
            EXPECT_EQ(table().GetBetValue("big"), 0) << "no bets while the round runs";
        }
    });
    // The handler writes to local variables by reference, so it is removed before they go out of
    // scope.
    die->stateEntered.Unsubscribe(token);
    const double tEnd = engine::Time::time;

    // Every wait ends on the first frame at or after its time, so a phase of n waits may run
    // up to n frames long, never short.
    auto Within = [](double measured, double planned, int waits) {
        // The 1e-6 absorbs rounding in the clock's sums. For 12 waits of 0.2 s the accepted range
        // is 2.4 s to 2.4 + 13 x 0.025 = 2.725 s; the extra frame covers the sampling, which
        // happens once per frame.
        return measured >= planned - 1e-6 && measured <= planned + (waits + 1) * kFrame;
    };
    // The stake highlight blinks 12 x 0.2 s before the camera leaves for the dice.
    EXPECT_PRED3(Within, tDiceView - t0, 2.4, 12);
    // With a single wait the upper bound is 2.5 + 2 x 0.025 = 2.55 s.
    EXPECT_PRED3(Within, tLand - tAir, 2.5, 1) << "the dice land 2.5 s after they are thrown";
    EXPECT_PRED3(Within, tHistory - tShown, 3.0, 1) << "the result shows for 3 s before the history takes it";
    // Stake blink 2.4, three camera moves 1.5, flight 2.5, result 3, settlement 3.2,
    // win blink 2.4, win pile 1.0 and the hold of 2 s: 18 s in about 35 waits.
    EXPECT_PRED3(Within, tEnd - t0, 18.0, 36);
    // The history takes the result before the money moves, so a credit in the same frame as the
    // history entry would fail here.
    EXPECT_GT(tCredited, tHistory);

    // The table is open again, empty, with the low chip and the felt in view.
    EXPECT_TRUE(table().canPlaceBets);
    EXPECT_TRUE(table().canRollDice);
    EXPECT_TRUE(table().canDone);
    EXPECT_TRUE(table().rollButton->activeSelf());
    EXPECT_EQ(table().selectedChipValue, table().chipValue1);
    EXPECT_EQ(table().totalbetvalue, 0);
    for (const auto& name : table().tableBetNames) EXPECT_EQ(table().GetBetValue(name), 0) << name;
    EXPECT_EQ(ui().currentView, "betting");
    EXPECT_FALSE(OfflineSceneManager3D::instance->rolled);
    EXPECT_FALSE(ui().UpperLeftDiceParentObject->activeSelf());
    EXPECT_FALSE(OfflineSceneDealer3D::instance->netGain->activeSelf());
    EXPECT_TRUE(ui().profitPops.empty());
    // The balance was read after the stake of 100 had left it. The 200 is that stake plus a win of
    // 100.
    EXPECT_EQ(LocalPlayer::balance, balance + 200);
    // Gives the animator a few frames to leave its result state after the reset.
    RunFor(0.2);
    EXPECT_EQ(die->currentState(), "Idle");
    EXPECT_EQ(table().betHistory, (std::vector<std::pair<std::string, int64_t>>{{"small", 100}}));
}

// Which of the table's four chips each chip of a spot's pile is, bottom first (-1: none of them).
std::vector<int> PileChips(const OfflineSicBoTable3D& table, const std::string& spot) {
    // Chips are matched to the table's models by name. An empty entry in the pile gives -1 and
    // keeps its place, so positions in the result are positions in the pile.
    std::vector<int> slots;
    for (const auto& chip : table.tableBets.at(spot).chips) {
        int slot = -1;
        for (size_t k = 0; k < table.chipModels.size(); ++k)
            if (chip && table.chipModels[k] && chip->name == table.chipModels[k]->name) slot = static_cast<int>(k);
        slots.push_back(slot);
    }
    return slots;
}

// The dice 2, 5, 6 hold both faces of comb25 and add up to 13, so "small" loses. At 5 to 1 the
// stake of 30 brings back 30 x 6 = 180.
TEST_F(ForcedDiceRound, ARebetAndAPayoutPileTheirAmountsLargestChipFirst) {
    Enter(0);  // chips 10, 20, 50, 100: slots 0..3
    Force(2, 5, 6);
    Bet("chipLow", "comb25", 3);  // 30, wins 5 to 1
    Bet("chip777", "small", 2);   // 200, loses
    RollAndFinish();
    // With the 10 selected, a rebet that simply repeated the selected chip would pile three 10s.
    // The piles checked below can come only from splitting the amounts.
    ASSERT_EQ(table().selectedChipValue, 10);

    ASSERT_TRUE(player().Click("rebet"));
    // The piles are read when no chip is in flight, so that they are complete.
    ASSERT_TRUE(RunUntil([this] { return !table().chipsInFlight(); }, 5.0));
    EXPECT_EQ(PileChips(table(), "comb25"), (std::vector<int>{1, 0})) << "30 lies as 20 and 10";
    EXPECT_EQ(PileChips(table(), "small"), (std::vector<int>{3, 3})) << "200 lies as two 100s";

    // The payout's 180 lands on the stake's pile as 100, 50, 20, 10.
    std::vector<int> paid;
    // Six chips are the two of the stake plus the four of the payout. The pile is copied in the
    // first frame it reaches that size, since the table is cleared before the round ends.
    PlayWatching([&] {
        if (paid.empty() && table().tableBets.at("comb25").chips.size() == 6) paid = PileChips(table(), "comb25");
    });
    EXPECT_EQ(paid, (std::vector<int>{1, 0, 3, 2, 1, 0}));
}

// Three sixes lose "small", and here they lose "double6" too, so the stakes of 100 and 50 give a
// net of -150.
TEST_F(ForcedDiceRound, ARoundWhereEverySpotLoses) {
    Enter(0);
    Force(6, 6, 6);
    Bet("chip777", "small");
    Bet("chipHigh", "double6");
    // Play counts add up over the test, so the checks compare with a reading taken just before the
    // round.
    const int collect = Plays("dealer chip collect sound");
    const int winSound = Plays("win_bet_sound");
    bool winBlinked = false, popShown = false;
    std::string netGain;
    engine::Color netColor;
    PlayWatching([&] {
        // Once true these stay true, so a highlight or a pop that shows for a single frame is
        // still caught.
        winBlinked = winBlinked || ui().playerWinsHighlight->activeSelf();
        popShown = popShown || !ui().profitPops.empty();
        // The text and colour are copied while the panel is up, because it is hidden again by the
        // end of the round.
        if (OfflineSceneDealer3D::instance->netGain->activeSelf()) {
            netGain = OfflineSceneDealer3D::instance->NetGainText->text;
            netColor = OfflineSceneDealer3D::instance->NetGainText->color;
        }
    });
    EXPECT_EQ(netGain, "Net Gain : -$150");
    EXPECT_EQ(netColor, OfflineSceneDealer3D::instance->lossColor);
    EXPECT_FALSE(winBlinked);
    EXPECT_FALSE(popShown);
    EXPECT_EQ(Plays("dealer chip collect sound"), collect + 1);
    EXPECT_EQ(Plays("win_bet_sound"), winSound + 1) << "the win pile plays also when nothing was won";
    EXPECT_TRUE(OfflineSceneDealer3D::instance->winningBets.empty());
    EXPECT_EQ(OfflineSceneDealer3D::instance->losingBets, (std::vector<std::string>{"small", "double6"}));
}

// Two stakes of 100 cost 200 and the winning "small" credits 200, so the net is exactly zero. Zero
// is shown in the gain colour, while the pop and the wins text show the credit of 200 and not the
// profit.
TEST_F(ForcedDiceRound, CreditsEqualToTheStakesShowANetGainOfZero) {
    Enter(0);
    Force(1, 2, 3);
    Bet("chip777", "small");
    // No chip button is named, so the 100 chip stays selected for the second stake.
    Bet("", "big");
    const int64_t balance = LocalPlayer::balance;  // 200 already staked
    const int64_t dailyWin = LocalPlayer::dailywintask1;
    std::string netGain, pop, wins;
    engine::Color netColor;
    std::vector<engine::Color> smallColors;
    PlayWatching([&] {
        auto* dealer = OfflineSceneDealer3D::instance;
        if (dealer->netGain->activeSelf()) {
            netGain = dealer->NetGainText->text;
            netColor = dealer->NetGainText->color;
        }
        if (pop.empty() && !ui().profitPops.empty())
            pop = ui().profitPops.front()->GetComponentInChildren<engine::Text>(true)->text;
        // Sampled only while the total is above zero, so a reset of the panel cannot overwrite the
        // amount.
        if (ui().totalWins > 0) wins = ui().playerWinsText->text;
        smallColors.push_back(table().GetLineColor("small"));
    });
    EXPECT_EQ(LocalPlayer::balance, balance + 200);
    EXPECT_EQ(LocalPlayer::dailywintask1, dailyWin + 200);
    EXPECT_EQ(netGain, "Net Gain : $0");
    EXPECT_EQ(netColor, OfflineSceneDealer3D::instance->gainColor);
    EXPECT_EQ(pop, "$200");
    EXPECT_EQ(wins, "$200");
    // The winning spot blinked in the blink colour and ended in its own colour again.
    const engine::Color blink = OfflineSceneVariables3D::instance->WinBlinkLineColor;
    const auto blinks = std::count(smallColors.begin(), smallColors.end(), blink);
    // More than 30 samples at 40 frames a second means the blink colour was up for over 0.75 s in
    // total, not just for a stray frame.
    EXPECT_GT(blinks, 30);
    EXPECT_NE(smallColors.back(), blink);
    // The first sample comes from the start of the round, before the win blink, and serves as the
    // spot's own colour.
    EXPECT_EQ(table().GetLineColor("small"), smallColors.front());
}

TEST_F(ForcedDiceRound, ForcedSixesMakeEveryRoundATripleOfSixes) {
    Enter(0);
    Force(6, 6, 6);
    for (int round = 0; round < 3; ++round) {
        Bet("chipLow", "trible6");
        const int64_t balance = LocalPlayer::balance;
        RollAndFinish();
        EXPECT_EQ(table().rolledDice, (std::array<int32_t, 3>{6, 6, 6}));
        // The triple pays 150 to 1 and the stake comes back: 10 x 151 = 1510 on a balance that no
        // longer holds the 10.
        EXPECT_EQ(LocalPlayer::balance, balance + 10 * 151);
    }
}

// 99.9 + 0.83 passes 100, so this one roll brings the level-up, and progress restarts at 0 instead
// of keeping the 0.73 left over. Three sixes lose "small", so the bonus is the sole change to the
// balance after the bet.
TEST_F(ForcedDiceRound, ALevelUpPaysItsBonusBeforeTheDiceAreThrown) {
    Enter(0);
    Force(6, 6, 6);
    LocalPlayer::levelProgres = 99.9f;
    // With 0 in this slot and the flag still false, the level-up sets the flag. The next test puts
    // 1 there and expects it to stay false.
    LocalPlayer::activetask1 = 0;
    LocalPlayer::dailybetunlocktask4 = false;
    Bet("chip777", "small");  // a class-3 stake adds 0.83 %
    const int64_t balance = LocalPlayer::balance;
    std::vector<std::string> dialogs;
    int64_t balanceWhenThrown = -1;
    PlayWatching([&] {
        if (dialogs.empty()) dialogs = Dialogs();
        // Takes the balance in the first frame of the dice view; finding the bonus in it already
        // proves the order.
        if (balanceWhenThrown < 0 && ui().currentView == "dice") balanceWhenThrown = LocalPlayer::balance;
    });
    EXPECT_EQ(LocalPlayer::level, 2);
    EXPECT_FLOAT_EQ(LocalPlayer::levelProgres, 0.0f) << "the excess is dropped";
    EXPECT_EQ(table().roundLevelBonuses, std::vector<int64_t>{3500});
    EXPECT_EQ(balanceWhenThrown, balance + 3500);
    EXPECT_EQ(LocalPlayer::balance, balance + 3500) << "the stake of 100 lost";
    EXPECT_EQ(dialogs, std::vector<std::string>{"Congratulations!\nNew Level unlocked.\n Level up Bonus $3500 Chips"});
    EXPECT_TRUE(LocalPlayer::dailybetunlocktask4);
}

// The dice are left unforced because neither check depends on who wins.
TEST_F(ForcedDiceRound, ALevelUpLeavesTheUnlockTaskAloneWhenTheSlotHoldsAnotherTask) {
    Enter(0);
    LocalPlayer::levelProgres = 99.9f;
    LocalPlayer::activetask1 = 1;
    LocalPlayer::dailybetunlocktask4 = false;
    Bet("chip777", "small");
    RollAndFinish();
    EXPECT_EQ(LocalPlayer::level, 2);
    EXPECT_FALSE(LocalPlayer::dailybetunlocktask4);
}

TEST_F(ForcedDiceRound, TheDiceCannotBeThrownTwiceBeforeTheyAreReset) {
    Enter(0);
    OfflineSceneManager3D& manager = *OfflineSceneManager3D::instance;
    // Runs the throw directly on the scene manager, without a bet or a round, so the faces come
    // from the arguments and not from Force.
    manager.StartCoroutine(manager.DiceRollAnimationRoutine(2, 3, 4));
    // Just over the flight of 2.5 s, so the dice have landed on 2, 3, 4 when the second throw is
    // tried.
    RunFor(2.6);
    ASSERT_TRUE(manager.rolled);
    // Opened after the first throw, so a matching line can come only from the second.
    engine::LogCapture log;
    auto again = manager.StartCoroutine(manager.DiceRollAnimationRoutine(5, 5, 5));
    EXPECT_FALSE(again.running()) << "the second throw ends at once";
    EXPECT_TRUE(log.Contains("Attempting to re-roll dice before resetting."));
    RunFor(1.0);
    // The first die still shows the 2 of the first throw; a 5 would mean the refused throw had
    // reached the animators.
    EXPECT_EQ(manager.diceAnimators[0]->currentState(), "Result2");
    manager.ResetDice();
    RunFor(0.1);
    EXPECT_EQ(manager.diceAnimators[0]->currentState(), "Idle");
}

TEST_F(ForcedDiceRound, ThePlayerPanelFollowsTheRound) {
    Enter(0);
    Bet("chipHigh", "total10", 3);
    // The panel's texts are compared after one more frame, when they have caught up with the bets:
    // three chips of 50 make $150.
    Frames(1);
    EXPECT_EQ(ui().playerBetsText->text, "$150");
    EXPECT_EQ(ui().playerWinsText->text, "$0");
    // The expected text uses the same formatter as the game, so this checks which value is shown
    // and not how it is shortened.
    EXPECT_EQ(ui().playerMoneyText->text, "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance));
    EXPECT_EQ(ui().playerNameText->text, LocalPlayer::name);
}

// ---- Test mode ----

class TestModeRound : public ForcedDiceRound {
public:
    // Has to happen in the constructor, since SetUp hands the settings to the scene registration.
    TestModeRound() { settings.istesting = true; }

protected:
    void Type(const std::array<std::string, 3>& dice) {
        for (size_t i = 0; i < 3; ++i) table().testDiceFields[i]->SetText(dice[i]);
    }
};

TEST_F(TestModeRound, TheRollButtonOpensTheTestPanelOnly) {
    Enter(0);
    Bet("chip777", "big");
    ASSERT_FALSE(table().testingPanel->activeSelf());
    ASSERT_TRUE(player().Click("RollButton"));
    EXPECT_TRUE(table().testingPanel->activeSelf());
    EXPECT_TRUE(table().canPlaceBets);
    // Longer than the stake blink of 2.4 s, after which a started round would have moved to the
    // dice view.
    RunFor(3.0);
    EXPECT_EQ(ui().currentView, "betting");
}

TEST_F(TestModeRound, TypedDicePlayTheRound) {
    Enter(0);
    Bet("chip777", "comb25");
    ASSERT_TRUE(RunUntil([this] { return table().canRollDice; }, 5.0));
    ASSERT_TRUE(player().Click("RollButton"));
    Type({"2", "5", "5"});
    const int before = table().roundsPlayed;
    ASSERT_TRUE(player().Click("TestRollButton"));
    EXPECT_FALSE(table().testingPanel->activeSelf());
    // RollAndFinish does not fit here: in test mode the roll button opens the panel, and the round
    // starts from the panel's own button.
    ASSERT_TRUE(RunUntil([&] { return table().roundsPlayed > before && table().canPlaceBets; }, 60.0));
    EXPECT_EQ(table().rolledDice, (std::array<int32_t, 3>{2, 5, 5}));
    // The dice 2, 5, 5 hold a 2 and a 5, which is what comb25 needs.
    EXPECT_EQ(OfflineSceneDealer3D::instance->winningBets, std::vector<std::string>{"comb25"});
}

class TestModeRefusals : public TestModeRound, public ::testing::WithParamInterface<std::array<std::string, 3>> {};

TEST_P(TestModeRefusals, EntriesThatAreNotFacesAreRefused) {
    Enter(0);
    Bet("chip777", "big");
    ASSERT_TRUE(player().Click("RollButton"));
    Type(GetParam());
    // Progress is a fraction, so it is compared in whole thousandths; a roll that went ahead would
    // add far more than that.
    const int64_t progressBefore = static_cast<int64_t>(LocalPlayer::levelProgres * 1000);
    ASSERT_TRUE(player().Click("TestRollButton"));
    // Read straight after the click, because a toast may be gone after the 3 s that follow.
    EXPECT_THAT(Toasts(), ::testing::Contains(messages::kTestDiceInvalid));
    RunFor(3.0);
    EXPECT_TRUE(table().canPlaceBets) << "the round did not start";
    EXPECT_EQ(table().roundsPlayed, 0);
    EXPECT_EQ(ui().currentView, "betting");
    EXPECT_TRUE(table().testingPanel->activeSelf());
    EXPECT_EQ(static_cast<int64_t>(LocalPlayer::levelProgres * 1000), progressBefore)
        << "no progress for a refused roll";
    EXPECT_EQ(table().GetBetValue("big"), 100);
}

// The first field carries the bad entry in each case and the other two are valid faces: 7 and 0
// lie just outside 1 to 6, the others are an empty field and a lone sign.
INSTANTIATE_TEST_SUITE_P(Entries, TestModeRefusals,
                         ::testing::Values(std::array<std::string, 3>{"7", "1", "1"},
                                           std::array<std::string, 3>{"0", "3", "3"},
                                           std::array<std::string, 3>{"", "2", "2"},
                                           std::array<std::string, 3>{"-", "4", "4"}));

}  // namespace
}  // namespace sicbo::testing

// The betting table as a player meets it: limits, refusals, piles, clear mode, clear all,
// rebet and the lobby's locks, all through taps on the screen and touches on the felt.
#include <algorithm>

#include "single/table_messages.h"
#include "single_fixture.h"

namespace sicbo::testing {
namespace {

// Checks the betting rules through the same taps and touches a player makes, then the lobby that
// leads to the tables. Refusals follow one pattern: take a snapshot of the money and stakes, try
// the action, and expect an equal snapshot plus a message. Accepted bets are followed through the
// balance, the table's total, the panel's total and the daily task, which have to move together.
// The touches go through the fixture's Bet, which checks that the touch was delivered and not that
// a chip was accepted. Lobby tests stay in the home scene until a table is joined.
bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The defaulted comparison covers all the fields, so two equal snapshots mean that neither money
// nor a single spot changed.
struct Snapshot {
    int64_t balance, total, roundStake, daily;
    std::vector<int64_t> stakes;
    bool operator==(const Snapshot&) const = default;
};

class BettingTest : public SingleTableTest {
protected:
    Snapshot Take() {
        Snapshot s{LocalPlayer::balance, table().totalbetvalue, ui().totalBets, LocalPlayer::dailybettask1, {}};
        // Stakes are stored in the order of tableBetNames, so a chip that moved from one spot to
        // another shows up even if the totals agree.
        for (const auto& name : table().tableBetNames) s.stakes.push_back(table().GetBetValue(name));
        return s;
    }
};

// Fifty chips of 100 make exactly 5000, and the limit is inclusive: no toast yet. One more chip
// would make 5100 and is refused.
TEST_F(BettingTest, TheLimitIsReachedExactlyAndTheNextChipIsRefused) {
    Enter(0);
    ASSERT_EQ(LocalPlayer::balance, 10000);
    ASSERT_EQ(GameVar::joinedUpperLimit, 5000);
    Bet("chip777", "big", 50);
    EXPECT_EQ(table().totalbetvalue, 5000);
    EXPECT_EQ(table().GetBetValue("big"), 5000);
    EXPECT_EQ(LocalPlayer::balance, 5000);
    EXPECT_FALSE(Contains(Toasts(), messages::kTableMaxLimit));

    const Snapshot before = Take();
    Bet("", "small");
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(Contains(Toasts(), messages::kTableMaxLimit));
    RunFor(2.1);
    EXPECT_FALSE(Contains(Toasts(), messages::kTableMaxLimit)) << "the toast lasts 2 s";
}

// A balance of 60 cannot pay the 100 chip but does cover the 50, which leaves 10. The refusal
// therefore depends on the chip and does not block the table.
TEST_F(BettingTest, AChipAboveTheBalanceIsRefusedWithTheNoCoinClip) {
    Enter(0);
    LocalPlayer::balance = 60;
    const int nocoin = Plays("nocoin");
    const Snapshot before = Take();
    Bet("chip777", "total9");
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(Contains(Toasts(), messages::kNotEnoughBalance));
    EXPECT_EQ(Plays("nocoin"), nocoin + 1);
    // A chip the balance still covers goes down.
    Bet("chipHigh", "total9");
    EXPECT_EQ(table().GetBetValue("total9"), 50);
    EXPECT_EQ(LocalPlayer::balance, 10);
}

TEST_F(BettingTest, RollingWithNothingStakedOnlyShowsTheToast) {
    Enter(0);
    ASSERT_TRUE(player().Click("RollButton"));
    EXPECT_TRUE(Contains(Toasts(), messages::kNoBets));
    EXPECT_TRUE(table().canPlaceBets);
    EXPECT_TRUE(table().rollButton->activeSelf());
    // Long enough for the stake blink of 2.4 s and the move to the dice, had a round started.
    RunFor(5.0);
    EXPECT_EQ(table().roundsPlayed, 0);
    EXPECT_EQ(ui().currentView, "betting");
}

// The stakes are 200 + 50 + 30 = 280. The dice are not forced; the balance is read after the
// payout, so it does not matter which spots won.
TEST_F(BettingTest, RebetRestoresTheLastRoundsKeysAndStakes) {
    Enter(0);
    Bet("chip777", "small", 2);
    Bet("chipHigh", "single4");
    Bet("chipLow", "comb25", 3);
    RollAndFinish();
    ASSERT_EQ(table().totalbetvalue, 0);
    const int64_t balance = LocalPlayer::balance;
    const int64_t daily = LocalPlayer::dailybettask1;
    ASSERT_TRUE(player().Click("rebet"));
    RunUntil([this] { return !table().chipsInFlight(); }, 5.0);
    EXPECT_EQ(table().GetBetValue("small"), 200);
    EXPECT_EQ(table().GetBetValue("single4"), 50);
    EXPECT_EQ(table().GetBetValue("comb25"), 30);
    // Adds up the remaining spots, so a rebet that also put chips somewhere else would be noticed.
    int64_t others = 0;
    for (const auto& name : table().tableBetNames)
        if (name != "small" && name != "single4" && name != "comb25") others += table().GetBetValue(name);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(table().totalbetvalue, 280);
    EXPECT_EQ(ui().totalBets, 280);
    EXPECT_EQ(LocalPlayer::balance, balance - 280);
    EXPECT_EQ(LocalPlayer::dailybettask1, daily + 280);
}

TEST_F(BettingTest, RebetOverTheLimitIsRefusedWithItsToast) {
    Enter(0);
    Bet("chip777", "big", 40);
    RollAndFinish();
    Bet("chip777", "small", 11);  // 1100 on the table; 4000 more would make 5100
    const Snapshot before = Take();
    ASSERT_TRUE(player().Click("rebet"));
    // The rebet is refused as a whole: it does not fill the 3900 still free under the limit of
    // 5000.
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(Contains(Toasts(), messages::kRebetMaxLimit));
    // Pins the two spaces at the end of the message, so a trimmed text fails here.
    EXPECT_EQ(std::string(messages::kRebetMaxLimit).substr(std::string(messages::kRebetMaxLimit).size() - 2), "  ");
}

TEST_F(BettingTest, RebetCostingMoreThanTheBalanceShowsTheLowBalanceDialog) {
    Enter(0);
    Bet("chip777", "big", 30);
    RollAndFinish();
    // One short of the cost. The 3000 are within the table's limit, so the balance is the sole
    // reason for the refusal.
    LocalPlayer::balance = 2999;  // the last round staked 3000
    // Closes whatever the round left open, so the dialog found below was opened by the rebet.
    player().DismissDialogs();
    const Snapshot before = Take();
    ASSERT_TRUE(player().Click("rebet"));
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(Contains(Dialogs(), messages::kLowBalance));
}

// The balance goes 1150, 1050, 950 and finally 850. The dialog comes at 950, and the step to 850
// does not bring it back.
TEST_F(BettingTest, TheLowBalanceDialogComesOncePerVisit) {
    Enter(0);
    LocalPlayer::balance = 1150;
    Bet("chip777", "small");
    EXPECT_TRUE(Dialogs().empty()) << "1050 is not low yet";
    Bet("", "small");
    ASSERT_EQ(LocalPlayer::balance, 950);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{messages::kLowBalance});
    RunFor(10.0);
    EXPECT_EQ(Dialogs().size(), 1u) << "the low-balance dialog stays until answered";
    player().DismissDialogs();
    EXPECT_TRUE(Dialogs().empty());
    Bet("", "small");
    EXPECT_TRUE(Dialogs().empty()) << "once per visit";
}

// Fifteen chips of 10 make a stake of 150, but the pile stops at 11 chips. The stake and the label
// therefore cannot be worked out from the number of chips.
TEST_F(BettingTest, APileKeepsElevenChipsWhileTheLabelShowsTheWholeStake) {
    Enter(0);
    Bet("chipLow", "trible", 15);
    RunUntil([this] { return !table().chipsInFlight(); }, 5.0);
    const OfflineSicbo3DBetStruct& spot = table().tableBets.at("trible");
    EXPECT_EQ(spot.betValue, 150);
    EXPECT_EQ(spot.pileCount(), 11);
    // Chip i lies i chip thicknesses above the felt, so the pile has no gaps and the top chip,
    // with index 10, is ten thicknesses up.
    for (int i = 0; i < spot.pileCount(); ++i)
        EXPECT_NEAR(spot.chips[static_cast<size_t>(i)]->transform()->position().y,
                    spot.linePosition.y + i * OfflineSicBoTable3D::chipBreadth, 1e-6f);
    ASSERT_TRUE(spot.betDisplayBox);
    EXPECT_TRUE(spot.betDisplayBox->activeSelf());
    EXPECT_EQ(spot.betDisplayBox->GetComponentInChildren<engine::Text>(true)->text, "150");
}

TEST_F(BettingTest, ClearModeGivesAStakeBackAndMarksTheStakedSpots) {
    Enter(0);
    Bet("chip777", "double5", 3);
    Bet("chipLow", "single2");
    RunUntil([this] { return !table().chipsInFlight(); }, 5.0);
    // Read after the stakes were paid, so the 300 given back appears as a plain gain.
    const int64_t balance = LocalPlayer::balance, daily = LocalPlayer::dailybettask1;
    ASSERT_TRUE(player().Click("clear"));
    // A value of -1 stands for clear mode: no chip is selected, and a touch takes a stake away.
    EXPECT_EQ(table().selectedChipValue, -1);
    EXPECT_EQ(table().UndoList.size(), 2u) << "one cross per staked spot";
    EXPECT_TRUE(table().clearHintPopup->activeSelf());

    Bet("", "double5");
    EXPECT_EQ(table().GetBetValue("double5"), 0);
    EXPECT_EQ(LocalPlayer::balance, balance + 300);
    // Of the 310 staked, the 10 on single2 stays, and so does its cross.
    EXPECT_EQ(table().totalbetvalue, 10);
    EXPECT_EQ(ui().totalBets, 10);
    EXPECT_EQ(LocalPlayer::dailybettask1, daily - 300);
    EXPECT_EQ(table().UndoList.size(), 1u);
    // The stake is returned at once, but the chips and their label need time to leave the felt.
    RunFor(1.0);
    EXPECT_EQ(table().tableBets.at("double5").pileCount(), 0);
    EXPECT_FALSE(table().tableBets.at("double5").betDisplayBox->activeSelf());

    // A spot without a stake gives nothing back; leaving clear mode selects the low chip.
    Bet("", "big");
    EXPECT_EQ(LocalPlayer::balance, balance + 300);
    ASSERT_TRUE(player().Click("clear"));
    EXPECT_EQ(table().selectedChipValue, table().chipValue1);
    // The hint and the crosses are checked one frame after the button, when the table has updated
    // them.
    Frames(1);
    EXPECT_FALSE(table().clearHintPopup->activeSelf());
    EXPECT_TRUE(table().UndoList.empty());
}

// Two 20s, a 100 and a 50 come back as 190. The clip plays once for the whole table and not once
// per spot.
TEST_F(BettingTest, ClearAllReturnsEveryStakeWithTheCollectClip) {
    Enter(0);
    Bet("chipMid", "comb12", 2);
    Bet("chip777", "small");
    Bet("chipHigh", "total11");
    const int64_t balance = LocalPlayer::balance;
    const int collect = Plays("dealer chip collect sound");
    ASSERT_TRUE(player().Click("clearAll"));
    EXPECT_EQ(LocalPlayer::balance, balance + 190);
    EXPECT_EQ(table().totalbetvalue, 0);
    EXPECT_EQ(ui().totalBets, 0);
    for (const auto& name : table().tableBetNames) EXPECT_EQ(table().GetBetValue(name), 0) << name;
    EXPECT_EQ(Plays("dealer chip collect sound"), collect + 1);
}

// The tray can be touched like a spot but takes no stake, even with a chip selected.
TEST_F(BettingTest, TouchingTheChipTrayChangesNothing) {
    Enter(0);
    const Snapshot before = Take();
    Bet("chip777", "chips");
    EXPECT_EQ(Take(), before);
}

TEST_F(BettingTest, ChipButtonsCarryTheTablesValues) {
    Enter(0);
    const std::array<const char*, 4> labels{"10", "20", "50", "100"};
    // Slots count from 1 and the two arrays from 0, hence the slot - 1 in the lookups.
    for (int slot = 1; slot <= 4; ++slot) {
        engine::GameObject* chip = table().tableAllowedChips.at(OfflineSicBoTable3D::ChipButtonName(slot));
        EXPECT_EQ(chip->GetComponentInChildren<engine::Text>(true)->text, labels[static_cast<size_t>(slot - 1)]);
        ASSERT_TRUE(player().Click(OfflineSicBoTable3D::ChipButtonName(slot)));
        const std::array<int64_t, 4> values{10, 20, 50, 100};
        EXPECT_EQ(table().selectedChipValue, values[static_cast<size_t>(slot - 1)]);
        // The selector sits on the chosen chip, so its position has to follow each click.
        EXPECT_EQ(table().tableAllowedChips.at("selector")->transform()->localPosition(),
                  chip->transform()->localPosition());
    }
    EXPECT_EQ(table().limitText->text, "LIMIT : 5K");
}

// ---- Lobby ----

struct LockCase {
    int64_t level;
    // Tables open in order from table 0, so a count is enough: 3 means that 0, 1 and 2 are open.
    int openTables;
};

class LobbyLocks : public SingleTableTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LobbyLocks, TablesOpenByLevel) {
    // Set before the lobby is opened, so the locks are drawn for this level.
    LocalPlayer::level = GetParam().level;
    RunFor(0.2);
    ASSERT_TRUE(player().Click("OfflineButton"));
    ASSERT_NE(SinglePlayerLobby::instance, nullptr);
    for (int t = 0; t < SinglePlayerTables::kCount; ++t)
        EXPECT_EQ(SinglePlayerLobby::instance->ShowsUnlocked(t), t < GetParam().openTables) << "table " << t;
}

// The pairs 6 and 7 and 49 and 50 sit on either side of a step, where one more table opens, so an
// off-by-one in the level rule shows.
INSTANTIATE_TEST_SUITE_P(Levels, LobbyLocks,
                         ::testing::Values(LockCase{1, 1}, LockCase{6, 3}, LockCase{7, 4}, LockCase{49, 10},
                                           LockCase{50, 11}));

TEST_F(BettingTest, ALockedTableRefusesWithTheHomeToast) {
    RunFor(0.2);
    ASSERT_TRUE(player().Click("OfflineButton"));
    ASSERT_TRUE(player().Click("table1"));
    RunFor(0.2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kHomeScene);
    EXPECT_TRUE(
        Contains(ToastsIn(SinglePlayerLobby::instance->toastPanel), "Cannot join as your balance is lower than $10K"));
    // The flag is set when a table is joined, as the next test checks, so a refused tap has to
    // leave it alone.
    EXPECT_FALSE(GameVar::isBackfromsingleplayer);
}

TEST_F(BettingTest, JoiningRecordsTheTableAndItsLimit) {
    // Level 7 opens four tables, which makes table3 the highest one that can be joined.
    LocalPlayer::level = 7;
    RunFor(0.2);
    ASSERT_TRUE(player().Click("OfflineButton"));
    ASSERT_TRUE(player().Click("table3"));
    // Checked right after the tap: the choice is recorded before the table scene has loaded, and
    // table() cannot be used until TableReady below.
    EXPECT_EQ(GameVar::SinglePlayerTableno, 3);
    EXPECT_EQ(GameVar::joinedUpperLimit, 50000);
    EXPECT_TRUE(GameVar::isBackfromsingleplayer);
    ASSERT_TRUE(RunUntil([this] { return player().TableReady(); }, 10.0));
    EXPECT_EQ(table().chipValue1, 100);
    EXPECT_EQ(table().chipValue4, 1000);
}

}  // namespace
}  // namespace sicbo::testing

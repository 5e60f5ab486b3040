// The table's ledger: every operation moves the balance and the table's counters together,
// a refused stake changes nothing, a give-back undoes its stake exactly, and sums saturate.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player/local_player.h"
#include "player/table_ledger.h"
#include "rules/settlement.h"
#include "tests/player/player_fixture.h"

namespace sicbo {
namespace {

using rules::kMaxChips;

// Everything a ledger operation may touch.
struct Money {
    std::int64_t balance = 0, tableTotal = 0, roundStake = 0, dailyBet = 0, dailyWin = 0;
    // Memberwise equality lets one comparison cover all five figures, so a test also fails when an
    // operation moves a figure it should have left alone.
    bool operator==(const Money&) const = default;
};

// gtest prints both sides of a failed comparison through this operator; without it a Money would
// show up as raw bytes.
std::ostream& operator<<(std::ostream& os, const Money& m) {
    return os << "{balance " << m.balance << ", table " << m.tableTotal << ", round " << m.roundStake << ", daily bet "
              << m.dailyBet << ", daily win " << m.dailyWin << "}";
}

class TableLedgerTest : public testing::PlayerTest {
protected:
    // Loads m into the profile and the table's counters.
    void Set(const Money& m) {
        // All five figures are overwritten, three in LocalPlayer's statics and two in this
        // fixture, so no case depends on the one before it.
        LocalPlayer::balance = m.balance;
        LocalPlayer::dailybettask1 = m.dailyBet;
        LocalPlayer::dailywintask1 = m.dailyWin;
        tableTotal_ = m.tableTotal;
        roundStake_ = m.roundStake;
    }
    Money Now() const {
        return {LocalPlayer::balance, tableTotal_, roundStake_, LocalPlayer::dailybettask1, LocalPlayer::dailywintask1};
    }
    // The round stake goes in by address, and the tests read both counters back from the fixture's
    // members, so the ledger has to write through to them.
    TableLedger Ledger() { return TableLedger{tableTotal_, &roundStake_}; }

    std::int64_t tableTotal_ = 0;
    std::int64_t roundStake_ = 0;
};

struct Case {
    std::string name;
    Money before;
    std::function<bool(TableLedger&)> operation;  // what it returns (true where it has nothing to say)
    bool accepted;
    Money after;
};

TEST_F(TableLedgerTest, EachOperationMovesItsFiguresTogether) {
    const Money start{10000, 500, 500, 2000, 300};
    // For a stake of 1200 on the start figures: balance 10000 - 1200 = 8800, table and round 500 +
    // 1200 = 1700, daily bet 2000 + 1200 = 3200, and the daily win stays at 300.
    const std::vector<Case> cases = {
        {"a stake moves from the balance onto the table and both counters",
         start,
         [](TableLedger& l) { return l.TakeStake(1200); },
         true,
         {8800, 1700, 1700, 3200, 300}},
        {"a stake of the whole balance is taken",
         start,
         [](TableLedger& l) { return l.TakeStake(10000); },
         true,
         {0, 10500, 10500, 12000, 300}},
        {"a stake above the balance is refused and changes nothing", start,
         [](TableLedger& l) { return l.TakeStake(10001); }, false, start},
        {"a stake of 0 is refused", start, [](TableLedger& l) { return l.TakeStake(0); }, false, start},
        {"a negative stake is refused (it would raise the balance)", start,
         [](TableLedger& l) { return l.TakeStake(-700); }, false, start},
        {"a give-back moves from the table back onto the balance",
         start,
         [](TableLedger& l) {
             // The daily bet counter goes down as well, 2000 - 500 = 1500, so a stake that was
             // taken back does not count as betting.
             l.GiveBack(500);
             return true;
         },
         true,
         {10500, 0, 0, 1500, 300}},
        {"a give-back of 0 or less changes nothing", start,
         [](TableLedger& l) {
             l.GiveBack(0);
             l.GiveBack(-50);
             return true;
         },
         true, start},
        {"a credit raises the balance and the daily win counter only",
         start,
         [](TableLedger&) {
             // Credits and bonuses are static calls that touch no table counter, so the ledger
             // passed in goes unused.
             TableLedger::PayCredit(4500);
             return true;
         },
         true,
         {14500, 500, 500, 2000, 4800}},
        {"a bonus raises the balance only",
         start,
         [](TableLedger&) {
             // The expected balance of 15500 fixes the bonus for level 3 at 5500; unlike a credit
             // it leaves the daily win at 300.
             TableLedger::PayBonus(chips::LevelUpBonus(3));
             return true;
         },
         true,
         {15500, 500, 500, 2000, 300}},
        {"a credit or bonus of 0 or less changes nothing", start,
         [](TableLedger&) {
             TableLedger::PayCredit(-1);
             TableLedger::PayBonus(-1);
             TableLedger::PayCredit(0);
             return true;
         },
         true, start},
        {"a credit at the top saturates the balance and the daily win counter",
         {kMaxChips - 10, 0, 0, 0, kMaxChips - 5},
         [](TableLedger&) {
             // Plain sums would pass the limit by 90 on the balance and by 95 on the daily win;
             // both must stop at kMaxChips.
             TableLedger::PayCredit(100);
             return true;
         },
         true,
         {kMaxChips, 0, 0, 0, kMaxChips}},
        {"a bonus at the top saturates",
         {kMaxChips, 0, 0, 0, 0},
         [](TableLedger&) {
             TableLedger::PayBonus(chips::kNewSocialAccountGift);
             return true;
         },
         true,
         {kMaxChips, 0, 0, 0, 0}},
        {"a give-back at the top saturates the balance, the table still empties",
         {kMaxChips - 1, 40, 40, 40, 0},
         [](TableLedger& l) {
             // The balance has room for 1 of the 40 chips and the other 39 are lost, while the
             // table, round and daily bet still fall by the full 40.
             l.GiveBack(40);
             return true;
         },
         true,
         {kMaxChips, 0, 0, 0, 0}},
        {"a stake onto counters at the top saturates them",
         {1000, kMaxChips, kMaxChips - 1, kMaxChips, 0},
         [](TableLedger& l) { return l.TakeStake(10); },
         true,
         {990, kMaxChips, kMaxChips, kMaxChips, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.before);
        TableLedger ledger = Ledger();
        // The return value and the figures are checked separately, since a refused stake must both
        // say so and leave everything as it was.
        EXPECT_EQ(c.operation(ledger), c.accepted);
        EXPECT_EQ(Now(), c.after);
    }
}

TEST_F(TableLedgerTest, GivingBackEveryStakeRestoresTheStartExactly) {
    const Money start{7777, 0, 0, 123, 45};
    Set(start);
    TableLedger ledger = Ledger();
    // The sum is 7020, which leaves 7777 - 7020 = 757; the 10 appears twice so that equal stakes
    // are covered too.
    const std::vector<std::int64_t> stakes = {10, 500, 2500, 10, 4000};
    for (std::int64_t s : stakes) ASSERT_TRUE(ledger.TakeStake(s));
    EXPECT_EQ(Now(), (Money{7777 - 7020, 7020, 7020, 123 + 7020, 45}));
    // The balance left (757) covers none of a further 4000.
    EXPECT_FALSE(TableLedger::Covers(4000));
    EXPECT_FALSE(ledger.TakeStake(4000));
    // Given back in the order taken, not in reverse: only the sums matter, so the order must make
    // no difference.
    for (std::int64_t s : stakes) ledger.GiveBack(s);
    EXPECT_EQ(Now(), start);
}

TEST_F(TableLedgerTest, ATableWithoutAPanelKeepsNoRoundStake) {
    // The 77 is a marker: the ledger below gets no round stake address, so the figure must still
    // be 77 after both the stake and the give-back.
    Set({1000, 0, 77, 0, 0});
    TableLedger ledger{tableTotal_};
    ASSERT_TRUE(ledger.TakeStake(300));
    EXPECT_EQ(Now(), (Money{700, 300, 77, 300, 0}));
    ledger.GiveBack(300);
    EXPECT_EQ(Now(), (Money{1000, 0, 77, 0, 0}));
}

}  // namespace
}  // namespace sicbo

// The history panel of a visit: 19 entries kept, newest on top, hot and cold numbers from
// the third roll on, and the daily round task.
#include "single_fixture.h"

namespace sicbo::testing {
namespace {

std::string ChildText(engine::GameObject* entry, const char* child) {
    engine::Transform* t = entry->transform()->Find(child);
    return t ? t->gameObject()->GetComponent<engine::Text>()->text : "<none>";
}

class HistoryTest : public SingleTableTest {
protected:
    SinglePlayerHistory3D& history() { return *SinglePlayerHistory3D::Instance; }
    void Roll(int a, int b, int c) {
        history().DuplicateHistoryObject(a, b, c);
        Frames(1);
    }
};

TEST_F(HistoryTest, TwentyFiveRollsLeaveNineteenEntriesNewestOnTop) {
    Enter(0);
    for (int i = 1; i <= 25; ++i) Roll(1 + i % 6, 1 + (i + 2) % 6, 1 + (i * 5) % 6);
    const auto entries = history().entries();
    ASSERT_EQ(entries.size(), 19u);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int round = 25 - static_cast<int>(i);
        EXPECT_EQ(ChildText(entries[i], "Roundtext"), "Round " + std::to_string(round) + " :");
        const int sum = (1 + round % 6) + (1 + (round + 2) % 6) + (1 + (round * 5) % 6);
        EXPECT_EQ(ChildText(entries[i], "roundtotal"), std::to_string(sum));
    }
    // The face pictures of the newest roll (dice 2, 4, 6).
    const DiceSprites* faces = ui().CurrentDice();
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(entries[0]->transform()->Find("dice1")->gameObject()->GetComponent<engine::Image>()->sprite,
              faces->sprites[1]);
    EXPECT_EQ(entries[0]->transform()->Find("dice3")->gameObject()->GetComponent<engine::Image>()->sprite,
              faces->sprites[5]);
}

TEST_F(HistoryTest, HotAndColdAppearWithTheThirdRoll) {
    Enter(0);
    Roll(4, 4, 2);
    Roll(4, 6, 2);
    EXPECT_EQ(history().HotNumber->text, "");
    EXPECT_EQ(history().ColdNumber->text, "");
    Roll(3, 4, 6);
    // Counting the six faces of the start: 4 five times, 2 and 6 three, 3 twice, 1 and 5 once:
    // 4 is hot, and of the two coldest the smaller face is shown.
    EXPECT_EQ(history().HotNumber->text, "4");
    EXPECT_EQ(history().ColdNumber->text, "1");
    Roll(1, 1, 1);
    Roll(1, 5, 5);
    // 1 and 4 now count five each (the tie goes to 1); 3 is left alone with two.
    EXPECT_EQ(history().HotNumber->text, "1");
    EXPECT_EQ(history().ColdNumber->text, "3");
}

struct TaskCase {
    int activetask2;
    int rollsBefore;  // rolls that must leave the flag alone
};

class HistoryRoundTask : public HistoryTest, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(HistoryRoundTask, TheDailyRoundTaskIsSetOnItsRoll) {
    Enter(0);
    LocalPlayer::activetask2 = GetParam().activetask2;
    LocalPlayer::dailyroundtask2 = false;
    for (int i = 0; i < GetParam().rollsBefore; ++i) Roll(2, 3, 4);
    EXPECT_FALSE(LocalPlayer::dailyroundtask2);
    Roll(2, 3, 4);
    EXPECT_TRUE(LocalPlayer::dailyroundtask2);
}

// The label counter starts at 1, so the flag comes with the 19th and the 29th roll.
INSTANTIATE_TEST_SUITE_P(Tasks, HistoryRoundTask, ::testing::Values(TaskCase{2, 18}, TaskCase{4, 28}));

TEST_F(HistoryTest, AnotherTaskInTheSlotLeavesTheFlagAlone) {
    Enter(0);
    LocalPlayer::activetask2 = 3;
    LocalPlayer::dailyroundtask2 = false;
    for (int i = 0; i < 32; ++i) Roll(1, 2, 3);
    EXPECT_FALSE(LocalPlayer::dailyroundtask2);
}

TEST_F(HistoryTest, ThePanelOpensAndClosesWithItsArrows) {
    Enter(0);
    ASSERT_FALSE(history().panel->activeSelf());
    ASSERT_TRUE(player().Click("HistoryOpen"));
    EXPECT_TRUE(history().panel->activeSelf());
    EXPECT_TRUE(history().closeArrow->activeSelf());
    EXPECT_FALSE(history().openArrow->activeSelf());
    ASSERT_TRUE(player().Click("HistoryClose"));
    EXPECT_FALSE(history().panel->activeSelf());
    EXPECT_TRUE(history().openArrow->activeSelf());
}

TEST_F(HistoryTest, RealRoundsFillTheResultStripAndTheHistory) {
    Enter(0);
    std::vector<std::array<int32_t, 3>> rolled;
    for (int round = 0; round < 7; ++round) {
        Bet("chipLow", "small");
        RollAndFinish();
        rolled.push_back(table().rolledDice);
    }
    // Newest first in the six fields; the seventh roll pushed the first one out.
    for (size_t i = 0; i < 6; ++i) {
        const auto& d = rolled[rolled.size() - 1 - i];
        EXPECT_EQ(ui().validDiceHistoryTotals[i]->text, std::to_string(d[0] + d[1] + d[2]));
        EXPECT_EQ(ui().ValidDiceNumberText[i]->text,
                  std::to_string(d[0]) + "   " + std::to_string(d[1]) + "   " + std::to_string(d[2]));
        if (i < 3) {
            EXPECT_EQ(ui().BetHistorytext[i]->text, ui().ValidDiceNumberText[i]->text);
        }
    }
    const auto& last = rolled.back();
    EXPECT_EQ(LocalPlayer::speechtxt, std::to_string(last[0]) + ". " + std::to_string(last[1]) + ". " +
                                          std::to_string(last[2]) + ". Total  is, " +
                                          std::to_string(last[0] + last[1] + last[2]));
    EXPECT_EQ(history().entries().size(), 7u);
    EXPECT_EQ(ChildText(history().entries().front(), "Roundtext"), "Round 7 :");
}

}  // namespace
}  // namespace sicbo::testing

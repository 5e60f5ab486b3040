/*
 * Checks where a week begins in the server's time zone, and how the weekly board follows updates
 * and a change of week. The week cases switch the zone of the whole process and compare both the
 * timestamp and its local text. The board test is one running story in which later ranks depend on
 * the updates before them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "server/api/leaderboard.h"
#include "server/api/week.h"

namespace sicbo::server {
namespace {

class WeekTest : public ::testing::Test {
protected:
    // The C library may keep using the old zone until tzset reads TZ again.
    void SetZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    void TearDown() override { SetZone("UTC0"); }
};

TEST_F(WeekTest, TheWeekStartsOnMondayMidnightInTheServersZone) {
    struct Case {
        const char* zone;
        int64_t now, weekStart;
        const char* text;
    };
    // POSIX zone strings count the offset westwards, so IST-5:30 lies east of UTC: its Monday
    // starts 19800 seconds before the UTC one, at 1736101800.
    const Case cases[] = {
        {"UTC0", 1736337600, 1736121600, "2025-01-06 00:00:00"},      // Wednesday noon
        {"UTC0", 1736121600, 1736121600, "2025-01-06 00:00:00"},      // Monday 00:00 itself
        {"UTC0", 1736726399, 1736121600, "2025-01-06 00:00:00"},      // Sunday 23:59:59
        {"UTC0", 1736726400, 1736726400, "2025-01-13 00:00:00"},      // next Monday
        {"IST-5:30", 1736121600, 1736101800, "2025-01-06 00:00:00"},  // 05:30 on Monday in India
        {"IST-5:30", 1736101799, 1735497000, "2024-12-30 00:00:00"},  // Sunday 23:59:59 in India
        // The week after the spring change to summer time starts at 00:00 summer time.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1743588000, 1743372000, "2025-03-31 00:00:00"},
    };
    for (const auto& c : cases) {
        SetZone(c.zone);
        EXPECT_EQ(WeekStart(c.now), c.weekStart) << c.zone << " " << c.now;
        EXPECT_EQ(LocalDateTimeText(WeekStart(c.now)), c.text) << c.zone;
    }
}

TEST(LeaderboardTest, RanksFollowUpdatesAndTheTopVersionOnlyMovesForTheTop) {
    Leaderboard board(2);
    // The week starts at 100, so row 4, last seen at 10, has no rank. Rows 1 and 3 tie at 500 yet
    // get ranks 2 and 3.
    board.Load({{1, 500, 0, 100}, {2, 900, 0, 100}, {3, 500, 0, 100}, {4, 50, 0, 10}}, 100);
    EXPECT_EQ(board.RankOf(Board::Weekly, 2), 1);
    EXPECT_EQ(board.RankOf(Board::Weekly, 1), 2);
    EXPECT_EQ(board.RankOf(Board::Weekly, 3), 3);
    EXPECT_EQ(board.RankOf(Board::Weekly, 4), 0) << "no session this week";
    auto top = board.TopOf(Board::Weekly);
    EXPECT_EQ(top.ids, (std::vector<int64_t>{2, 1}));

    board.Update({3, 400, 0, 120});  // below the top rows: the rendered top stays valid
    EXPECT_EQ(board.TopOf(Board::Weekly).version, top.version);
    board.Update({3, 1000, 0, 130});
    auto moved = board.TopOf(Board::Weekly);
    EXPECT_NE(moved.version, top.version);
    EXPECT_EQ(moved.ids, (std::vector<int64_t>{3, 2}));
    EXPECT_EQ(board.RankOf(Board::Weekly, 1), 3);

    board.Update({4, 60, 0, 140});  // back this week
    EXPECT_EQ(board.RankOf(Board::Weekly, 4), 4);
    // Row 4 at 140 is the one left in a week starting at 135; the leader, row 3, was last seen at
    // 130 and drops out.
    board.SetWeek(135);
    EXPECT_EQ(board.size(Board::Weekly), 1u);
    EXPECT_EQ(board.RankOf(Board::Weekly, 4), 1);
}

}  // namespace
}  // namespace sicbo::server

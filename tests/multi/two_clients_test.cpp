// Two players at one table, each a `sicbo --headless --online-autoplay` process against the
// real game server (in this process, on a free loopback port), with two bots in the other
// seats. Each round line of each player must add up by the rules and end on the server's
// figure, and each player must see the other's chips, as the other staked them (clears and
// clear-alls included), on the other's seat.
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "common/json_record.h"
#include "tests/multi/online_fixture.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::testing {
namespace {

struct ClientRun {
    int status = -1;
    std::vector<json::Json> lines;
    std::string text;
};

// Runs the program with stderr joined to stdout; the JSON lines are kept apart.
ClientRun RunClient(const std::string& args) {
    ClientRun run;
    const std::string command = std::string(SICBO_BIN) + " --headless " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[8192];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (line.empty() || line.back() != '\n') continue;
        run.text += line;
        if (line.front() == '{')
            if (auto j = json::Parse(line)) run.lines.push_back(*j);
        line.clear();
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::map<std::string, int64_t> Amounts(const json::Json& j) {
    std::map<std::string, int64_t> m;
    for (const auto& [k, v] : j.items()) m[k] = v.get<int64_t>();
    return m;
}

const json::Json* SeatOf(const json::Json& round, const std::string& token) {
    for (const auto& seat : round["seats"])
        if (seat["token"] == token) return &seat;
    return nullptr;
}

std::string TokenOf(const ClientRun& run) {
    // The player's own seat is listed first.
    return run.lines.empty() || run.lines[0]["seats"].empty() ? ""
                                                              : run.lines[0]["seats"][0]["token"].get<std::string>();
}

class TwoClients : public OnlineTable {};

TEST_F(TwoClients, BothSeeEachOthersChipsAndEveryRoundEndsOnTheServersFigure) {
    StartServer(LoopbackSettings(10));
    const std::string common = "--online-autoplay 4 --server " + ServerUrl() + " --game-speed 6 --room 0";
    auto player = [](const std::string& id) { return " --server-id " + id + " --ticket " + TestTicket(id); };
    auto a = std::async(std::launch::async, RunClient, common + " --seed 31 --clear-chance 1" + player("two-31"));
    auto b = std::async(std::launch::async, RunClient, common + " --seed 32" + player("two-32"));
    const ClientRun ra = a.get(), rb = b.get();
    ASSERT_EQ(ra.status, 0) << ra.text;
    ASSERT_EQ(rb.status, 0) << rb.text;
    ASSERT_EQ(ra.lines.size(), 4u) << ra.text;
    ASSERT_EQ(rb.lines.size(), 4u) << rb.text;

    int cleared = 0;
    for (const ClientRun* run : {&ra, &rb}) {
        int64_t bonuses = 0;
        for (const json::Json& r : run->lines) {
            SCOPED_TRACE(r.dump());
            const auto stakes = Amounts(r["stakes"]), credits = Amounts(r["credits"]);
            const std::array<int32_t, 3> dice{r["dice"][0], r["dice"][1], r["dice"][2]};
            bonuses += r["level_bonus"].get<int64_t>();
            EXPECT_EQ(credits, CreditsByRules(dice, stakes));
            EXPECT_EQ(r["balance_after"].get<int64_t>(), r["balance_before"].get<int64_t>() - Sum(stakes) +
                                                             Sum(credits) + r["level_bonus"].get<int64_t>());
            EXPECT_EQ(r["balance_after"].get<int64_t>(), r["server_balance"].get<int64_t>() + bonuses);
            EXPECT_EQ(Amounts(r["seats"][0]["bets"]), stakes);
        }
    }
    for (const json::Json& r : ra.lines) cleared += r["cleared"].get<int>() + r["cleared_all"].get<int>();
    EXPECT_GT(cleared, 0) << "the first player never took a chip back";

    // The same round seen from both sides: the two players' lines are lined up by the dice
    // of consecutive rounds (one may have sat down a round later), not by one roll alone.
    const std::string ta = TokenOf(ra), tb = TokenOf(rb);
    ASSERT_FALSE(ta.empty());
    ASSERT_FALSE(tb.empty());
    const int na = static_cast<int>(ra.lines.size()), nb = static_cast<int>(rb.lines.size());
    int offset = 0, overlap = 0;
    for (int k = -(na - 1); k < nb; ++k) {
        int n = 0;
        bool same = true;
        for (int i = 0; i < na; ++i)
            if (i + k >= 0 && i + k < nb) {
                ++n;
                same &= ra.lines[static_cast<size_t>(i)]["dice"] == rb.lines[static_cast<size_t>(i + k)]["dice"];
            }
        if (same && n > overlap) {
            overlap = n;
            offset = k;
        }
    }
    ASSERT_GE(overlap, 2) << ra.text << rb.text;
    int matched = 0;
    for (int i = 0; i < na; ++i) {
        if (i + offset < 0 || i + offset >= nb) continue;
        const json::Json& x = ra.lines[static_cast<size_t>(i)];
        const json::Json& y = rb.lines[static_cast<size_t>(i + offset)];
        const json::Json* bSeenByA = SeatOf(x, tb);
        const json::Json* aSeenByB = SeatOf(y, ta);
        if (!bSeenByA || !aSeenByB) continue;
        SCOPED_TRACE(x.dump() + "\n" + y.dump());
        ++matched;
        EXPECT_EQ(Amounts((*bSeenByA)["bets"]), Amounts(y["stakes"]));
        EXPECT_EQ(Amounts((*aSeenByB)["bets"]), Amounts(x["stakes"]));
        // Two people and two bots.
        EXPECT_EQ(x["seats"].size(), 4u);
        EXPECT_EQ(y["seats"].size(), 4u);
    }
    EXPECT_GE(matched, 2) << ra.text << rb.text;
}

TEST_F(TwoClients, APlayerWhoCannotJoinSaysWhyAndFails) {
    StartServer(LoopbackSettings(10));
    const ClientRun noRoom = RunClient("--online-autoplay 1 --server " + ServerUrl() +
                                       " --room 99 --server-id two-99 --ticket " + TestTicket("two-99"));
    EXPECT_NE(noRoom.status, 0);
    EXPECT_NE(noRoom.text.find("the lobby has no room 99"), std::string::npos) << noRoom.text;
    EXPECT_TRUE(noRoom.lines.empty());
    const ClientRun badUrl = RunClient("--online-autoplay 1 --server http://127.0.0.1:1");
    EXPECT_NE(badUrl.status, 0);
    EXPECT_NE(badUrl.text.find("ws://HOST:PORT"), std::string::npos) << badUrl.text;
}

}  // namespace
}  // namespace sicbo::testing

// The room's rounds and ledger on a manual clock, with fake connections.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

#include "common/fair_roll.h"

#include "server/game/bots.h"
#include "server/game/room.h"

namespace sicbo::server::game {
namespace {

using namespace std::chrono_literals;

// Stands in for a player's connection. It parses and keeps what the room sends in arrival order,
// so tests can check counts, contents and sequence.
class FakeLink : public PlayerLink {
public:
    // The ASSERT needs a void function and returns from Deliver alone. Text that fails to parse
    // marks the test as failed and is not stored, but the test body keeps running.
    void Deliver(Text text) override {
        auto j = json::Parse(*text);
        ASSERT_TRUE(j.has_value()) << *text;
        messages.push_back(*j);
    }
    void LeftRoom(const void*) override { ++leftRoom; }

    // Returns copies in arrival order, so index n is the nth message of that type. The result is a
    // snapshot: call it again after advancing the clock to see newer messages.
    std::vector<json::Json> OfType(const std::string& type) const {
        std::vector<json::Json> out;
        for (const auto& m : messages)
            if (m.value("type", "") == type) out.push_back(m);
        return out;
    }
    // Forgets the messages but leaves leftRoom as it was, so later counts cover what arrives from
    // here on.
    void Clear() { messages.clear(); }
    std::vector<json::Json> messages;
    int leftRoom = 0;
};

// Records the room's callbacks. Ids stay in the order their seats were freed, and some tests
// compare that order exactly.
class RecordingObserver : public RoomObserver {
public:
    void HumanSeatFreed(const std::string& id, const void*) override { freed.push_back(id); }
    void RoomClosed(const void*) override { ++closed; }
    std::vector<std::string> freed;
    int closed = 0;
};

// Holds everything the room is given by pointer or by captured this (settings, observer, metrics,
// roll), so a room must not outlive its fixture. Tests keep theirs in local variables, which are
// destroyed first. The clock is shared too: a second room made in the same test starts at the time
// the first one had reached.
struct RoomFixture : ::testing::Test {
    RoomFixture() {
        settings = DefaultGameServerSettings();
        // One full round takes 5 + 1 + 4 = 10 s. Counted from the first seating, betting opens at
        // 2 s and closes at 7 s, the dice fall at 8 s, and at 12 s the balances go out and the
        // next round opens. The run lengths in the tests rest on these figures.
        settings.round = {5, 1.0, 4.0, 2.0};  // 5 s window, 1 s to the roll, 4 s pause, 2 s start
        settings.graceSeconds = 10;
        settings.bots.betChance = 1.0;
    }
    // Settings that a test wants changed for its room are set before this call. A private room
    // takes its admin by id, so a test must seat a player called "admin" to use the admin's
    // rights.
    std::unique_ptr<Room> MakeRoom(RoomKind kind = RoomKind::Public, bool bots = true) {
        RoomConfig config;
        config.kind = kind;
        config.table = {"Table 2", 100, 10000, {100, 500, 1000, 5000}};
        config.bots = bots;
        if (kind == RoomKind::Private) {
            config.code = "123456";
            config.adminServerId = "admin";
            config.table.name = "123456";
        }
        RoomDeps deps;
        deps.settings = &settings;
        deps.observer = &observer;
        deps.metrics = &metrics;
        // Reads the member at the time of the call, so a test can pick the dice of a later round
        // by assigning roll before that round starts.
        deps.dice = [this] { return roll; };
        // A fixed seed, so the bots do not depend on a random seed that differs from run to run.
        deps.botSeed = 7;
        return std::make_unique<Room>(config, deps);
    }
    // The balance is what the player reports on sitting down. The room may hold on to a lower
    // figure of its own, as the tests on rejoining within a round show.
    static PlayerInfo Player(const std::string& id, int64_t balance) {
        PlayerInfo p;
        p.server_id = id;
        p.name = "Guest" + id;
        p.level = 3;
        p.balance = balance;
        return p;
    }
    // Runs the room's clock forward in 100 ms steps.
    void Run(Room& room, std::chrono::milliseconds d) {
        // The end is fixed before the first step. A length that is not a multiple of 100 ms
        // overshoots to the next step, and 0 ms does not call Advance at all.
        for (auto end = now + d; now < end;) {
            now += 100ms;
            room.Advance(now);
        }
    }

    GameServerSettings settings;
    RecordingObserver observer;
    Metrics metrics;
    // A triple of twos makes both "big" and "small" lose, while "trible2", "single2" and "total6"
    // win. The payout sums below depend on it.
    Roll roll{2, 2, 2};
    // An hour past the zero point, so no time used in a test equals a default-constructed
    // TimePoint.
    TimePoint now = TimePoint{} + 1h;
};

// Walks one round through its phases and checks after each step that the messages of the next step
// have not come early.
TEST_F(RoomFixture, ARoundRunsFromStartToBalanceAndTheNextRoundFollows) {
    auto room = MakeRoom();
    auto a = std::make_shared<FakeLink>();
    ASSERT_TRUE(room->SeatPlayer(Player("A", 100000), a, now));
    EXPECT_EQ(room->phase(), RoundPhase::Starting);
    // The start delay is 2 s. The extra 100 ms puts the clock one step past the boundary, and the
    // later runs keep that offset, so no check falls exactly on a phase change.
    Run(*room, 2100ms);
    EXPECT_EQ(room->phase(), RoundPhase::Betting);
    EXPECT_EQ(room->occupied(), 4) << "free seats fill with bots";
    // Three joins for four seats: A hears about the bots but not about itself.
    ASSERT_EQ(a->OfType("player_joined").size(), 3u);
    for (const auto& j : a->OfType("player_joined")) {
        EXPECT_GE(BotBrain::NameNumber(j["player"]["name"]), 0) << j.dump();
    }
    ASSERT_EQ(a->OfType("ROUND_STARTED").size(), 1u);

    Run(*room, 5000ms);
    auto clocks = a->OfType("CLOCK");
    // A 5 s window gives six messages, since both ends are announced: 5 when betting opens and 0
    // when it closes. The first one arrived during the run before this one.
    ASSERT_EQ(clocks.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(clocks[i]["TIME"], 5 - i);
        EXPECT_EQ(clocks[i]["TOTAL"], 5);
    }
    EXPECT_EQ(room->phase(), RoundPhase::Closed);
    EXPECT_TRUE(a->OfType("DICE_ROLLED").empty());
    Run(*room, 1000ms);
    auto dice = a->OfType("DICE_ROLLED");
    ASSERT_EQ(dice.size(), 1u);
    EXPECT_EQ(dice[0]["DICE1"], 2);
    EXPECT_TRUE(a->OfType("ROUND_BALANCE").empty()) << "balances follow the clients' payout sequence";
    // Moves from 8.1 s to 12.1 s. The balances, one for each of the four seats, and the second
    // ROUND_STARTED both fall at 12 s; the 2 s start delay is not repeated between rounds.
    Run(*room, 4000ms);
    EXPECT_EQ(a->OfType("ROUND_BALANCE").size(), 4u);
    EXPECT_EQ(a->OfType("ROUND_STARTED").size(), 2u);
    // The second round has begun by now but is not counted.
    EXPECT_EQ(metrics.roundsPlayed.load(), 1);
}

// Each round commits to its seed before betting opens and shows it with the dice; the dice
// follow from the seed (also when a test names the roll it wants), and the ids count up.
TEST_F(RoomFixture, EveryRoundCommitsToItsSeedFirstAndItsDiceFollowFromIt) {
    auto room = MakeRoom();
    auto a = std::make_shared<FakeLink>();
    ASSERT_TRUE(room->SeatPlayer(Player("A", 100000), a, now));
    const std::vector<Roll> wanted = {{2, 2, 2}, {6, 1, 3}, {4, 4, 5}};
    // Rounds start at 2 s, 12 s and 22 s; each reads the wanted roll when it starts.
    std::chrono::milliseconds untilNextStart = 2100ms;
    for (const Roll& r : wanted) {
        // This changes the roll while the previous round is still betting, before its dice fall.
        // That round must still show its own roll, which proves the roll is fixed at the start and
        // not when the dice are shown.
        roll = r;
        Run(*room, untilNextStart);
        untilNextStart = 10000ms;
    }
    // From 22.1 s to 29.1 s: past the third roll at 28 s and short of the fourth round at 32 s.
    Run(*room, 7000ms);  // the third roll
    auto started = a->OfType("ROUND_STARTED");
    auto rolled = a->OfType("DICE_ROLLED");
    ASSERT_GE(rolled.size(), 3u);
    std::set<std::string> seeds;
    // Pairs the nth start with the nth roll. Indexing started by rolled's size works because a
    // round starts before it rolls.
    for (size_t i = 0; i < rolled.size(); ++i) {
        const std::string id = "Table 2:" + std::to_string(i + 1);
        EXPECT_EQ(started[i]["ROUND_ID"], id);
        EXPECT_EQ(rolled[i]["ROUND_ID"], id);
        const std::string commit = started[i]["ROLL_COMMIT"], seed = rolled[i]["ROLL_SEED"];
        const fair::Dice dice{rolled[i]["DICE1"], rolled[i]["DICE2"], rolled[i]["DICE3"]};
        // The commit comes from the message sent before betting and the seed from the one sent
        // with the dice. Checking both against the id and the dice ties the roll to what was
        // promised beforehand.
        EXPECT_EQ(fair::CheckRound(commit, seed, id, dice), fair::RoundProof::Consistent) << rolled[i].dump();
        seeds.insert(seed);
    }
    EXPECT_EQ(seeds.size(), rolled.size()) << "a fresh seed every round";
    EXPECT_EQ(rolled[1]["DICE1"], 6);
    EXPECT_EQ(rolled[1]["DICE3"], 3);
    EXPECT_EQ(rolled[2]["DICE3"], 5);
}

// Sends good and bad bets through one round, then checks that the final balances follow from the
// accepted ones alone.
TEST_F(RoomFixture, TheLedgerSettlesOnlyAcceptedBets) {
    auto room = MakeRoom(RoomKind::Public, false);
    auto a = std::make_shared<FakeLink>();
    auto b = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 9000), a, now);
    room->SeatPlayer(Player("B", 5000), b, now);
    EXPECT_FALSE(room->Bet("A", a.get(), "small", 100)) << "no bets before the round starts";
    Run(*room, 2100ms);

    struct Case {
        const char* who;
        const char* key;
        int64_t amount;
        bool accepted;
    };
    const Case cases[] = {
        {"A", "small", 100, true},                                                          // loses on a triple
        {"A", "trible2", 50, true},                                                         // pays 150 to 1
        {"A", "single2", 10, true},                                                         // three dice show 2: 3 to 1
        {"A", "stack", 100, false},                                                         // not a bet spot
        {"A", "Small", 100, false},                                                         // keys are exact
        {"A", "big", 0, false},      {"A", "big", -100, false}, {"B", "big", 5001, false},  // above B's balance
        {"A", "big", 8850, false},    // more than the 8840 A has left
        {"B", "total6", 5000, true},  // B's whole balance: 18 to 1
        {"B", "total6", 1, false},    // nothing left
    };
    // The order of the cases matters, because each is judged against what the earlier ones left. A
    // stakes 100 + 50 + 10 = 160 of 9000, which leaves 8840, so 8850 is refused for lack of
    // balance; with 160 already staked it would still fit the 10000 round limit. The accepted 50
    // and 10 also show that an amount need not match a chip.
    for (const auto& c : cases) {
        const FakeLink* link = std::string(c.who) == "A" ? a.get() : b.get();
        EXPECT_EQ(room->Bet(c.who, link, c.key, c.amount), c.accepted) << c.who << " " << c.key << " " << c.amount;
    }
    // A still has 8840 and the window is open, so the foreign connection is the one thing wrong
    // with this bet.
    EXPECT_FALSE(room->Bet("A", b.get(), "big", 100)) << "a bet counts only from the seat's own connection";

    auto relayed = b->OfType("SICBO_BET");
    ASSERT_EQ(relayed.size(), 3u) << "B sees A's accepted bets only";
    EXPECT_EQ(relayed[1]["TOKEN"], "A");
    EXPECT_EQ(relayed[1]["LINE"], "trible2");
    EXPECT_EQ(relayed[1]["AMOUNT"], 50);
    for (const auto& m : a->OfType("SICBO_BET")) EXPECT_NE(m["TOKEN"], "A") << "no echo of one's own bet";

    Run(*room, 5000ms);  // the window closes
    // The same bet would have fitted A's balance and the limit, so the refusal comes from the
    // closed window.
    EXPECT_FALSE(room->Bet("A", a.get(), "big", 100)) << "after CLOCK 0 no bet is taken";
    Run(*room, 5000ms);  // roll and pause
    std::map<std::string, int64_t> balances;
    for (const auto& m : a->OfType("ROUND_BALANCE")) balances[m["TOKEN"]] = m["BALANCE"];
    // A winning stake comes back along with its winnings, so 150 to 1 returns 151 times the stake
    // and 3 to 1 returns 4 times. A ends with 8840 + 7550 + 40 = 16430.
    EXPECT_EQ(balances["A"], 9000 - 160 + 50 * 151 + 10 * 4);
    // B had staked everything, so the balance is the return alone: 5000 x 19 = 95000.
    EXPECT_EQ(balances["B"], 5000 * 19);
}

// A's balance of 1000000 is far above the stakes, so a refusal here can come only from the limit.
// Reaching exactly 10000 is allowed, and 100 more is not. Clearing "big" brings the total back to
// 5000, and the same bet then fits.
TEST_F(RoomFixture, TheRoundLimitCountsEveryBetOfTheRound) {
    auto room = MakeRoom(RoomKind::Public, false);
    auto a = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 1000000), a, now);
    Run(*room, 2100ms);
    EXPECT_TRUE(room->Bet("A", a.get(), "big", 5000));
    EXPECT_TRUE(room->Bet("A", a.get(), "small", 5000));
    EXPECT_FALSE(room->Bet("A", a.get(), "single1", 100)) << "10000 is the room's round limit";
    EXPECT_TRUE(room->Clear("A", a.get(), "big"));
    EXPECT_TRUE(room->Bet("A", a.get(), "single1", 100)) << "a cleared line frees its share of the limit";
}

// The balance goes from 10000 to 8500 with the two bets, to 9500 when "big" is cleared and back to
// 10000 with ClearAll. Clearing one line is told to the others only, while ClearAll also reaches
// its sender.
TEST_F(RoomFixture, ClearsReturnStakesAndClearAllIsEchoedToItsSender) {
    auto room = MakeRoom(RoomKind::Public, false);
    auto a = std::make_shared<FakeLink>();
    auto b = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 10000), a, now);
    room->SeatPlayer(Player("B", 10000), b, now);
    Run(*room, 2100ms);
    room->Bet("A", a.get(), "big", 1000);
    room->Bet("A", a.get(), "comb12", 500);
    EXPECT_FALSE(room->Clear("A", a.get(), "small")) << "nothing on that line";
    EXPECT_TRUE(room->Clear("A", a.get(), "big"));
    auto clear = b->OfType("SICBO_CLEAR");
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(clear[0]["LINE"], "big");
    EXPECT_TRUE(a->OfType("SICBO_CLEAR").empty());
    EXPECT_TRUE(room->ClearAll("A", a.get()));
    EXPECT_EQ(a->OfType("SICBO_CLEAR_ALL").size(), 1u);
    EXPECT_EQ(b->OfType("SICBO_CLEAR_ALL").size(), 1u);
    EXPECT_EQ(room->FindSeat("A")->balance, 10000);
    EXPECT_EQ(room->FindSeat("A")->staked, 0);
}

TEST_F(RoomFixture, TableInfoCarriesChipsSeatsAndTheBetsOnTheTable) {
    auto room = MakeRoom(RoomKind::Public, false);
    auto a = std::make_shared<FakeLink>();
    auto b = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 10000), a, now);
    room->SeatPlayer(Player("B", 10000), b, now);
    Run(*room, 2100ms);
    room->Bet("A", a.get(), "double3", 500);
    // Asked for after A's bet, so the snapshot must show the table as a player arriving in
    // mid-round would need it.
    room->SendTableInfo("B", b.get());
    auto infos = b->OfType("table_info");
    ASSERT_EQ(infos.size(), 1u);
    const auto& t = infos[0];
    EXPECT_EQ(t["chips"], json::Json::parse("[100,500,1000,5000]"));
    EXPECT_TRUE(t["can_bet"].get<bool>());
    EXPECT_FALSE(t["is_private"].get<bool>());
    ASSERT_EQ(t["players"].size(), 2u);
    EXPECT_EQ(t["players"][0]["server_id"], "A");
    // The 500 staked is already taken off the balance shown.
    EXPECT_EQ(t["players"][0]["balance"], 9500);
    // The three bet arrays run in parallel: entry i of bets_t, bets_l and bets_v gives the player,
    // the line and the amount of one bet.
    EXPECT_EQ(t["bets_t"], json::Json::parse(R"(["A"])"));
    EXPECT_EQ(t["bets_l"], json::Json::parse(R"(["double3"])"));
    EXPECT_EQ(t["bets_v"], json::Json::parse("[500]"));
}

// Losing the link at 2.1 s puts the end of the 10 s grace period at 12.1 s. The stakes come back
// at once; the seat itself waits.
TEST_F(RoomFixture, ALostConnectionGetsItsStakesBackAndKeepsTheSeatForTheGracePeriod) {
    auto room = MakeRoom(RoomKind::Public, false);
    auto a = std::make_shared<FakeLink>();
    auto b = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 10000), a, now);
    room->SeatPlayer(Player("B", 10000), b, now);
    Run(*room, 2100ms);
    room->Bet("A", a.get(), "big", 3000);
    room->LinkLost("A", b.get(), now);  // not A's connection: nothing happens
    EXPECT_EQ(room->FindSeat("A")->staked, 3000);
    room->LinkLost("A", a.get(), now);
    EXPECT_EQ(room->FindSeat("A")->balance, 10000) << "the open round's stakes come back once";
    EXPECT_EQ(b->OfType("SICBO_CLEAR_ALL").size(), 1u);

    auto again = std::make_shared<FakeLink>();
    Run(*room, 9000ms);  // the round settles while A is away: nothing of A's is on it
    // At 11.1 s, one second before the seat would be freed. The 2 s run that follows passes 12.1
    // s, so it shows that reattaching cancelled the deadline and did not merely beat it.
    EXPECT_TRUE(room->Reattach("A", again, now));
    Run(*room, 2000ms);
    EXPECT_TRUE(observer.freed.empty()) << "back within the grace period";
    std::map<std::string, int64_t> balances;
    for (const auto& m : b->OfType("ROUND_BALANCE")) balances[m["TOKEN"]] = m["BALANCE"];
    EXPECT_EQ(balances["A"], 10000);

    room->LinkLost("A", again.get(), now);
    // Just over the full grace period, counted afresh from the second loss.
    Run(*room, 10100ms);
    EXPECT_EQ(observer.freed, std::vector<std::string>{"A"});
    EXPECT_EQ(room->FindSeat("A"), nullptr);
    bool leftSeen = false;
    for (const auto& m : b->OfType("PLAYER_LEFT")) leftSeen = leftSeen || m["TOKEN"] == "A";
    EXPECT_TRUE(leftSeen);
}

// B never bets but has to stay seated: without another person the room would go idle when A
// leaves, and the later rounds would not run.
TEST_F(RoomFixture, ReportedBalancesNeverRaiseTheLedgerWithinARound) {
    auto room = MakeRoom(RoomKind::Public, false);
    auto a = std::make_shared<FakeLink>();
    auto b = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 10000), a, now);
    room->SeatPlayer(Player("B", 10000), b, now);
    Run(*room, 2100ms);
    ASSERT_TRUE(room->Bet("A", a.get(), "big", 3000));
    // The client's figures while seated: its own bet already taken off, or anything else.
    for (int64_t reported : {7000, 1000000, 0}) {
        room->RefreshInfo(Player("A", reported));
        EXPECT_TRUE(room->SeatPlayer(Player("A", reported), a, now)) << "a join of one's own seat";
        // While A is seated, reported figures change nothing in either direction: neither 1000000
        // nor 0 moves the 7000 left after the bet.
        EXPECT_EQ(room->FindSeat("A")->balance, 7000) << reported;
        EXPECT_EQ(room->FindSeat("A")->staked, 3000) << reported;
    }
    EXPECT_TRUE(room->Reattach("A", a, now));
    EXPECT_EQ(room->FindSeat("A")->balance, 7000);

    // Standing up and sitting down again in the same round: the room's figure holds (with
    // the stakes given back on standing up, as the client gives them back).
    room->Leave("A", now);
    ASSERT_TRUE(room->SeatPlayer(Player("A", 1000000), a, now));
    // On sitting down again in the same round, the lower of the room's figure and the reported one
    // counts. Here that is 7000 + 3000 = 10000 against 1000000.
    EXPECT_EQ(room->FindSeat("A")->balance, 10000);
    room->Leave("A", now);
    ASSERT_TRUE(room->SeatPlayer(Player("A", 500), a, now));
    EXPECT_EQ(room->FindSeat("A")->balance, 500) << "a lower figure is the client's to give up";

    room->Leave("A", now);
    // Ends at 12.1 s, just after the second round opened. The 500 kept from the first round no
    // longer caps A, so the reported 20000 is taken.
    Run(*room, 10000ms);  // A is away while the round ends and the next one starts
    ASSERT_EQ(b->OfType("ROUND_STARTED").size(), 2u);
    ASSERT_TRUE(room->SeatPlayer(Player("A", 20000), a, now));
    EXPECT_EQ(room->FindSeat("A")->balance, 20000) << "a new round takes the figure reported at sitting down";
}

TEST_F(RoomFixture, ARoomWithoutPeoplePlaysNoRounds) {
    auto room = MakeRoom();
    auto a = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 10000), a, now);
    Run(*room, 3000ms);
    EXPECT_EQ(room->occupied(), 4);
    room->Leave("A", now);
    EXPECT_EQ(room->occupied(), 0) << "the bots stand up with the last person";
    EXPECT_EQ(room->phase(), RoundPhase::Idle);
    // No wake time means that nothing is scheduled, so an empty room costs no timer until someone
    // sits down.
    EXPECT_FALSE(room->nextWake().has_value());
    int64_t rounds = metrics.roundsPlayed;
    // Long enough for six full rounds if the room were still playing.
    Run(*room, 60000ms);
    EXPECT_EQ(metrics.roundsPlayed.load(), rounds);
}

TEST_F(RoomFixture, APersonTakesABotsSeatWhenTheTableIsFull) {
    auto room = MakeRoom();
    auto a = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 10000), a, now);
    Run(*room, 2100ms);
    ASSERT_EQ(room->occupied(), 4);
    // Drops the three joins from the bots' arrival, so the counts below cover just the swap of one
    // bot for B.
    a->Clear();
    auto b = std::make_shared<FakeLink>();
    ASSERT_TRUE(room->SeatPlayer(Player("B", 10000), b, now));
    EXPECT_EQ(room->humans(), 2);
    EXPECT_EQ(a->OfType("PLAYER_LEFT").size(), 1u);
    ASSERT_EQ(a->OfType("player_joined").size(), 1u);
    EXPECT_EQ(a->OfType("player_joined")[0]["player"]["server_id"], "B");
}

// Replays the messages A received in order and keeps its own books on the bots, so a bot that
// overspends is caught from the outside.
TEST_F(RoomFixture, BotsBetWithinTheirBalanceAndTheRoomsLimit) {
    settings.bots.chatChance = 1.0;
    auto room = MakeRoom();
    auto a = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", 10000), a, now);
    Run(*room, 2100ms + 10 * 10000ms);  // ten rounds
    std::map<std::string, int64_t> staked;
    std::map<std::string, int64_t> balance;
    int bets = 0, chats = 0;
    for (const auto& m : a->messages) {
        std::string type = m["type"];
        // The balance is taken on joining and again after each round, and is not reduced by bets.
        // It stays the figure at the start of the round, against which the round's whole stake is
        // compared. A player never announced reads as 0, so any bet of theirs fails the check.
        if (type == "player_joined") balance[m["player"]["server_id"]] = m["player"]["balance"];
        if (type == "ROUND_STARTED") staked.clear();
        if (type == "SICBO_CHAT") {
            ++chats;
            EXPECT_GE(m["MSGID"].get<int>(), 0);
            EXPECT_LT(m["MSGID"].get<int>(), 12);
        }
        if (type == "ROUND_BALANCE") balance[m["TOKEN"]] = m["BALANCE"];
        if (type != "SICBO_BET") continue;
        ++bets;
        std::string who = m["TOKEN"];
        int64_t amount = m["AMOUNT"];
        EXPECT_TRUE(amount == 100 || amount == 500 || amount == 1000 || amount == 5000) << amount;
        staked[who] += amount;
        EXPECT_LE(staked[who], 10000) << who;
        EXPECT_LE(staked[who], balance[who]) << who;
    }
    // Without these lower bounds, the loop would also pass if the bots never bet or chatted.
    EXPECT_GT(bets, 10);
    EXPECT_GT(chats, 0);
}

TEST_F(RoomFixture, PrivateRoomsObeyTheirAdmin) {
    auto room = MakeRoom(RoomKind::Private, false);
    auto admin = std::make_shared<FakeLink>();
    auto guest = std::make_shared<FakeLink>();
    auto other = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("admin", 10000), admin, now);
    room->SeatPlayer(Player("guest", 10000), guest, now);
    room->SeatPlayer(Player("other", 10000), other, now);
    EXPECT_FALSE(room->Kick("guest", "other", now)) << "only the admin removes players";
    // Even the admin cannot remove their own seat this way; leaving is the way out, and it closes
    // the room, as the end of this test shows.
    EXPECT_FALSE(room->Kick("admin", "admin", now));
    EXPECT_TRUE(room->Kick("admin", "guest", now));
    EXPECT_EQ(guest->OfType("PLAYER_LEFT").size(), 1u) << "the removed player is told too";
    EXPECT_EQ(guest->leftRoom, 1);
    EXPECT_EQ(observer.freed, std::vector<std::string>{"guest"});

    room->SendTableInfo("other", other.get());
    ASSERT_EQ(other->OfType("table_info").size(), 1u);
    EXPECT_TRUE(other->OfType("table_info")[0]["is_private"].get<bool>());
    EXPECT_EQ(other->OfType("table_info")[0]["name"], "123456");
    EXPECT_EQ(other->OfType("table_info")[0]["admin_id"], "admin");

    // The admin's departure ends a private room for everybody: the remaining player gets
    // game_over, and that seat is freed as well.
    room->Leave("admin", now);
    EXPECT_EQ(other->OfType("game_over").size(), 1u);
    EXPECT_TRUE(room->closed());
    EXPECT_EQ(observer.closed, 1);
    EXPECT_EQ(observer.freed.back(), "other");
}

// Every way a person stands up before the roll gives the stakes back to the seat, once, and
// the roll settles nothing of theirs: the client gives them back on its side too.
TEST_F(RoomFixture, StakesOnTheTableGoBackWhenAPersonStandsUpBeforeTheRoll) {
    struct Case {
        const char* how;
        std::chrono::milliseconds waitAfterBet;  // from the bet to standing up
    };
    // The 5300 ms wait moves from 2.1 s to 7.4 s, between the close at 7 s and the dice at 8 s.
    // Stakes must still come back then, although bets are no longer taken.
    const Case cases[] = {
        {"leave", 0ms},     // leave_room_terminate while betting
        {"leave", 5300ms},  // after the window closed, before the dice
        {"kick", 0ms},      // removed by the admin while betting
        {"kick", 5300ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " after " + std::to_string(c.waitAfterBet.count()) + " ms");
        // Clears the record of the previous case. The object stays in place, so the pointer handed
        // to the next room remains valid.
        observer = RecordingObserver{};
        auto room = MakeRoom(RoomKind::Private, false);
        auto admin = std::make_shared<FakeLink>();
        auto guest = std::make_shared<FakeLink>();
        room->SeatPlayer(Player("admin", 10000), admin, now);
        room->SeatPlayer(Player("guest", 10000), guest, now);
        Run(*room, 2100ms);
        ASSERT_EQ(room->phase(), RoundPhase::Betting);
        ASSERT_TRUE(room->Bet("guest", guest.get(), "big", 3000));
        ASSERT_TRUE(room->Bet("guest", guest.get(), "trible2", 1000));  // would pay 151000 on 2-2-2
        Run(*room, c.waitAfterBet);
        ASSERT_EQ(room->phase(), c.waitAfterBet > 0ms ? RoundPhase::Closed : RoundPhase::Betting);
        if (std::string(c.how) == "leave") {
            room->Leave("guest", now);
        } else {
            ASSERT_TRUE(room->Kick("admin", "guest", now));
        }
        ASSERT_EQ(room->FindSeat("guest"), nullptr);
        // Back in the same round with whatever the client reports: the stakes are there once.
        ASSERT_TRUE(room->SeatPlayer(Player("guest", 1000000), guest, now));
        // The bets took 4000 and standing up gave it back once. A second refund would show 14000,
        // and trusting the client would show 1000000.
        EXPECT_EQ(room->FindSeat("guest")->balance, 10000);
        EXPECT_EQ(room->FindSeat("guest")->staked, 0);
        // Long enough from either starting point to pass the balances at 12 s, and too short to
        // reach those of the second round at 22 s.
        Run(*room, 10000ms);  // the roll and the pause
        std::map<std::string, int64_t> balances;
        for (const auto& m : admin->OfType("ROUND_BALANCE")) balances[m["TOKEN"]] = m["BALANCE"];
        EXPECT_EQ(balances["guest"], 10000) << "nothing was settled on the returned stakes";
        EXPECT_EQ(balances["admin"], 10000);
    }
}

TEST_F(RoomFixture, ABalanceNearTheTopSaturatesInsteadOfWrapping) {
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    auto room = MakeRoom(RoomKind::Public, false);
    auto a = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("A", kTop - 100), a, now);
    Run(*room, 2100ms);
    // The return is 755000 on a balance of kTop - 5100, which would pass the top by 749900. Plain
    // signed addition would overflow there, which is undefined in C++, so the room has to clamp
    // the sum.
    ASSERT_TRUE(room->Bet("A", a.get(), "trible2", 5000));  // 2-2-2 pays 5000 x 151
    ASSERT_TRUE(room->Bet("A", a.get(), "single2", 100));
    // A refund goes through the ledger as well; this one ends below the top and must be exact.
    ASSERT_TRUE(room->Clear("A", a.get(), "single2"));
    Run(*room, 10000ms);
    auto balances = a->OfType("ROUND_BALANCE");
    ASSERT_EQ(balances.size(), 1u);
    EXPECT_EQ(balances[0]["BALANCE"].get<int64_t>(), kTop);
    EXPECT_EQ(room->FindSeat("A")->balance, kTop);
    ASSERT_TRUE(room->Bet("A", a.get(), "big", 100)) << "the next round takes bets from the top";
    room->Leave("A", now);  // and gives them back without passing it
    ASSERT_TRUE(room->SeatPlayer(Player("A", kTop), a, now));
    EXPECT_EQ(room->FindSeat("A")->balance, kTop);
}

// A seat whose player places no bet for idleSeatRounds whole rounds is freed; a bet in any
// round starts the count again, and the round a player sits down in does not count.
TEST_F(RoomFixture, SeatsThatBetNothingForTheIdleRoundsAreFreed) {
    // With two rounds allowed, the bet "idle" makes in round 1 starts its count at round 2, so the
    // seat goes at the end of round 3. "late" joins in round 1, which does not count, and so
    // reaches the limit at the same moment.
    settings.idleSeatRounds = 2;
    auto room = MakeRoom(RoomKind::Public, false);
    auto player = std::make_shared<FakeLink>();
    auto idle = std::make_shared<FakeLink>();
    auto late = std::make_shared<FakeLink>();
    room->SeatPlayer(Player("player", 100000), player, now);
    room->SeatPlayer(Player("idle", 100000), idle, now);
    Run(*room, 2100ms);  // round 1 betting
    ASSERT_TRUE(room->Bet("player", player.get(), "big", 100));
    ASSERT_TRUE(room->Bet("idle", idle.get(), "big", 100));
    Run(*room, 3000ms);
    room->SeatPlayer(Player("late", 100000), late, now);  // sits down inside round 1
    Run(*room, 7000ms);                                   // round 1 over: nobody idle yet; round 2 betting
    ASSERT_EQ(player->OfType("ROUND_STARTED").size(), 2u);
    ASSERT_TRUE(room->Bet("player", player.get(), "big", 100));
    Run(*room, 10000ms);  // round 2 over: idle and late have one idle round each; round 3
    EXPECT_NE(room->FindSeat("idle"), nullptr);
    EXPECT_NE(room->FindSeat("late"), nullptr);
    ASSERT_TRUE(room->Bet("player", player.get(), "big", 100));
    Run(*room, 10000ms);  // round 3 over: idle's second idle round, late's second
    EXPECT_EQ(room->FindSeat("idle"), nullptr);
    EXPECT_EQ(room->FindSeat("late"), nullptr);
    EXPECT_NE(room->FindSeat("player"), nullptr) << "a player who bets keeps the seat";
    EXPECT_EQ(observer.freed, (std::vector<std::string>{"idle", "late"}));
    EXPECT_EQ(idle->leftRoom, 1);
    ASSERT_EQ(idle->OfType("PLAYER_LEFT").size(), 1u) << "the idle player is told";
    EXPECT_EQ(idle->OfType("PLAYER_LEFT")[0]["TOKEN"], "idle");
    int seenLeaving = 0;
    for (const auto& m : player->OfType("PLAYER_LEFT")) seenLeaving += m["TOKEN"] == "idle" || m["TOKEN"] == "late";
    EXPECT_EQ(seenLeaving, 2);

    // 0 turns it off.
    settings.idleSeatRounds = 0;
    // The first room still exists, but Run advances only the room it is given, so nothing more
    // happens there.
    auto quiet = MakeRoom(RoomKind::Public, false);
    auto q = std::make_shared<FakeLink>();
    quiet->SeatPlayer(Player("q", 100000), q, now);
    // Ten whole rounds without a bet, far past the two that freed seats above.
    Run(*quiet, 2100ms + 10 * 10000ms);
    EXPECT_NE(quiet->FindSeat("q"), nullptr);
}

}  // namespace
}  // namespace sicbo::server::game

/*
 * Draws a bot's looks and actions from one random generator per brain. MakeBot makes the player,
 * PlanRound fixes whether it sits out the round and when it chats, and BetNow and ChatNow are then
 * asked against that plan as the clock runs down. The caller keeps the BotMind between these
 * calls, so PlanRound has to come first in each round.
 */
#include "server/game/bots.h"

#include <algorithm>
#include <atomic>

#include "server/game/settlement.h"

namespace sicbo::server::game {
namespace {

// Shared by every brain in the process, so bots at different tables get different ids.
std::atomic<uint64_t> nextBotId{1};

// Catalogue positions of the families (see settlement.h): 0 small, 1 big, 2-7 doubles,
// 8 any triple, 9-14 triples, 15-28 totals, 29-43 combinations, 44-49 singles.
struct Family {
    int first;
    int count;
    int weight;
};
// The weights add up to 100, so each is the percentage of bets that go to its family.
constexpr Family kFamilies[] = {
    {0, 2, 40}, {44, 6, 20}, {15, 14, 15}, {2, 6, 9}, {29, 15, 10}, {8, 1, 3}, {9, 6, 3},
};

}  // namespace

BotBrain::BotBrain(BotSettings settings, uint64_t seed) : settings_(settings), rng_(seed) {}

int BotBrain::NameNumber(const std::string& name) {
    const std::string prefix = kBotNamePrefix;
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The size check comes before each digit is added, which keeps n at 1000009 or less, far
        // from overflow.
        if (name[i] < '0' || name[i] > '9' || n > 100000) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

PlayerInfo BotBrain::MakeBot(const TableSpec& table, const std::vector<int>& namesInUse) {
    std::vector<int> free;
    for (int i = 0; i < settings_.nameCount; ++i) {
        if (std::find(namesInUse.begin(), namesInUse.end(), i) == namesInUse.end()) free.push_back(i);
    }
    // When every name is taken the bot shares one. nameCount must be at least 1, or the range is
    // empty.
    int number = free.empty() ? std::uniform_int_distribution<int>(0, settings_.nameCount - 1)(rng_)
                              : free[std::uniform_int_distribution<size_t>(0, free.size() - 1)(rng_)];
    PlayerInfo bot;
    bot.server_id = "bot" + std::to_string(nextBotId.fetch_add(1));
    bot.name = kBotNamePrefix + std::to_string(number);
    bot.level = std::uniform_int_distribution<int64_t>(2, 60)(rng_);
    // Between 20 and 200 rounds at the limit, in whole low chips.
    int64_t rounds = std::uniform_int_distribution<int64_t>(20, 200)(rng_);
    int64_t low = table.chips[0];
    // A limit of 1000, 20 rounds and a low chip of 300 give 20000 / 300 = 66 chips, a balance of
    // 19800.
    bot.balance = std::max<int64_t>(low, (table.maxBet * rounds) / low * low);
    bot.avatar_id = -1;
    return bot;
}

void BotBrain::PlanRound(BotMind& mind, int windowSeconds) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    mind.sitsOut = u(rng_) < 0.15;
    mind.chatAtSecondsLeft = -1;
    if (u(rng_) < settings_.chatChance && windowSeconds > 1) {
        mind.chatAtSecondsLeft = std::uniform_int_distribution<int>(1, windowSeconds - 1)(rng_);
        mind.chatPhrase = std::uniform_int_distribution<int>(0, kChatPhraseCount - 1)(rng_);
    }
}

// Picks a family by weight, then a position evenly inside it. A draw of 65 loses 40 and 20, and
// the remaining 5 is below 15, so the bet is one of the totals 15-28.
int BotBrain::PickKey() {
    int total = 0;
    for (const auto& f : kFamilies) total += f.weight;
    int r = std::uniform_int_distribution<int>(0, total - 1)(rng_);
    for (const auto& f : kFamilies) {
        if (r < f.weight) return f.first + std::uniform_int_distribution<int>(0, f.count - 1)(rng_);
        r -= f.weight;
    }
    return 0;
}

std::optional<BotBet> BotBrain::BetNow(const BotMind& mind, const TableSpec& table, int64_t balance, int64_t staked,
                                       int secondsLeft) {
    // People bet early and in the middle of the window; the last two seconds are too late
    // for a chip to reach the server in time, so bots leave them too.
    if (!settings_.enabled || mind.sitsOut || secondsLeft <= 2) return std::nullopt;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    if (u(rng_) >= settings_.betChance) return std::nullopt;
    static constexpr int kChipWeights[4] = {55, 30, 12, 3};
    int r = std::uniform_int_distribution<int>(0, 99)(rng_);
    int chip = 0;
    while (chip < 3 && r >= kChipWeights[chip]) r -= kChipWeights[chip++];
    // What the balance and the table limit still allow. A chip above it gives way to the next
    // lower position, and when not even chip 0 fits there is no bet.
    int64_t room = std::min(balance, table.maxBet - staked);
    while (chip >= 0 && table.chips[chip] > room) --chip;
    if (chip < 0) return std::nullopt;
    return BotBet{PickKey(), table.chips[chip]};
}

std::optional<int> BotBrain::ChatNow(const BotMind& mind, int secondsLeft) const {
    // The second must match exactly: a caller that skips it drops the phrase.
    if (!settings_.enabled || mind.chatAtSecondsLeft != secondsLeft) return std::nullopt;
    return mind.chatPhrase;
}

json::Json BotBrain::StatsMessageBody() {
    auto between = [this](int64_t a, int64_t b) { return std::uniform_int_distribution<int64_t>(a, b)(rng_); };
    int64_t rounds = between(150, 25000);
    int64_t averageBet = between(50, 20000);
    int64_t totalBets = rounds * averageBet;
    int64_t totalWins = totalBets * between(86, 104) / 100;
    // Both divisions round down, so the rate can fall below the percentage drawn: 151 rounds of 51
    // at 97 percent give 7701 bet, 7469 won and a rate of 96.
    int64_t winrate = totalBets > 0 ? totalWins * 100 / totalBets : 0;
    json::Json j = json::Json::object();
    j["tournamentplayed"] = std::to_string(between(0, 60));
    j["multiplayerplayed"] = std::to_string(between(rounds / 40 + 1, rounds / 10 + 2));
    j["totalroundsplayed"] = std::to_string(rounds);
    j["totalbets"] = std::to_string(totalBets);
    j["totalwins"] = std::to_string(totalWins);
    j["winrate"] = std::to_string(winrate);
    j["rewardcompleted"] = std::to_string(between(0, 11));
    j["badgesearned"] = std::to_string(between(0, 24));
    j["rank"] = std::to_string(between(1, 5000));
    return j;
}

}  // namespace sicbo::server::game

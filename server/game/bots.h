#pragma once
// The computer players that fill free seats: who they are, when and what they bet, when
// they chat, and the figures their profile shows. Bots follow the same ledger as people: a
// bot bets only what its balance and the room's limit allow.
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/zu_response.h"
#include "server/game/room_types.h"

namespace sicbo::server::game {

inline constexpr const char* kBotNamePrefix = "<SICBO_BOT>";
inline constexpr int kChatPhraseCount = 12;  // canned phrases 0 .. 11

struct BotBet {
    int keyIndex = 0;
    int64_t amount = 0;
};

// Per-bot round state.
struct BotMind {
    bool sitsOut = false;  // skips this round
    int chatAtSecondsLeft = -1;
    int chatPhrase = 0;
};

class BotBrain {
public:
    BotBrain(BotSettings settings, uint64_t seed);

    // A new bot for the table; its name number differs from those in use when it can.
    PlayerInfo MakeBot(const TableSpec& table, const std::vector<int>& namesInUse);
    // The number in a bot's name, -1 for a name that is not a bot's.
    static int NameNumber(const std::string& name);

    void PlanRound(BotMind& mind, int windowSeconds);
    // The chip a bot puts down with secondsLeft on the clock, if any.
    std::optional<BotBet> BetNow(const BotMind& mind, const TableSpec& table, int64_t balance, int64_t staked,
                                 int secondsLeft);
    std::optional<int> ChatNow(const BotMind& mind, int secondsLeft) const;
    // Plausible figures for a bot's profile (the request names no bot, so no name, balance or
    // level: the client keeps the ones it shows on the seat).
    json::Json StatsMessageBody();

    bool enabled() const { return settings_.enabled; }

private:
    int PickKey();
    BotSettings settings_;
    std::mt19937_64 rng_;
};

}  // namespace sicbo::server::game

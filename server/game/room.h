#pragma once
// One table of four seats and its rounds. A room is single-threaded: its owner runs every
// call on the room's strand and passes the present time in, so the rounds can be driven
// with a manual clock. Texts for the players leave through their PlayerLink.
//
// The round: ROUND_STARTED and CLOCK(T, T); one CLOCK a second down to CLOCK(0, T), which
// closes the window; DICE_ROLLED after rollDelay, when every seat is settled; the pause for
// the clients' roll sequence; ROUND_BALANCE for every seat; the next round. A room with no
// person seated plays no rounds and its bots stand up.
//
// The ledger (see README.md): a seat's balance is the server's own figure from the moment the
// player sits down: the balance they announced, minus the stakes the room accepted, plus the
// stakes returned by clears and refunds, plus the credits of settled bets. What the client
// reports while seated never changes it.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/fair_roll.h"
#include "server/game/bots.h"
#include "server/game/account_book.h"
#include "server/game/dice.h"
#include "server/game/metrics.h"
#include "server/game/room_types.h"
#include "server/game/settlement.h"

namespace sicbo::server::game {

inline constexpr int kSeatCount = 4;

enum class RoundPhase { Idle, Starting, Betting, Closed, Paused };

struct Seat {
    bool occupied = false;
    bool isBot = false;
    PlayerInfo info;       // info.balance is not used; see balance
    std::string idJson;    // info.server_id as JSON text, for the relays of the seat's bets
    LinkPtr link;          // null for bots and for a player whose connection was lost
    bool inGrace = false;  // connection lost, seat kept until graceDeadline
    TimePoint graceDeadline{};
    int64_t balance = 0;   // the ledger: chips the seat holds off the table
    Stakes stakes{};       // this round's accepted bets by key
    int64_t staked = 0;    // their sum
    bool inRound = false;  // seated when the current round started
    bool betThisRound = false;
    int idleRounds = 0;  // whole rounds in a row without an accepted bet
    BotMind mind;
};

struct RoomDeps {
    const GameServerSettings* settings = nullptr;
    RoomObserver* observer = nullptr;
    Metrics* metrics = nullptr;
    DiceSource dice;  // tests: the rolls wanted (each round's seed is searched to give it); empty: chance
    uint64_t botSeed = 0;
    // Where each person's settled round is recorded (null: nowhere), and what makes the
    // room's round keys unique over every room and every run of the server.
    AccountBook* book = nullptr;
    std::string roundKeyPrefix;
};

class Room {
public:
    Room(RoomConfig config, RoomDeps deps);

    const RoomConfig& config() const { return config_; }

    // ---- seats ----
    // Seats a person (a bot stands up when every seat is taken). Already seated: the seat is
    // handed to this link. False only when no seat can be had.
    bool SeatPlayer(const PlayerInfo& info, LinkPtr link, TimePoint now);
    // A known player's new connection takes the seat over (after a reconnect).
    bool Reattach(const std::string& serverId, LinkPtr link, TimePoint now);
    // Name, level and picture refresh; never the balance (see the ledger above).
    void RefreshInfo(const PlayerInfo& info);
    // The player asked to leave ("leave_room", "leave_room_terminate").
    void Leave(const std::string& serverId, TimePoint now);
    // The connection behind link dropped: the seat waits graceSeconds for the player.
    void LinkLost(const std::string& serverId, const PlayerLink* link, TimePoint now);
    // Private rooms: the admin removes a player.
    bool Kick(const std::string& adminId, const std::string& target, TimePoint now);
    // Ends the room: "game_over" to every person, seats freed, stakes of an open round returned.
    void Close(TimePoint now);

    // ---- requests of a seated player (ignored for anyone else) ----
    // True when the bet was accepted (and relayed).
    bool Bet(const std::string& serverId, const PlayerLink* link, std::string_view key, int64_t amount);
    bool Clear(const std::string& serverId, const PlayerLink* link, std::string_view key);
    bool ClearAll(const std::string& serverId, const PlayerLink* link);
    void SendTableInfo(const std::string& serverId, const PlayerLink* link);
    void SendBotStats(const std::string& serverId, const PlayerLink* link);

    // ---- time ----
    // Runs every step that is due; returns when the room next needs to run (nullopt: never,
    // until something happens).
    std::optional<TimePoint> Advance(TimePoint now);
    std::optional<TimePoint> nextWake() const;

    // ---- observation ----
    int humans() const;
    int occupied() const;
    bool closed() const { return closed_; }
    RoundPhase phase() const { return phase_; }
    int secondsLeft() const { return secondsLeft_; }
    const std::array<Seat, kSeatCount>& seats() const { return seats_; }
    const Seat* FindSeat(const std::string& serverId) const;
    bool IsAdmin(const std::string& serverId) const;

private:
    Seat* SeatOf(const std::string& serverId);
    Seat* SeatOf(const std::string& serverId, const PlayerLink* link);
    int SeatIndex(const Seat& seat) const { return static_cast<int>(&seat - seats_.data()); }

    // The seed of the next round (see common/fair_roll.h); nothing when the random source fails.
    std::optional<fair::ServerSeed> DrawRoundSeed() const;
    void StartRound(TimePoint now);
    void BettingTick(TimePoint now);
    void RollAndSettle(TimePoint now);
    void FinishRound(TimePoint now);
    void StopRounds();
    void ExpireGrace(TimePoint now);
    void FillWithBots();
    void BotsAct();

    void Free(Seat& seat);
    // A person leaves the seat (by request, kicked, grace expired, idle): stakes not yet
    // rolled go back to the seat's balance (the client gives them back too), the seat is
    // freed and, while a round runs, the balance is remembered for a return in the same round.
    void StandUp(Seat& seat);
    // A person's seat is freed by the room, not at their request (removed by the admin, grace
    // expired, idle): the player (when tellPlayer) and the others are told, and the
    // directory. False when that closed the room (it was the admin's seat).
    bool RemovePerson(const std::string& serverId, bool tellPlayer, TimePoint now);
    // People who bet nothing for idleSeatRounds whole rounds stand up.
    void StandUpIdle(TimePoint now);
    void RefundStakes(Seat& seat);
    void AfterHumanLeft(TimePoint now);

    void Send(const Seat& seat, const Text& text);
    void SendToAll(const Text& text, const Seat* except = nullptr);
    Text PlayerLeftText(const std::string& serverId) const;
    Text ClearAllText(const std::string& serverId) const;
    Text PlayerJoinedText(const Seat& seat) const;
    Text TableInfoText() const;

    RoomConfig config_;
    RoomDeps deps_;
    BotBrain bots_;
    std::array<Seat, kSeatCount> seats_{};
    RoundPhase phase_ = RoundPhase::Idle;
    std::optional<TimePoint> phaseDeadline_;
    int secondsLeft_ = 0;
    Roll lastRoll_{0, 0, 0};
    // The round's proof: its id "<name>:<number>" (numbers from 1, never reused while the room
    // lives), and the seed committed to in ROUND_STARTED and shown in DICE_ROLLED.
    uint64_t roundNumber_ = 0;
    std::string roundId_;
    fair::ServerSeed seed_;
    bool closed_ = false;
    // Ledger balances of people who stood up during the current round. Sitting down again
    // before the next round starts gives at most this much, so leaving and coming back
    // cannot trade the room's figure for a higher one the client reports.
    std::map<std::string, int64_t> leftThisRound_;
};

}  // namespace sicbo::server::game

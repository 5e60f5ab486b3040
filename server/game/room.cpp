/*
 * Plays one dice table: it seats people and bots, takes their stakes while a countdown runs, rolls
 * dice derived from a seed, pays out and starts over. Advance drives the rounds, running the step
 * of the current phase whenever phaseDeadline_ is due; each step sets the next deadline, and
 * nextWake tells the caller when to come back. Requests act between the steps on the same seats_,
 * phase_ and secondsLeft_. No lock is taken, so calls on one room must not overlap. Chips on the
 * table are already off a seat's balance, so settling, refunding and standing up each have to zero
 * the stakes they have dealt with.
 */
#include "server/game/room.h"

#include <algorithm>
#include <limits>

#include "common/fair_roll.h"
#include "net/server_message.h"
#include "net/zu_response.h"
#include "rules/settlement.h"
#include "server/game/game_log.h"
#include "server/game/wire_fast.h"

namespace sicbo::server::game {
namespace {

using namespace std::chrono;
namespace R = sicbo::ZuResponse;

// The largest single chip amount. The relay to the other seats casts the amount to int32_t, so
// anything larger would reach them as a different number.
constexpr int64_t kMaxAmount = std::numeric_limits<int32_t>::max();

// Takes fractional settings and drops what is finer than the clock's tick: 1.5 becomes 1500
// milliseconds.
SteadyClock::duration Seconds(double s) { return duration_cast<SteadyClock::duration>(duration<double>(s)); }

// Built on the first call and then shared by every room that closes.
const Text& GameOverText() {
    static const Text t = MakeText(net::EnvelopeMessage("game_over"));
    return t;
}

// The balance is taken from the seat, not from seat.info, whose figure dates from the join. Chips
// on the table are not in it.
R::ServerPlayer ToServerPlayer(const Seat& seat) {
    R::ServerPlayer p;
    p.server_id = seat.info.server_id;
    p.token = seat.info.server_id;
    p.id = seat.info.server_id;
    p.balance = seat.balance;
    p.fb_id = seat.info.fb_id;
    p.name = seat.info.name;
    p.level = seat.info.level;
    p.avatar_id = seat.info.avatar_id;
    return p;
}

// False as soon as one die is outside 1 to 6, as in 0,3,5. TableInfoText relies on this to leave
// out the dice when lastRoll_ holds no real roll.
bool ValidRoll(const Roll& r) {
    return std::all_of(r.begin(), r.end(), [](int d) { return d >= 1 && d <= 6; });
}

// A seed whose dice are the wanted roll: a room given a dice source (the tests) still plays
// only rolls that follow from their seeds. About one seed in 216 fits; the search is bounded.
std::optional<fair::ServerSeed> SeedForRoll(const Roll& wanted, std::string_view roundId) {
    // A fit takes about 216 draws on average, so 100000 tries are some 460 times what is needed; a
    // wanted roll that can occur is all but certain to be found.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        auto seed = fair::DrawSeed();
        // A random source that fails ends the search at once, without using up the other tries.
        if (!seed) return std::nullopt;
        if (fair::DeriveDice(seed->seed, roundId) == wanted) return seed;
    }
    return std::nullopt;
}

}  // namespace

// bots_ reads deps_, not the parameter, which has been moved from by then. Members are initialised
// in the order of their declaration, so deps_ has to be declared before bots_, and settings must
// not be null.
Room::Room(RoomConfig config, RoomDeps deps)
    : config_(std::move(config)), deps_(std::move(deps)), bots_(deps_.settings->bots, deps_.botSeed) {}

// ---------------------------------------------------------------- lookup

std::optional<fair::ServerSeed> Room::DrawRoundSeed() const {
    // The dice depend on the round's id as well as the seed, so this must be the very id
    // StartRound gives the round after raising roundNumber_. With any other id the seed found
    // would lead to different dice.
    const std::string nextId = fair::RoundId(config_.table.name, roundNumber_ + 1);
    if (deps_.dice) {
        Roll wanted = deps_.dice();
        if (ValidRoll(wanted)) {
            if (auto seed = SeedForRoll(wanted, nextId)) return seed;
        }
        GameLog("room " + config_.table.name + ": no seed for the dice source's roll; the roll is left to chance");
    }
    return fair::DrawSeed();
}

// Finds people only: a request that names a bot's id gets null. The pointer leads into seats_, and
// Free empties a seat in place, so after a removal it points to an empty seat.
Seat* Room::SeatOf(const std::string& serverId) {
    for (auto& s : seats_)
        if (s.occupied && !s.isBot && s.info.server_id == serverId) return &s;
    return nullptr;
}

// For requests that count only from the seat's current connection. A connection that a newer one
// has replaced gets null, and so does a null link, which keeps a seat waiting in grace from
// matching.
Seat* Room::SeatOf(const std::string& serverId, const PlayerLink* link) {
    Seat* s = SeatOf(serverId);
    return (s && link && s->link.get() == link) ? s : nullptr;
}

// Casting const away does no harm here, as SeatOf only reads and the result is const again.
const Seat* Room::FindSeat(const std::string& serverId) const { return const_cast<Room*>(this)->SeatOf(serverId); }

// The test for an empty id keeps a room without an admin id from taking a nameless player for its
// admin.
bool Room::IsAdmin(const std::string& serverId) const {
    return config_.kind == RoomKind::Private && !serverId.empty() && serverId == config_.adminServerId;
}

// Seats in their grace period count too, so the rounds go on while a disconnected person may still
// return.
int Room::humans() const {
    return static_cast<int>(
        std::count_if(seats_.begin(), seats_.end(), [](const Seat& s) { return s.occupied && !s.isBot; }));
}

int Room::occupied() const {
    return static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [](const Seat& s) { return s.occupied; }));
}

// ---------------------------------------------------------------- texts

void Room::Send(const Seat& seat, const Text& text) {
    // Bots and seats in grace have no link; what they miss is not kept for later.
    if (seat.link) seat.link->Deliver(text);
}

// The exception is recognised by its address, so it must be the element of seats_ itself; a copy
// of the seat would still get the text.
void Room::SendToAll(const Text& text, const Seat* except) {
    for (const auto& s : seats_)
        if (s.occupied && &s != except) Send(s, text);
}

// Takes the id rather than the seat, because the seat is usually empty by the time the others are
// told.
Text Room::PlayerLeftText(const std::string& serverId) const {
    R::PlayerLeft m;
    m.TOKEN = serverId;
    return MakeText(net::ServerMessage("PLAYER_LEFT", m));
}

Text Room::ClearAllText(const std::string& serverId) const {
    R::SicBoClearBet m;
    m.TOKEN = serverId;
    return MakeText(net::ServerMessage("SICBO_CLEAR_ALL", m));
}

Text Room::PlayerJoinedText(const Seat& seat) const {
    R::PlayerJoined m;
    m.type = "player_joined";
    m.player = ToServerPlayer(seat);
    return MakeText(json::ToJson(m));
}

Text Room::TableInfoText() const {
    R::TableInfo t;
    t.type = "table_info";
    t.name = config_.table.name;
    t.min_bet = config_.table.minBet;
    t.max_bet = config_.table.maxBet;
    t.chips.assign(config_.table.chips.begin(), config_.table.chips.end());
    t.max_players = kSeatCount;
    t.active_players = occupied();
    // The same phase and clock test as in Bet, so the table never shows betting as open when a bet
    // would be refused for its timing.
    t.can_bet = phase_ == RoundPhase::Betting && secondsLeft_ > 0;
    t.round_time = t.can_bet ? secondsLeft_ : 0;
    if (ValidRoll(lastRoll_)) {
        t.dice = std::to_string(lastRoll_[0]) + "," + std::to_string(lastRoll_[1]) + "," + std::to_string(lastRoll_[2]);
    }
    t.is_private = config_.kind == RoomKind::Private;
    if (t.is_private) t.admin_id = config_.adminServerId;
    for (const auto& s : seats_) {
        if (!s.occupied) continue;
        t.players.push_back(ToServerPlayer(s));
        // The three lists run in parallel: a seat with 50 on one key and 20 on another adds two
        // entries to each, with its id twice in bets_t.
        for (int k = 0; k < kBetKeyCount; ++k) {
            if (s.stakes[k] <= 0) continue;
            t.bets_t.push_back(s.info.server_id);
            t.bets_l.emplace_back(BetKeyName(k));
            t.bets_v.push_back(s.stakes[k]);
        }
    }
    return MakeText(json::ToJson(t));
}

// ---------------------------------------------------------------- seats

bool Room::SeatPlayer(const PlayerInfo& info, LinkPtr link, TimePoint now) {
    if (closed_ || info.server_id.empty()) return false;
    // A person already seated keeps the seat, its balance and its stakes, and only the link and
    // the profile change. The balance in info is ignored here, since it knows nothing of the chips
    // now on the table. The others get no second player_joined.
    if (Seat* existing = SeatOf(info.server_id)) {
        existing->link = std::move(link);
        existing->inGrace = false;
        RefreshInfo(info);
        return true;
    }
    auto free = std::find_if(seats_.begin(), seats_.end(), [](const Seat& s) { return !s.occupied; });
    if (free == seats_.end()) {
        // Every seat is taken: a bot makes room, preferably one with nothing on the table.
        auto bot = std::find_if(seats_.begin(), seats_.end(), [](const Seat& s) { return s.isBot && s.staked == 0; });
        // With chips in front of every bot, one of them goes all the same and its stakes vanish
        // with it; no account stands behind a bot. Only a table full of people turns the player
        // away.
        if (bot == seats_.end())
            bot = std::find_if(seats_.begin(), seats_.end(), [](const Seat& s) { return s.isBot; });
        if (bot == seats_.end()) return false;
        // Copied first, because Free wipes the id that the message needs.
        std::string botId = bot->info.server_id;
        Free(*bot);
        SendToAll(PlayerLeftText(botId));
        free = bot;
    }
    Seat& seat = *free;
    seat = Seat{};
    seat.occupied = true;
    seat.info = info;
    seat.idJson = JsonStringText(info.server_id);
    seat.link = std::move(link);
    seat.balance = std::max<int64_t>(0, info.balance);
    // Whoever stood up since the last round began comes back with no more than they left with.
    // After leaving with 300, a join that states 500 gets 300 and one that states 200 gets 200.
    // The entries last until the next StartRound, even if the rounds stop in between.
    if (auto left = leftThisRound_.find(info.server_id); left != leftThisRound_.end())
        seat.balance = std::min(seat.balance, left->second);
    SendToAll(PlayerJoinedText(seat), &seat);
    // The first person wakes an idle table. The count of active rooms goes up only on leaving Idle
    // and down only on returning to it, so the two stay in step.
    if (phase_ == RoundPhase::Idle) {
        phase_ = RoundPhase::Starting;
        phaseDeadline_ = now + Seconds(deps_.settings->round.startDelaySeconds);
        if (deps_.metrics) deps_.metrics->roomsActive++;
    }
    return true;
}

// Gives a seated person a new link and ends the grace period. Unlike SeatPlayer it never creates a
// seat, and it leaves balance, stakes and profile alone.
bool Room::Reattach(const std::string& serverId, LinkPtr link, TimePoint) {
    Seat* seat = SeatOf(serverId);
    if (!seat || !link) return false;
    seat->link = std::move(link);
    seat->inGrace = false;
    return true;
}

// Copies only what is shown of a player. The balance is left out on purpose: once seated, the
// room's own figure counts.
void Room::RefreshInfo(const PlayerInfo& info) {
    Seat* seat = SeatOf(info.server_id);
    if (!seat) return;
    seat->info.fb_id = info.fb_id;
    seat->info.name = info.name;
    seat->info.level = info.level;
    seat->info.avatar_id = info.avatar_id;
}

// Also lets go of the link. Nothing is refunded or announced, so a person's seat goes through
// StandUp first unless the whole room closes.
void Room::Free(Seat& seat) { seat = Seat{}; }

// The order matters: the refund goes into the balance, the balance into leftThisRound_, and only
// then is the seat wiped. With 70 left and 30 staked, 100 is remembered.
void Room::StandUp(Seat& seat) {
    // Stakes are on the seat only until the roll settles them: whatever is there now was
    // never rolled for, and goes back.
    seat.balance = rules::SaturatingAdd(seat.balance, seat.staked);
    seat.stakes.fill(0);
    seat.staked = 0;
    if (phase_ != RoundPhase::Idle && !seat.isBot) leftThisRound_[seat.info.server_id] = seat.balance;
    Free(seat);
}

// Does nothing outside the betting phase: once betting has closed, the stakes stand for the coming
// roll.
void Room::RefundStakes(Seat& seat) {
    if (phase_ != RoundPhase::Betting) return;
    seat.balance = rules::SaturatingAdd(seat.balance, seat.staked);
    seat.stakes.fill(0);
    seat.staked = 0;
}

// Unlike RemovePerson, this tells neither the observer nor the player's link about the freed seat.
// When the admin leaves, the room closes for everyone still seated.
void Room::Leave(const std::string& serverId, TimePoint now) {
    Seat* seat = SeatOf(serverId);
    if (!seat) return;
    bool admin = IsAdmin(serverId);
    StandUp(*seat);
    SendToAll(PlayerLeftText(serverId));
    if (admin) {
        Close(now);
        return;
    }
    AfterHumanLeft(now);
}

void Room::LinkLost(const std::string& serverId, const PlayerLink* link, TimePoint now) {
    // The link has to match: when an old connection closes after a newer one took over the seat,
    // the seat must not fall into grace.
    Seat* seat = SeatOf(serverId, link);
    if (!seat) return;
    seat->link.reset();
    seat->inGrace = true;
    seat->graceDeadline = now + Seconds(deps_.settings->graceSeconds);
    // The client gives its open bets back to its balance when it loses the server; the room
    // does the same, so a reconnect within the grace period finds no stakes to settle twice.
    if (phase_ == RoundPhase::Betting && seat->staked > 0) {
        RefundStakes(*seat);
        SendToAll(ClearAllText(serverId), seat);
    }
}

// The admin cannot be the target, as removing the admin would close the room. Bots and people not
// seated here are refused as well, since SeatOf does not find them.
bool Room::Kick(const std::string& adminId, const std::string& target, TimePoint now) {
    if (!IsAdmin(adminId) || target == adminId || !SeatOf(target)) return false;
    RemovePerson(target, true, now);
    return true;
}

void Room::Close(TimePoint) {
    if (closed_) return;
    // Set before any callback runs, so a call that comes back into Close returns at once and
    // SeatPlayer takes nobody in.
    closed_ = true;
    // Ids and links are copied out because freeing the seats wipes them; the copied links also
    // keep the connections alive until they have been told.
    std::vector<std::pair<std::string, LinkPtr>> people;
    for (auto& s : seats_)
        if (s.occupied && !s.isBot) people.emplace_back(s.info.server_id, s.link);
    for (auto& s : seats_) Free(s);
    StopRounds();
    // The directory hears of it first, so a player who reacts to "game_over" at once (by
    // opening a room of their own, say) is no longer seated here.
    if (deps_.observer) {
        for (auto& [id, link] : people) deps_.observer->HumanSeatFreed(id, this);
        deps_.observer->RoomClosed(this);
    }
    for (auto& [id, link] : people) {
        if (!link) continue;
        link->Deliver(GameOverText());
        link->LeftRoom(this);
    }
}

// An empty room stays open and only its rounds stop; the next person to sit down starts them
// again.
void Room::AfterHumanLeft(TimePoint) {
    if (humans() == 0) StopRounds();
}

// Callers come here only when no person is seated, so the bots go without a message. A second call
// changes nothing, because the metric is lowered only when the phase was not Idle.
void Room::StopRounds() {
    for (auto& s : seats_)
        if (s.isBot) Free(s);
    if (phase_ != RoundPhase::Idle && deps_.metrics) deps_.metrics->roomsActive--;
    phase_ = RoundPhase::Idle;
    phaseDeadline_.reset();
    secondsLeft_ = 0;
}

void Room::ExpireGrace(TimePoint now) {
    // Collected before anyone is removed, since RemovePerson changes the seats and may close the
    // whole room.
    std::vector<std::string> expired;
    for (const auto& s : seats_)
        if (s.occupied && !s.isBot && s.inGrace && now >= s.graceDeadline) expired.push_back(s.info.server_id);
    for (const auto& id : expired) {
        if (!SeatOf(id)) continue;  // the room closed meanwhile
        GameLog("room " + config_.table.name + ": seat of " + id + " freed after the grace period");
        if (!RemovePerson(id, false, now)) return;
    }
}

// Returns false only if the removal closed the room, which tells a loop over several people to
// stop. An id that is no longer seated counts as done.
bool Room::RemovePerson(const std::string& serverId, bool tellPlayer, TimePoint now) {
    Seat* seat = SeatOf(serverId);
    if (!seat) return true;
    bool admin = IsAdmin(serverId);
    // StandUp wipes the seat, so the link is kept here. The player is then out of reach of
    // SendToAll and has to be told separately.
    LinkPtr link = seat->link;
    StandUp(*seat);
    if (deps_.observer) deps_.observer->HumanSeatFreed(serverId, this);  // before anyone hears of it
    Text left = PlayerLeftText(serverId);
    if (link && tellPlayer) link->Deliver(left);  // the player's own client shows its "removed" dialog
    if (link) link->LeftRoom(this);
    SendToAll(left);
    if (admin) {
        Close(now);
        return false;
    }
    AfterHumanLeft(now);
    return true;
}

void Room::StandUpIdle(TimePoint now) {
    const int limit = deps_.settings->idleSeatRounds;
    std::vector<std::string> idle;
    for (auto& s : seats_) {
        // Only seats marked at the round's start count, so someone who sat down halfway is not
        // charged with a round they could not fully play.
        if (!s.occupied || s.isBot || !s.inRound) continue;
        s.idleRounds = s.betThisRound ? 0 : s.idleRounds + 1;
        // With a limit of 3, the seat goes at the end of the third round in a row without a bet; a
        // bet in the second sets the count back to 0. A limit of 0 or less turns this off.
        if (limit > 0 && s.idleRounds >= limit) idle.push_back(s.info.server_id);
    }
    for (const auto& id : idle) {
        GameLog("room " + config_.table.name + ": " + id + " placed no bet for " + std::to_string(limit) +
                " rounds; seat freed");
        if (!RemovePerson(id, true, now)) return;
    }
}

// ---------------------------------------------------------------- requests

bool Room::Bet(const std::string& serverId, const PlayerLink* link, std::string_view key, int64_t amount) {
    Seat* seat = SeatOf(serverId, link);
    int index = BetKeyIndex(key);
    // The null test comes first, as the later terms read the seat. The table's maximum holds for
    // all of a seat's chips together, not for each key: with a maximum of 500 and 450 down, 50
    // more is accepted and 51 is refused.
    bool ok = seat && phase_ == RoundPhase::Betting && secondsLeft_ > 0 && index >= 0 && amount > 0 &&
              amount <= kMaxAmount && amount <= seat->balance && seat->staked + amount <= config_.table.maxBet;
    if (deps_.metrics) (ok ? deps_.metrics->betsAccepted : deps_.metrics->betsRefused)++;
    if (!ok) return false;
    // Chips move from the balance to the stakes, so balance plus staked stays the same until the
    // roll.
    seat->balance -= amount;
    seat->stakes[index] += amount;
    seat->staked += amount;
    // Clearing the bets does not take this back, so a player who puts chips down and picks them up
    // again does not count as idle for the round.
    seat->betThisRound = true;
    SendToAll(MakeText(BetRelayText(seat->idJson, BetKeyName(index), static_cast<int32_t>(amount))), seat);
    return true;
}

bool Room::Clear(const std::string& serverId, const PlayerLink* link, std::string_view key) {
    Seat* seat = SeatOf(serverId, link);
    int index = BetKeyIndex(key);
    if (!seat || phase_ != RoundPhase::Betting || secondsLeft_ <= 0 || index < 0 || seat->stakes[index] <= 0)
        return false;
    // The stake is read twice before it is zeroed. With balance 100, 50 staked and 30 of it on
    // this key, the result is 130, 20 and 0.
    seat->balance += seat->stakes[index];
    seat->staked -= seat->stakes[index];
    seat->stakes[index] = 0;
    R::SicBoClearBet m;
    m.TOKEN = serverId;
    m.LINE = std::string(BetKeyName(index));
    SendToAll(MakeText(net::ServerMessage("SICBO_CLEAR", m)), seat);
    return true;
}

bool Room::ClearAll(const std::string& serverId, const PlayerLink* link) {
    Seat* seat = SeatOf(serverId, link);
    if (!seat || phase_ != RoundPhase::Betting || secondsLeft_ <= 0) return false;
    RefundStakes(*seat);
    // The sender's own chips come back only with this echo, so it goes to every seat.
    SendToAll(ClearAllText(serverId));
    return true;
}

void Room::SendTableInfo(const std::string& serverId, const PlayerLink* link) {
    if (const Seat* seat = SeatOf(serverId, link)) Send(*seat, TableInfoText());
}

void Room::SendBotStats(const std::string& serverId, const PlayerLink* link) {
    const Seat* seat = SeatOf(serverId, link);
    if (!seat) return;
    Send(*seat, MakeText(net::WithType("Bot_Stats", bots_.StatsMessageBody()).dump()));
}

// ---------------------------------------------------------------- rounds

std::optional<TimePoint> Room::nextWake() const {
    // The earlier of the round's next step and the first grace deadline. Empty means the room has
    // nothing to wait for until a request comes in.
    std::optional<TimePoint> next = phaseDeadline_;
    for (const auto& s : seats_) {
        if (s.occupied && s.inGrace && (!next || s.graceDeadline < *next)) next = s.graceDeadline;
    }
    return next;
}

std::optional<TimePoint> Room::Advance(TimePoint now) {
    // Expired seats go first, so a step that is due as well no longer deals with people who have
    // run out of time.
    ExpireGrace(now);
    // Steps are timed from their own deadlines, so the clock keeps its one-second beat.
    while (!closed_ && phaseDeadline_ && now >= *phaseDeadline_) {
        // Copied because the step overwrites the deadline. A late call catches up: with ticks due
        // at 10, 11 and 12, a call at 12.4 runs all three and leaves the next at 13, not at 13.4.
        TimePoint due = *phaseDeadline_;
        switch (phase_) {
            case RoundPhase::Starting: StartRound(due); break;
            case RoundPhase::Betting: BettingTick(due); break;
            case RoundPhase::Closed: RollAndSettle(due); break;
            case RoundPhase::Paused: FinishRound(due); break;
            case RoundPhase::Idle: phaseDeadline_.reset(); break;
        }
    }
    return nextWake();
}

// Every free seat gets a bot. The name numbers in use go to MakeBot, and each new one is added
// before the next bot is made.
void Room::FillWithBots() {
    if (!config_.bots || !bots_.enabled()) return;
    std::vector<int> names;
    for (const auto& s : seats_)
        if (s.isBot) names.push_back(BotBrain::NameNumber(s.info.name));
    for (auto& s : seats_) {
        if (s.occupied) continue;
        PlayerInfo bot = bots_.MakeBot(config_.table, names);
        names.push_back(BotBrain::NameNumber(bot.name));
        s = Seat{};
        s.occupied = true;
        s.isBot = true;
        s.info = bot;
        s.idJson = JsonStringText(bot.server_id);
        s.balance = bot.balance;
        SendToAll(PlayerJoinedText(s), &s);
    }
}

void Room::StartRound(TimePoint due) {
    if (humans() == 0) {
        StopRounds();
        return;
    }
    // Drawn before roundNumber_ goes up, so a failed draw uses up no round id and leaves the seats
    // untouched.
    std::optional<fair::ServerSeed> seed = DrawRoundSeed();
    if (!seed) {
        // No roll can be proven without a seed; the round waits for the random source.
        GameLog("room " + config_.table.name + ": the random source gave no seed; the round starts a second later");
        phaseDeadline_ = due + seconds(1);
        return;
    }
    seed_ = std::move(*seed);
    roundId_ = fair::RoundId(config_.table.name, ++roundNumber_);
    // Has to come before the loop below, which marks the new bots as part of the round and plans
    // their bets.
    FillWithBots();
    leftThisRound_.clear();
    const int window = deps_.settings->round.bettingSeconds;
    for (auto& s : seats_) {
        s.stakes.fill(0);
        s.staked = 0;
        s.inRound = s.occupied;
        s.betThisRound = false;
        if (s.isBot) bots_.PlanRound(s.mind, window);
    }
    secondsLeft_ = window;
    phase_ = RoundPhase::Betting;
    // The commitment goes out before the first bet can be made, while the seed itself stays hidden
    // until DICE_ROLLED. Players can then check that the dice were fixed before they bet.
    R::RoundStartedMark started;
    started.ROUND_ID = roundId_;
    started.ROLL_COMMIT = seed_.commit;
    SendToAll(MakeText(net::ServerMessage("ROUND_STARTED", started)));
    R::ClockUpdate clock;
    clock.TIME = window;
    clock.TOTAL = window;
    SendToAll(MakeText(net::ServerMessage("CLOCK", clock)));
    phaseDeadline_ = due + seconds(1);
}

void Room::BotsAct() {
    for (auto& s : seats_) {
        if (!s.occupied || !s.isBot) continue;
        if (auto phrase = bots_.ChatNow(s.mind, secondsLeft_)) {
            R::SicBoChat chat;
            chat.TOKEN = s.info.server_id;
            chat.MSGID = *phrase;
            SendToAll(MakeText(net::ServerMessage("SICBO_CHAT", chat)), &s);
        }
        auto bet = bots_.BetNow(s.mind, config_.table, s.balance, s.staked, secondsLeft_);
        // A bot's bet is held to the same limits as a person's: never more than its balance, and
        // never past the table's maximum for the whole seat.
        if (!bet || bet->amount > s.balance || s.staked + bet->amount > config_.table.maxBet) continue;
        s.balance -= bet->amount;
        s.stakes[bet->keyIndex] += bet->amount;
        s.staked += bet->amount;
        SendToAll(MakeText(BetRelayText(s.idJson, BetKeyName(bet->keyIndex), static_cast<int32_t>(bet->amount))), &s);
    }
}

// Counts down first and then lets the bots act, so none bets at zero. With a window of 3,
// StartRound shows 3 and the ticks show 2, 1 and 0; the bots act at 2 and 1, and the last tick
// closes the betting.
void Room::BettingTick(TimePoint due) {
    --secondsLeft_;
    if (secondsLeft_ > 0) BotsAct();
    R::ClockUpdate clock;
    clock.TIME = std::max(secondsLeft_, 0);
    clock.TOTAL = deps_.settings->round.bettingSeconds;
    SendToAll(MakeText(net::ServerMessage("CLOCK", clock)));
    if (secondsLeft_ <= 0) {
        phase_ = RoundPhase::Closed;
        phaseDeadline_ = due + Seconds(deps_.settings->round.rollDelaySeconds);
    } else {
        phaseDeadline_ = due + seconds(1);
    }
}

void Room::RollAndSettle(TimePoint due) {
    // The dice follow from the seed committed to at the round's start, and from nothing else.
    const Roll roll = fair::DeriveDice(seed_.seed, roundId_);
    lastRoll_ = roll;
    std::vector<seat_ledger::TableRound> records;
    for (auto& s : seats_) {
        if (!s.occupied) continue;
        // The stakes left the balance when they were put down, so the credit is the whole amount
        // coming back, not the net win. With balance 70, 30 staked and a credit of 60, the record
        // shows 100 before and 130 after.
        const int64_t credit = SettleStakes(s.stakes, roll);
        const int64_t before = rules::SaturatingAdd(s.balance, s.staked);
        s.balance = rules::SaturatingAdd(s.balance, credit);
        // The account's ledger learns of every person's round in which chips went down.
        if (deps_.book && !s.isBot && s.staked > 0) {
            seat_ledger::TableRound record;
            record.round = deps_.roundKeyPrefix + roundId_;
            record.round_id = roundId_;
            record.server_id = s.info.server_id;
            record.stake = s.staked;
            record.credit = credit;
            record.balance_before = before;
            record.balance_after = s.balance;
            records.push_back(std::move(record));
        }
        // Settled stakes must be gone before anyone stands up, or StandUp would pay them back on
        // top of the credit.
        s.stakes.fill(0);
        s.staked = 0;
    }
    // Records exist only if there is a book, so the pointer needs no test of its own here.
    if (!records.empty()) deps_.book->RecordRounds(std::move(records));
    R::DiceRolledMark m;
    m.DICE1 = roll[0];
    m.DICE2 = roll[1];
    m.DICE3 = roll[2];
    m.ROUND_ID = roundId_;
    // The seed is revealed only now that no bet can change any more; earlier, anyone could have
    // worked out the dice from it.
    m.ROLL_SEED = seed_.seedHex;
    SendToAll(MakeText(net::ServerMessage("DICE_ROLLED", m)));
    if (deps_.metrics) deps_.metrics->roundsPlayed++;
    phase_ = RoundPhase::Paused;
    phaseDeadline_ = due + Seconds(deps_.settings->round.settlePauseSeconds);
}

void Room::FinishRound(TimePoint due) {
    // The clients animate each seat's winnings onto its balance during the pause; the
    // server's figure replaces that once the animation is over, so it is not added to twice.
    for (const auto& s : seats_) {
        if (!s.occupied) continue;
        R::RoundBalance b;
        b.type = "ROUND_BALANCE";
        b.TOKEN = s.info.server_id;
        b.BALANCE = s.balance;
        SendToAll(MakeText(json::ToJson(b)));
    }
    // A bot that cannot pay for the table's first chip leaves; StartRound fills the seat with a
    // new one if bots are on.
    for (auto& s : seats_) {
        if (s.isBot && s.balance < config_.table.chips[0]) {
            std::string id = s.info.server_id;
            Free(s);
            SendToAll(PlayerLeftText(id));
        }
    }
    StandUpIdle(due);
    // Removing an idle admin closes the room, and a closed room must not start another round.
    if (closed_) return;
    if (humans() == 0) {
        StopRounds();
        return;
    }
    // The next round begins at the due time of this step, without the start delay that a table
    // waking from Idle gets.
    StartRound(due);
}

}  // namespace sicbo::server::game

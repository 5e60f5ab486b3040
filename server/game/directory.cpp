/*
 * Decides who sits where. A seat is booked here under the directory's lock first and the seating
 * is then posted to the room, so joins from several connections see one count even while the room
 * has not caught up. Every granted join goes through Reserve, and every freed seat goes through
 * Unseat, whether the player left, the room gave the seat up or the room closed. A connection has
 * to be announced before its player can join. Rooms report back through HumanSeatFreed and
 * RoomClosed.
 */
#include "server/game/directory.h"

#include <openssl/rand.h>

#include <algorithm>
#include <random>

#include "server/game/game_log.h"

namespace sicbo::server::game {
namespace {

// Falls back to the system's random device when OpenSSL cannot deliver, so a code can still be
// drawn.
uint32_t RandomWord() {
    uint32_t word = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&word), sizeof word) != 1) {
        static thread_local std::random_device device;
        word = device();
    }
    return word;
}

}  // namespace

Directory::Directory(const GameServerSettings& settings, RoomFactory factory, const LoopLag* lag, Metrics* metrics)
    : settings_(settings), factory_(std::move(factory)), lag_(lag), metrics_(metrics) {
    for (size_t i = 0; i < settings_.rooms.size(); ++i) {
        RoomConfig config;
        config.kind = RoomKind::Public;
        config.table = settings_.rooms[i];
        // The table's index is its position in the settings, so reordering the rooms there
        // renumbers them.
        config.tableIndex = static_cast<int32_t>(i);
        config.bots = true;
        lobby_.push_back(MakeEntry(std::move(config)));
    }
}

Directory::~Directory() = default;

// Registers the room under its roomId, the same pointer the room later names itself by in
// HumanSeatFreed and RoomClosed. Apart from the constructor, callers hold mutex_.
Directory::EntryPtr Directory::MakeEntry(RoomConfig config) {
    auto entry = std::make_shared<Entry>();
    entry->host = factory_(std::move(config), this);
    byRoom_[entry->host->roomId()] = entry;
    return entry;
}

std::vector<ZuResponse::Room> Directory::LobbyRooms() const {
    std::lock_guard lock(mutex_);
    std::vector<ZuResponse::Room> rooms;
    rooms.reserve(lobby_.size());
    for (const auto& e : lobby_) {
        const auto& t = e->host->config().table;
        ZuResponse::Room r;
        r.name = t.name;
        r.min_bet = t.minBet;
        r.max_bet = t.maxBet;
        r.max_players = kSeatCount;
        // People whose seat is being set up count at once, so the list never shows a seat
        // free that a join has just taken.
        r.active_players = std::max(e->host->occupiedSeats(), e->people);
        rooms.push_back(std::move(r));
    }
    return rooms;
}

// Null means the seat may be given. The announcement is checked before the address cap because
// Reserve lets a returning player pass the cap but not a missing announcement. Callers hold
// mutex_.
const char* Directory::NewSeatRefusal(const PlayerInfo& info, const LinkPtr& link, const std::string& address) const {
    // A connection that a newer one has replaced may still send a join before it hears of
    // it; a seat bound to it would be bound to a closing connection.
    auto live = live_.find(info.server_id);
    if (!link || live == live_.end() || live->second.link.lock() != link) return refusal::kNotAnnounced;
    if (seatsByAddress_.Full(address, settings_.perAddress.seats)) return refusal::kTooManySeatsHere;
    return nullptr;
}

// A negative loop asks about the server as a whole, which is busy when all its loops are behind;
// it is used where a room does not exist yet and so has no loop. Each true answer is counted as a
// refused join, so ask once per join and refuse on true.
bool Directory::Busy(int loop) const {
    if (!lag_) return false;
    const auto now = LoopLag::Clock::now();
    if (!(loop < 0 ? lag_->AllBehind(now) : lag_->Behind(loop, now))) return false;
    if (metrics_) metrics_->joinsRefusedBusy++;
    return true;
}

// Books the seat and posts the seating to the room; callers hold mutex_. A player who already sits
// in this room keeps the booking and skips the seat, balance, busy and address checks, while a
// player seated elsewhere is refused. Every refusal returns before anything is counted, so a
// failed join needs no undoing.
JoinOutcome Directory::Reserve(const EntryPtr& entry, const PlayerInfo& info, LinkPtr link, const std::string& address,
                               bool checkBalance, bool checkBusy) {
    JoinOutcome out;
    const RoomConfig& config = entry->host->config();
    out.room_index = config.tableIndex;
    out.room_name = config.kind == RoomKind::Private ? config.code : config.table.name;
    auto seated = seatOf_.find(info.server_id);
    if (seated != seatOf_.end() && seated->second.entry != entry) {
        out.msg = refusal::kAlreadySeated;
        return out;
    }
    bool rejoin = seated != seatOf_.end();
    // The refusal texts are compared as pointers, so NewSeatRefusal has to return the constant
    // itself and not a copy of its text.
    if (auto why = NewSeatRefusal(info, link, address); why && (!rejoin || why == refusal::kNotAnnounced)) {
        out.msg = why;
        return out;
    }
    if (!rejoin && entry->people >= kSeatCount) {
        out.msg = refusal::kRoomFull;
        return out;
    }
    if (!rejoin && checkBalance && info.balance < config.table.maxBet) {
        out.msg = refusal::kBalanceTooLow;
        return out;
    }
    // The players already at a table whose loop has fallen behind keep their pace: nobody
    // new sits down there until it has caught up. A player taking their own seat back adds
    // nothing.
    if (!rejoin && checkBusy && Busy(entry->host->loop())) {
        out.msg = refusal::kServerBusy;
        return out;
    }
    if (!rejoin) {
        seatOf_[info.server_id] = Sitting{entry, address};
        // The cap was checked in NewSeatRefusal; cap 0 makes this call count without refusing.
        seatsByAddress_.Take(address, 0);
        entry->people++;
    }
    // Runs later on the room's thread, so the caller gets its success before the room has acted.
    // It is posted for a rejoin as well, which hands the room the player's new link.
    entry->host->Post([info, link](Room& room, TimePoint now) {
        if (!room.SeatPlayer(info, link, now)) {
            // Only a closed room refuses; the player is told through the link.
            if (link) link->LeftRoom(&room);
        }
    });
    out.success = true;
    out.room = entry->host;
    return out;
}

// Undoes what Reserve counted and returns the next iterator, so ForgetRoom can go on with its
// loop. The id is handed to seatFreed_ before the erase destroys it. That callback runs with
// mutex_ still held, unlike the one in RoomClosed.
Directory::SeatMap::iterator Directory::Unseat(SeatMap::iterator it) {
    it->second.entry->people--;
    seatsByAddress_.Release(it->second.address);
    if (seatFreed_) seatFreed_(it->first);
    return seatOf_.erase(it);
}

JoinOutcome Directory::JoinPublic(const std::string& roomName, const PlayerInfo& info, LinkPtr link,
                                  const std::string& address) {
    std::lock_guard lock(mutex_);
    for (const auto& e : lobby_) {
        if (e->host->config().table.name == roomName) return Reserve(e, info, std::move(link), address, true);
    }
    JoinOutcome out;
    out.msg = refusal::kUnknownRoom;
    return out;
}

// Sends a returning player back to their table, otherwise fills the first table with a free seat,
// and opens another table when all are full, up to maxRoomsPerTournament.
JoinOutcome Directory::JoinTournament(const std::string& name, const PlayerInfo& info, LinkPtr link,
                                      const std::string& address) {
    std::lock_guard lock(mutex_);
    JoinOutcome out;
    auto spec = std::find_if(settings_.tournaments.begin(), settings_.tournaments.end(),
                             [&](const TableSpec& t) { return t.name == name; });
    if (spec == settings_.tournaments.end()) {
        out.msg = refusal::kUnknownTournament;
        return out;
    }
    // Creates an empty list on a tournament's first join. The name has been checked against the
    // settings by now, so made-up names add nothing to the map.
    auto& tables = tournaments_[name];
    // A player already at one of this tournament's tables goes back to it.
    if (auto seated = seatOf_.find(info.server_id); seated != seatOf_.end()) {
        if (std::find(tables.begin(), tables.end(), seated->second.entry) != tables.end())
            return Reserve(seated->second.entry, info, std::move(link), address, true);
        out.msg = refusal::kAlreadySeated;
        return out;
    }
    if (info.balance < spec->maxBet) {
        out.msg = refusal::kBalanceTooLow;
        return out;
    }
    for (const auto& e : tables) {
        if (e->people < kSeatCount) return Reserve(e, info, std::move(link), address, true);
    }
    if (static_cast<int>(tables.size()) >= settings_.maxRoomsPerTournament) {
        out.msg = refusal::kRoomFull;
        return out;
    }
    if (auto why = NewSeatRefusal(info, link, address)) {  // before a table is opened for them
        out.msg = why;
        return out;
    }
    if (Busy(-1)) {
        out.msg = refusal::kServerBusy;
        return out;
    }
    RoomConfig config;
    config.kind = RoomKind::Tournament;
    config.table = *spec;
    // The first table keeps the plain name, the second becomes name#2. The index below is the
    // tournament's own, so its tables share it.
    if (!tables.empty()) config.table.name = name + "#" + std::to_string(tables.size() + 1);
    config.tableIndex = static_cast<int32_t>(spec - settings_.tournaments.begin());
    config.bots = true;
    tables.push_back(MakeEntry(std::move(config)));
    // The busy question was answered above by Busy(-1); asking again for the new room's loop could
    // refuse the player and leave an empty table behind.
    return Reserve(tables.back(), info, std::move(link), address, true, false);
}

// Codes run from 100000 to 999999, six digits without a leading zero: a remainder of 23 gives
// 100023. Callers hold mutex_, which keeps the check against privateRooms_ valid until they use
// the code.
std::string Directory::FreshCode() {
    for (;;) {
        std::string code = std::to_string(100000 + RandomWord() % 900000);
        if (!privateRooms_.count(code)) return code;
    }
}

// The code is free at this moment but not reserved: the lock is gone on return, and CreatePrivate
// checks a given code again.
std::string Directory::UnusedCode() {
    std::lock_guard lock(mutex_);
    return FreshCode();
}

void Directory::OnPrivateRoomClosed(std::function<void(const std::string&)> closed) {
    std::lock_guard lock(mutex_);
    privateClosed_ = std::move(closed);
}

void Directory::OnSeatFreed(std::function<void(const std::string&)> freed) {
    std::lock_guard lock(mutex_);
    seatFreed_ = std::move(freed);
}

// Covers every open room, private ones included, while LobbyRooms lists the public tables. A room
// without a code has an empty one here.
std::vector<ListedRoom> Directory::Listing() const {
    std::lock_guard lock(mutex_);
    std::vector<ListedRoom> rooms;
    rooms.reserve(byRoom_.size());
    for (const auto& [id, e] : byRoom_) {
        const RoomConfig& config = e->host->config();
        ListedRoom r;
        r.name = config.table.name;
        r.minBet = config.table.minBet;
        r.maxBet = config.table.maxBet;
        r.players = std::max(e->host->occupiedSeats(), e->people);
        r.code = config.code;
        r.tournament = config.kind == RoomKind::Tournament;
        rooms.push_back(std::move(r));
    }
    return rooms;
}

// Everything that can refuse comes before MakeEntry, because a room opened for a refused admin
// would stand empty. The lock is held throughout, so the checks Reserve repeats at the end still
// pass. An empty code means one is drawn here.
JoinOutcome Directory::CreatePrivate(const PlayerInfo& info, LinkPtr link, const std::string& address,
                                     const ChipSet& chips, int32_t tableIndex, std::string code) {
    std::lock_guard lock(mutex_);
    JoinOutcome out;
    if (info.fb_id.empty()) {
        out.msg = refusal::kPrivateNeedsSocial;
        return out;
    }
    if (seatOf_.count(info.server_id)) {
        out.msg = refusal::kAlreadySeated;
        return out;
    }
    if (auto why = NewSeatRefusal(info, link, address)) {
        out.msg = why;
        return out;
    }
    if (privateRoomsByAddress_.Full(address, settings_.perAddress.privateRooms)) {
        out.msg = refusal::kTooManyRoomsHere;
        return out;
    }
    if (static_cast<int>(privateRooms_.size()) >= settings_.maxPrivateRooms) {
        out.msg = refusal::kTooManyRooms;
        return out;
    }
    if (Busy(-1)) {  // checked before the room opens: a refused admin leaves no empty room
        out.msg = refusal::kServerBusy;
        return out;
    }
    RoomConfig config;
    config.kind = RoomKind::Private;
    // The room is named by its code, the one the players type and the table shows; its admin
    // is known by server id (table_info's `admin_id`).
    if (!code.empty() && privateRooms_.count(code)) {
        out.msg = refusal::kTooManyRooms;  // reserved for this node, yet open here: never handed out twice
        return out;
    }
    config.code = code.empty() ? FreshCode() : std::move(code);
    config.table.name = config.code;
    config.table.maxBet = settings_.privateMaxBet;
    config.table.chips = chips;
    config.table.minBet = chips[0];
    // A chip set that makes no playable table is replaced as a whole together with its minimum
    // bet, so the two stay in step. The maximum bet stays.
    if (!IsPlayableTable(config.table)) {
        config.table.chips = settings_.privateChips;
        config.table.minBet = settings_.privateChips[0];
    }
    config.tableIndex = std::clamp<int32_t>(tableIndex, 0, 11);
    config.bots = false;
    config.adminServerId = info.server_id;
    // Copied because config is moved into MakeEntry before the code is needed as a key.
    std::string roomCode = config.code;
    auto entry = MakeEntry(std::move(config));
    // Kept with the room so that ForgetRoom releases the same address that is counted here, even
    // if the admin has long left.
    entry->address = address;
    privateRoomsByAddress_.Take(address, 0);
    privateRooms_[roomCode] = entry;
    return Reserve(entry, info, std::move(link), address, false, false);
}

JoinOutcome Directory::JoinPrivate(const std::string& code, const PlayerInfo& info, LinkPtr link,
                                   const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = privateRooms_.find(code);
    if (it == privateRooms_.end()) {
        JoinOutcome out;
        out.msg = refusal::kPrivateNotFound;
        return out;
    }
    // The last argument switches the balance check off: unlike a public table, a private room does
    // not ask for a balance of at least its maximum bet.
    return Reserve(it->second, info, std::move(link), address, false);
}

bool Directory::Leave(const std::string& serverId) {
    std::lock_guard lock(mutex_);
    auto it = seatOf_.find(serverId);
    if (it == seatOf_.end()) return false;
    // Copied first, since Unseat erases the map entry that holds it and the room is still needed
    // for the post.
    EntryPtr entry = it->second.entry;
    Unseat(it);
    entry->host->Post([serverId](Room& room, TimePoint now) { room.Leave(serverId, now); });
    return true;
}

RoomHostPtr Directory::RoomOf(const std::string& serverId) const {
    std::lock_guard lock(mutex_);
    auto it = seatOf_.find(serverId);
    return it == seatOf_.end() ? nullptr : it->second.entry->host;
}

// Makes this the player's current connection and returns the one it replaces, if that is still
// alive, so the caller can deal with it. Announcing the same link again returns null. Seats are
// left as they are.
LinkPtr Directory::Announce(const std::string& serverId, const std::string& fbId, const LinkPtr& link) {
    std::lock_guard lock(mutex_);
    auto& live = live_[serverId];
    LinkPtr previous = live.link.lock();
    live.link = link;
    live.fbId = fbId;
    return previous == link ? nullptr : previous;
}

void Directory::Forget(const std::string& serverId, const PlayerLink* link) {
    std::lock_guard lock(mutex_);
    auto it = live_.find(serverId);
    if (it == live_.end()) return;
    auto current = it->second.link.lock();
    // A replaced connection may report its end after the new one has been announced; its link no
    // longer matches, and the newer entry stays.
    if (!current || current.get() == link) live_.erase(it);
}

std::vector<LinkPtr> Directory::LinksOfSocialId(const std::string& fbId) const {
    std::vector<LinkPtr> links;
    // Players without a social id are stored with an empty one, so an empty search would match all
    // of them.
    if (fbId.empty()) return links;
    std::lock_guard lock(mutex_);
    for (const auto& [id, live] : live_) {
        if (live.fbId != fbId) continue;
        if (auto l = live.link.lock()) links.push_back(std::move(l));
    }
    return links;
}

size_t Directory::roomCount() const {
    std::lock_guard lock(mutex_);
    return byRoom_.size();
}

void Directory::HumanSeatFreed(const std::string& serverId, const void* room) {
    std::lock_guard lock(mutex_);
    auto it = seatOf_.find(serverId);
    // Leave has already unseated a player who left through it, and that player may sit in another
    // room by now, so a notice from any other room changes nothing.
    if (it == seatOf_.end() || it->second.entry->host->roomId() != room) return;
    Unseat(it);
}

// The callback is copied under the lock and called after it is released, so it may call back into
// the directory. A second report of the same room finds nothing and ends quietly.
void Directory::RoomClosed(const void* room) {
    std::function<void(const std::string&)> closed;
    std::string code;
    {
        std::lock_guard lock(mutex_);
        if (!ForgetRoom(room, code)) return;
        closed = privateClosed_;
    }
    if (closed && !code.empty()) closed(code);
}

bool Directory::ForgetRoom(const void* room, std::string& code) {
    auto it = byRoom_.find(room);
    if (it == byRoom_.end()) return false;
    // This copy keeps the entry, and with it the config reference below, alive after the maps have
    // dropped theirs.
    EntryPtr entry = it->second;
    const RoomConfig& config = entry->host->config();
    code = config.code;
    GameLog("room " + (config.code.empty() ? config.table.name : "code " + config.code) + " closed");
    if (config.kind == RoomKind::Private) {
        privateRooms_.erase(config.code);
        privateRoomsByAddress_.Release(entry->address);
    }
    // Players still booked here lose their seats, which frees them to join elsewhere and gives
    // back their address counts.
    for (auto s = seatOf_.begin(); s != seatOf_.end();) {
        s = s->second.entry == entry ? Unseat(s) : std::next(s);
    }
    byRoom_.erase(it);
    return true;
}

}  // namespace sicbo::server::game

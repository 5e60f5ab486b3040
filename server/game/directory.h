#pragma once
// Who sits where, and the rooms people can be sent to: the public lobby, the tournament
// tables (opened as they fill) and the private rooms by code. Also the live connection of
// each announced player, for invitations and for a reconnect taking over from a stale
// connection. Thread-safe (one mutex); rooms are only ever posted to, never run inline, so
// the lock is never held while a room works.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/zu_response.h"
#include "server/game/address_caps.h"
#include "server/game/loop_lag.h"
#include "server/game/metrics.h"
#include "server/game/node_registry.h"
#include "server/game/room_host.h"

namespace sicbo::server::game {

struct JoinOutcome {
    bool success = false;
    std::string msg;        // the refusal, as the player will read it
    std::string room_name;  // the lobby name, or the code of a new private room
    int32_t room_index = 0;
    RoomHostPtr room;
};

// Refusal texts (shown to the player unchanged).
namespace refusal {
inline constexpr const char* kNotAnnounced = "Player info missing, please reconnect and try again.";
inline constexpr const char* kUnknownRoom = "This room does not exist.";
inline constexpr const char* kRoomFull = "This room is full, please try another room.";
inline constexpr const char* kBalanceTooLow = "Your balance is below this table's limit.";
inline constexpr const char* kAlreadySeated = "You are already seated at another table.";
inline constexpr const char* kPrivateNotFound = "No private room has this code, please check it.";
inline constexpr const char* kPrivateNeedsSocial = "Sign in with Facebook to create a private room.";
inline constexpr const char* kTooManyRooms = "Too many rooms are open right now, please try again later.";
inline constexpr const char* kUnknownTournament = "This tournament does not exist.";
inline constexpr const char* kTooManySeatsHere = "Too many seats are taken from your network, please try again later.";
inline constexpr const char* kTooManyRoomsHere =
    "Too many private rooms are open from your network, please try again later.";
inline constexpr const char* kServerBusy = "The tables are very busy right now, please try again in a moment.";
inline constexpr const char* kOnAnotherNode =
    "This room is on another game server and cannot be joined from here yet, please pick another room.";
inline constexpr const char* kSeatUnavailable = "Your seat cannot be taken right now, please try again later.";
inline constexpr const char* kPrivateUnavailable = "Private rooms cannot be opened right now, please try again later.";
inline constexpr const char* kTournamentsUnavailable =
    "The tournaments cannot be reached right now, please try again later.";
}  // namespace refusal

class Directory final : public RoomObserver {
public:
    // lag: how far behind the rooms' event loops run (null: never behind); a new seat at a
    // room whose loop is behind is refused (kServerBusy), counted in metrics.
    Directory(const GameServerSettings& settings, RoomFactory factory, const LoopLag* lag = nullptr,
              Metrics* metrics = nullptr);
    ~Directory() override;

    // The lobby list with live seat counts.
    std::vector<ZuResponse::Room> LobbyRooms() const;

    // Each join either refuses (nothing changes) or reserves the seat and posts the seating
    // to the room, in that order under the lock, so a leave and a join of the same room
    // reach it in the order they were decided. link must be the player's announced
    // connection (a connection that a newer one has replaced is refused); address is the
    // key of the network address it came from (AddressKey), counted against the caps.
    JoinOutcome JoinPublic(const std::string& roomName, const PlayerInfo& info, LinkPtr link,
                           const std::string& address);
    JoinOutcome JoinTournament(const std::string& name, const PlayerInfo& info, LinkPtr link,
                               const std::string& address);
    // code: the room's code, reserved beforehand (several nodes: node_registry.h); empty: a
    // fresh one is drawn here.
    JoinOutcome CreatePrivate(const PlayerInfo& info, LinkPtr link, const std::string& address, const ChipSet& chips,
                              int32_t tableIndex, std::string code = {});
    // A six-digit code no private room here has now.
    std::string UnusedCode();
    // Runs with a private room's code once the room has closed (outside the lock), so a code
    // reserved for it can be given back.
    void OnPrivateRoomClosed(std::function<void(const std::string& code)> closed);
    // Runs with a player's id whenever their seat here is freed (under the directory's lock:
    // it must not call back into the directory).
    void OnSeatFreed(std::function<void(const std::string& serverId)> freed);
    // Every room here: the lobby's, the tournament tables and the private rooms.
    std::vector<ListedRoom> Listing() const;
    JoinOutcome JoinPrivate(const std::string& code, const PlayerInfo& info, LinkPtr link, const std::string& address);

    // The player gives the seat up; false when they held none.
    bool Leave(const std::string& serverId);
    RoomHostPtr RoomOf(const std::string& serverId) const;

    // A connection announces a player. Returns the player's previous connection when another
    // one holds the id (the caller closes it), else null.
    LinkPtr Announce(const std::string& serverId, const std::string& fbId, const LinkPtr& link);
    // The connection is gone; forgets it if it is still the player's current one.
    void Forget(const std::string& serverId, const PlayerLink* link);
    // Connections of players signed in with this social id.
    std::vector<LinkPtr> LinksOfSocialId(const std::string& fbId) const;

    size_t roomCount() const;

    // RoomObserver (called on a room's strand).
    void HumanSeatFreed(const std::string& serverId, const void* room) override;
    void RoomClosed(const void* room) override;

private:
    struct Entry {
        RoomHostPtr host;
        int people = 0;       // seats reserved for people
        std::string address;  // private rooms: where the creator's connection came from
    };
    using EntryPtr = std::shared_ptr<Entry>;
    struct Sitting {
        EntryPtr entry;
        std::string address;  // the seat counts against this address's cap
    };
    using SeatMap = std::map<std::string, Sitting>;

    // checkBusy false: the room was opened for this very seat, on a loop that was not behind.
    JoinOutcome Reserve(const EntryPtr& entry, const PlayerInfo& info, LinkPtr link, const std::string& address,
                        bool checkBalance, bool checkBusy = true);
    // Why a player may not take a new seat now (null: they may): not the announced
    // connection, or the address holds its cap of seats.
    const char* NewSeatRefusal(const PlayerInfo& info, const LinkPtr& link, const std::string& address) const;
    SeatMap::iterator Unseat(SeatMap::iterator it);
    // True (and counted) when a new seat there must wait: the room's loop is behind, or, for
    // a room still to be opened (loop -1), every loop is.
    bool Busy(int loop) const;
    EntryPtr MakeEntry(RoomConfig config);
    // Under the lock: the room is no longer listed; false when it was not. code: its private code.
    bool ForgetRoom(const void* room, std::string& code);
    std::string FreshCode();

    const GameServerSettings& settings_;
    RoomFactory factory_;
    const LoopLag* lag_;
    Metrics* metrics_;
    mutable std::mutex mutex_;
    std::vector<EntryPtr> lobby_;
    std::map<std::string, std::vector<EntryPtr>> tournaments_;
    std::map<std::string, EntryPtr> privateRooms_;  // by code
    std::map<const void*, EntryPtr> byRoom_;
    SeatMap seatOf_;  // server id -> room
    PerAddressCount seatsByAddress_;
    PerAddressCount privateRoomsByAddress_;
    struct Live {
        std::weak_ptr<PlayerLink> link;
        std::string fbId;
    };
    std::map<std::string, Live> live_;
    std::function<void(const std::string&)> privateClosed_;
    std::function<void(const std::string&)> seatFreed_;
};

}  // namespace sicbo::server::game

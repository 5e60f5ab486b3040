#include "server/game/requests.h"

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <set>

#include "common/game_ticket.h"

#include "net/server_message.h"
#include "net/zu_request.h"
#include "server/game/game_log.h"
#include "server/game/wire_fast.h"

namespace sicbo::server::game {

namespace {
int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace
namespace {

namespace Q = sicbo::ZuRequest;
namespace R = sicbo::ZuResponse;

constexpr size_t kMaxIdBytes = 64;
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxTimestampBytes = 64;

// Cuts a text to at most n bytes without splitting a UTF-8 sequence.
std::string Truncate(std::string s, size_t n) {
    if (s.size() <= n) return s;
    size_t cut = n;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.resize(cut);
    return s;
}

bool StringField(const json::Json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// A whole number that fits a signed 64-bit field; one beyond it (2^63 and up) is refused
// rather than read with its sign wrapped.
bool IntField(const json::Json& j, const char* key, int64_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
    out = it->get<int64_t>();
    return true;
}

std::string Excerpt(std::string_view text) {
    constexpr size_t kMax = 120;
    std::string s(text.substr(0, kMax));
    for (char& ch : s)
        if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    if (text.size() > kMax) s += "...";
    return s;
}

LinkPtr SelfAsLink(const LinkPtr& self) { return self; }

}  // namespace

bool Connection::ShouldLogIgnored() {
    ++ignored_;
    return ignored_ <= 10 || ignored_ % 1000 == 0;
}

GameService::GameService(const GameServerSettings& settings, Directory& directory, Metrics& metrics, AccountBook& book)
    : settings_(settings), directory_(directory), metrics_(metrics), book_(book) {}

void GameService::Ignore(Connection& c, std::string_view why, std::string_view text) {
    metrics_.messagesIgnored++;
    if (!c.ShouldLogIgnored()) return;
    std::string who = c.announced ? c.info.server_id : std::string("(not announced)");
    GameLog("ignored from " + who + ": " + std::string(why) + ": " + Excerpt(text));
}

void GameService::OnText(Connection& c, const LinkPtr& self, std::string_view text) {
    // Most of the traffic is chips going down, in the one form the client writes them.
    if (auto bet = ReadBetRequestFast(text)) {
        if (!c.announced) return Ignore(c, "request before set_player_info", text);
        return PlaceBet(c, self, bet->betName, bet->betValue, text);
    }
    auto parsed = json::Parse(net::StripTerminator(text));
    if (!parsed) return Ignore(c, "not JSON, or nested too deep", text);
    if (!parsed->is_object()) return Ignore(c, "not a JSON object", text);
    const json::Json& j = *parsed;
    std::string type;
    if (!StringField(j, "type", type) || type.empty()) return Ignore(c, "no type", text);

    if (type == "set_player_info") return SetPlayerInfo(c, self, j, text);
    if (type == "static_lobby_info") {
        R::LobbyInfo lobby;
        lobby.type = "static_lobby_info";
        lobby.rooms = ClusterLobby();
        c.Deliver(MakeText(json::ToJson(lobby)));
        return;
    }
    if (type == "join_static_room" || type == "join_tournment" || type == "create_private_room" ||
        type == "join_private_room") {
        if (!c.announced) {
            Ignore(c, "request before set_player_info", text);
            return RefuseJoin(c, type, refusal::kNotAnnounced);
        }
        return Join(c, self, type, j, text);
    }
    // The other requests have no reply that could carry a refusal: a bet or a clear is never
    // answered, and the table scene asks for the table again when none comes.
    if (!c.announced) return Ignore(c, "request before set_player_info", text);
    if (type == "leave_room" || type == "leave_room_terminate") {
        directory_.Leave(c.info.server_id);
        c.room.reset();
        return;
    }
    if (type == "invite_private_room") return Invite(c, j, text);
    if (type == "SICBO_BET" || type == "SICBO_CLEAR" || type == "SICBO_CLEAR_ALL" || type == "table_info" ||
        type == "Bot_Stats" || type == "kick_private_room") {
        return RoomRequest(c, self, type, j, text);
    }
    Ignore(c, "unknown type", text);
}

void GameService::SetPlayerInfo(Connection& c, const LinkPtr& self, const json::Json& j, std::string_view text) {
    Q::SetPlayerInfo request;
    from_json(j, request);
    if (request.server_id.empty()) return Ignore(c, "set_player_info without server_id", text);
    if (request.server_id.size() > kMaxIdBytes || request.fb_id.size() > kMaxIdBytes)
        return Ignore(c, "set_player_info with an overlong id", text);

    // A connection speaks for an account only with that account's ticket; once it has shown
    // one, its later reports for the same id need none. A refused announcement changes
    // nothing: no seat, no replaced connection, not even this connection's own identity.
    const bool proven = c.announced && request.server_id == c.info.server_id;
    if (!proven) {
        const auto verdict = ticket::Check(settings_.serviceKey, request.ticket, request.server_id, UnixSeconds());
        if (verdict != ticket::Verdict::Valid) {
            // The text is not quoted: a ticket is a credential for its lifetime.
            Ignore(c, "set_player_info for " + request.server_id + " without a valid ticket", "");
            R::SuccessMsgResponse reply;
            reply.type = "set_player_info";
            reply.success = false;
            reply.msg = ticket::RefusalText(verdict);
            return c.Deliver(MakeText(json::ToJson(reply)));
        }
    }

    if (c.announced && request.server_id != c.info.server_id) {
        // A connection may change whose it is only while it holds no seat.
        if (directory_.RoomOf(c.info.server_id)) return Ignore(c, "identity change while seated", "");
        directory_.Forget(c.info.server_id, self.get());
    }

    PlayerInfo info;
    info.server_id = request.server_id;
    info.fb_id = request.fb_id;
    info.name = Truncate(request.name, kMaxNameBytes);
    info.level = std::max<int64_t>(1, request.level);
    // The balance the client reports decides nothing here: a seat is funded from the account.
    info.balance = 0;
    info.avatar_id = request.avatar_id;
    c.info = info;
    c.announced = true;

    if (LinkPtr stale = directory_.Announce(info.server_id, info.fb_id, self)) stale->Replaced();

    // A player coming back on a new connection takes their seat back. The balance they
    // report does not reach the seat: the room keeps its own ledger while they sit.
    RoomHostPtr room = directory_.RoomOf(info.server_id);
    c.room = room;
    if (room) {
        room->Post([info, link = SelfAsLink(self)](Room& room, TimePoint now) {
            room.Reattach(info.server_id, link, now);
            room.RefreshInfo(info);
        });
    }

    c.Deliver(MakeText(net::EnvelopeMessage("valid_info")));
    R::TimeStamp ts;
    ts.type = "timestamp";
    ts.timestamp = Truncate(request.timestamp, kMaxTimestampBytes);
    c.Deliver(MakeText(json::ToJson(ts)));
}

void GameService::Join(Connection& c, const LinkPtr& self, const std::string& type, const json::Json& j,
                       std::string_view text) {
    JoinAsk ask;
    ask.type = type;
    if (type == "join_static_room" || type == "join_private_room") {
        if (!StringField(j, "room_name", ask.name)) {
            Ignore(c, type + " without room_name", text);
            return RefuseJoin(c, type, type == "join_static_room" ? refusal::kUnknownRoom : refusal::kPrivateNotFound);
        }
        // The client puts "room" in front of the code the player typed.
        if (type == "join_private_room" && ask.name.rfind("room", 0) == 0) ask.name.erase(0, 4);
    } else if (type == "join_tournment") {
        if (!StringField(j, "tournment_name", ask.name)) {
            Ignore(c, "join_tournment without tournment_name", text);
            return RefuseJoin(c, type, refusal::kUnknownTournament);
        }
    } else {
        Q::CreatePrivateRoom request;
        from_json(j, request);
        ask.chips = settings_.privateChips;
        if (request.chips.size() >= 4) {
            for (size_t i = 0; i < 4; ++i) ask.chips[i] = request.chips[i];
        }
        ask.roomIndex = request.room_index;
    }
    // A player who already sits somewhere keeps the seat's own balance (a join of that room
    // changes nothing, one of another room is refused): no lookup.
    if (directory_.RoomOf(c.info.server_id)) return FinishJoin(c, self, ask, c.info);
    // Otherwise the seat is funded from the account; the lookup runs on the book's thread and
    // the join goes on on this connection's thread once the answer is in.
    Connection* conn = &c;
    book_.SeatBalance(c.info.server_id, [this, conn, self, ask, id = c.info.server_id](SeatFunds funds) {
        conn->RunLater([this, conn, self, ask, id, funds] {
            // The connection may have stopped speaking for the player meanwhile.
            if (!conn->announced || conn->info.server_id != id)
                return RefuseJoin(*conn, ask.type, refusal::kNotAnnounced);
            if (!funds.balance) return RefuseJoin(*conn, ask.type, funds.refusal);
            PlayerInfo info = conn->info;
            info.balance = *funds.balance;
            if (registry_) return ClaimSeat(*conn, self, ask, info);
            FinishJoin(*conn, self, ask, info);
        });
    });
}

void GameService::ClaimSeat(Connection& c, const LinkPtr& self, const JoinAsk& ask, const PlayerInfo& info) {
    Connection* conn = &c;
    registry_->ClaimSeat(info.server_id, [this, conn, self, ask, info](NodeRegistry::CodeAnswer answer) {
        conn->RunLater([this, conn, self, ask, info, answer] {
            if (answer != NodeRegistry::CodeAnswer::Reserved) {
                return RefuseJoin(
                    *conn, ask.type,
                    answer == NodeRegistry::CodeAnswer::Taken ? refusal::kAlreadySeated : refusal::kSeatUnavailable);
            }
            if (!conn->announced || conn->info.server_id != info.server_id) {
                DropSeatClaim(info.server_id);
                return RefuseJoin(*conn, ask.type, refusal::kNotAnnounced);
            }
            FinishJoin(*conn, self, ask, info);
        });
    });
}

void GameService::DropSeatClaim(const std::string& serverId) {
    // The claim stays while the player sits here (another join of theirs may have seated them).
    if (registry_ && !directory_.RoomOf(serverId)) registry_->ReleaseSeat(serverId);
}

void GameService::FinishJoin(Connection& c, const LinkPtr& self, const JoinAsk& ask, const PlayerInfo& info) {
    JoinOutcome out;
    if (ask.type == "join_static_room") {
        out = directory_.JoinPublic(ask.name, info, self, c.address);
    } else if (ask.type == "join_tournment") {
        // One node at a time holds the tournament tables; a player already at one of them
        // here keeps it.
        if (registry_ && !registry_->HoldsTournaments() && !directory_.RoomOf(info.server_id)) {
            DropSeatClaim(info.server_id);
            return RefuseJoin(
                c, ask.type,
                registry_->TournamentsElsewhere() ? refusal::kOnAnotherNode : refusal::kTournamentsUnavailable);
        }
        out = directory_.JoinTournament(ask.name, info, self, c.address);
    } else if (ask.type == "join_private_room") {
        out = directory_.JoinPrivate(ask.name, info, self, c.address);
    } else if (registry_ && !directory_.RoomOf(info.server_id)) {
        return CreateReserved(c, self, ask, info, 3);
    } else {
        out = directory_.CreatePrivate(info, self, c.address, ask.chips, ask.roomIndex);
    }
    if (const char* elsewhere = ElsewhereRefusal(ask, out)) out.msg = elsewhere;
    if (out.success) {
        c.room = out.room;
    } else {
        DropSeatClaim(info.server_id);
    }
    ReplyJoin(c, ask.type, out);
}

void GameService::CreateReserved(Connection& c, const LinkPtr& self, const JoinAsk& ask, const PlayerInfo& info,
                                 int tries) {
    const std::string code = directory_.UnusedCode();
    Connection* conn = &c;
    NodeRegistry* registry = registry_;
    registry_->ReserveCode(code, [this, conn, self, ask, info, tries, code, registry](NodeRegistry::CodeAnswer answer) {
        conn->RunLater([this, conn, self, ask, info, tries, code, registry, answer] {
            if (answer == NodeRegistry::CodeAnswer::Taken && tries > 1)
                return CreateReserved(*conn, self, ask, info, tries - 1);
            if (answer != NodeRegistry::CodeAnswer::Reserved) {
                DropSeatClaim(info.server_id);
                return RefuseJoin(
                    *conn, ask.type,
                    answer == NodeRegistry::CodeAnswer::Taken ? refusal::kTooManyRooms : refusal::kPrivateUnavailable);
            }
            if (!conn->announced || conn->info.server_id != info.server_id) {
                registry->ReleaseCode(code);
                DropSeatClaim(info.server_id);
                return RefuseJoin(*conn, ask.type, refusal::kNotAnnounced);
            }
            JoinOutcome out = directory_.CreatePrivate(info, self, conn->address, ask.chips, ask.roomIndex, code);
            if (out.success) {
                conn->room = out.room;
            } else {
                registry->ReleaseCode(code);
                DropSeatClaim(info.server_id);
            }
            ReplyJoin(*conn, ask.type, out);
        });
    });
}

const char* GameService::ElsewhereRefusal(const JoinAsk& ask, const JoinOutcome& out) const {
    if (!registry_ || out.success) return nullptr;
    if (ask.type == "join_static_room" && out.msg == refusal::kUnknownRoom && registry_->NodeOfPublicRoom(ask.name))
        return refusal::kOnAnotherNode;
    if (ask.type == "join_private_room" && out.msg == refusal::kPrivateNotFound && registry_->NodeOfCode(ask.name))
        return refusal::kOnAnotherNode;
    return nullptr;
}

std::vector<R::Room> GameService::ClusterLobby() const {
    std::vector<R::Room> rooms = directory_.LobbyRooms();
    if (!registry_) return rooms;
    // Room names are the operator's to keep apart across the nodes; should two nodes list
    // the same name, the lobby shows this node's, or the first node's in name order.
    std::set<std::string> shown;
    for (const auto& r : rooms) shown.insert(r.name);
    auto others = registry_->Others();
    std::sort(others.begin(), others.end(), [](const NodeRooms& a, const NodeRooms& b) { return a.node < b.node; });
    for (const auto& node : others) {
        for (const auto& listed : node.rooms) {
            if (!listed.isPublic() || !shown.insert(listed.name).second) continue;
            R::Room r;
            r.name = listed.name;
            r.min_bet = listed.minBet;
            r.max_bet = listed.maxBet;
            r.max_players = kSeatCount;
            r.active_players = listed.players;
            rooms.push_back(std::move(r));
        }
    }
    return rooms;
}

void GameService::ReplyJoin(Connection& c, const std::string& type, const JoinOutcome& out) {
    R::SuccessMsgResponse reply;
    reply.type = type;
    reply.success = out.success;
    reply.msg = out.msg;
    reply.room_name = out.success ? out.room_name : std::string();
    reply.room_index = out.room_index;
    c.Deliver(MakeText(json::ToJson(reply)));
}

void GameService::RefuseJoin(Connection& c, const std::string& type, const char* msg) {
    R::SuccessMsgResponse reply;
    reply.type = type;
    reply.success = false;
    reply.msg = msg;
    c.Deliver(MakeText(json::ToJson(reply)));
}

void GameService::RoomRequest(Connection& c, const LinkPtr& self, const std::string& type, const json::Json& j,
                              std::string_view text) {
    RoomHostPtr room = c.room.lock();
    if (!room) return Ignore(c, "not seated", text);
    std::string id = c.info.server_id;
    const PlayerLink* link = self.get();
    if (type == "SICBO_BET") {
        std::string key;
        int64_t amount = 0;
        if (!StringField(j, "bet_name", key) || !IntField(j, "bet_value", amount))
            return Ignore(c, "SICBO_BET without bet_name or bet_value", text);
        PlaceBet(c, self, key, amount, text);
    } else if (type == "SICBO_CLEAR") {
        std::string key;
        if (!StringField(j, "bet_name", key)) return Ignore(c, "SICBO_CLEAR without bet_name", text);
        room->Post([id, link, key](Room& r, TimePoint) { r.Clear(id, link, key); });
    } else if (type == "SICBO_CLEAR_ALL") {
        room->Post([id, link](Room& r, TimePoint) { r.ClearAll(id, link); });
    } else if (type == "table_info") {
        room->Post([id, link](Room& r, TimePoint) { r.SendTableInfo(id, link); });
    } else if (type == "Bot_Stats") {
        room->Post([id, link](Room& r, TimePoint) { r.SendBotStats(id, link); });
    } else if (type == "kick_private_room") {
        std::string target;
        if (!StringField(j, "friend_token", target)) return Ignore(c, "kick_private_room without friend_token", text);
        room->Post([id, target](Room& r, TimePoint now) { r.Kick(id, target, now); });
    }
}

void GameService::PlaceBet(Connection& c, const LinkPtr& self, std::string_view key, int64_t amount,
                           std::string_view text) {
    RoomHostPtr room = c.room.lock();
    if (!room) return Ignore(c, "not seated", text);
    room->Post([id = c.info.server_id, link = self.get(), key = std::string(key), amount](Room& room, TimePoint) {
        room.Bet(id, link, key, amount);
    });
}

void GameService::Invite(Connection& c, const json::Json& j, std::string_view text) {
    std::string friendId;
    if (!StringField(j, "friend_id", friendId) || friendId.empty())
        return Ignore(c, "invite_private_room without friend_id", text);
    RoomHostPtr room = c.room.lock();
    const RoomConfig* config = room ? &room->config() : nullptr;
    if (!config || config->kind != RoomKind::Private || config->adminServerId != c.info.server_id)
        return Ignore(c, "invitation from someone who is not a private room's admin", text);
    R::RoomInviteResponse invite;
    invite.type = "invite_private_room";
    invite.friend_name = c.info.name;
    invite.room_name = config->code;
    Text message = MakeText(json::ToJson(invite));
    auto links = directory_.LinksOfSocialId(friendId);
    if (links.empty()) GameLog("invitation for " + Excerpt(friendId) + ": not connected");
    for (auto& l : links) l->Deliver(message);
}

void GameService::OnLeftRoom(Connection& c, const void* room) {
    if (auto held = c.room.lock(); !held || held->roomId() == room) c.room.reset();
}

void GameService::OnClosed(Connection& c, const LinkPtr& self) {
    // Also when a newer connection has replaced this one: a join it made before it heard of
    // that may have bound a seat to it, and that seat must wait out the grace period like
    // any other. Both calls touch only what belongs to this very connection.
    if (c.info.server_id.empty()) return;
    directory_.Forget(c.info.server_id, self.get());
    if (auto room = directory_.RoomOf(c.info.server_id)) {
        room->Post([id = c.info.server_id, link = self.get()](Room& r, TimePoint now) { r.LinkLost(id, link, now); });
    }
    c.room.reset();
}

}  // namespace sicbo::server::game

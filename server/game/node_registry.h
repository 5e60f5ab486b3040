#pragma once
// The game server as one node of several on one Redis: each node writes its rooms there
// under a key that expires unless the node writes it again (the heartbeat), reads the other
// live nodes' rooms for the lobby, reserves private-room codes so that no two nodes open the
// same one, claims each seated player's seat so that a player sits at one node at a time, and
// one node at a time holds the tournaments.
//
// Everything that talks to Redis runs on the registry's own thread: a room's or a
// connection's loop only reads the latest snapshot (under a mutex) or hands over a request
// whose answer comes back through a callback, so Redis down or slow never holds a loop up.
//
// What Redis holds (prefix "sicbo:"):
//   nodes             a set of node names (a name whose record has expired is taken out)
//   node:NAME         the node's rooms as JSON (NodeRecordText), expiring after ttl
//   code:CODE         the node holding a private room's code, expiring after ttl
//   seat:ID           the node where player ID sits, expiring after ttl
//   tournaments       the node holding the tournament tables, expiring after ttl
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/game/metrics.h"
#include "server/game/redis_client.h"

namespace sicbo::server::game {

// One room as a node lists it.
struct ListedRoom {
    std::string name;
    int64_t minBet = 0;
    int64_t maxBet = 0;
    int players = 0;   // seats taken (people and bots)
    std::string code;  // private rooms: the code players join with
    bool tournament = false;
    bool isPublic() const { return code.empty() && !tournament; }
};

struct NodeRooms {
    std::string node;
    std::vector<ListedRoom> rooms;
};

// A node's name: 1 to 32 letters, digits, '-' or '_'.
bool ValidNodeName(std::string_view name);

// The JSON of a node's record, and its reading back: another node's record is outside input,
// so a record over kMaxRecordBytes, not JSON or not an object with a "rooms" list is refused
// (nothing), and a room in it with a field missing or out of range is left out.
inline constexpr size_t kMaxRecordBytes = 2 << 20;
inline constexpr size_t kMaxListedRooms = 12000;
std::string NodeRecordText(const std::vector<ListedRoom>& rooms);
std::optional<std::vector<ListedRoom>> ReadNodeRecord(std::string_view text);

struct RegistrySettings {
    RedisAddress redis;
    std::string node;
    int heartbeatMs = 1000;  // how often the node writes its record and reads the others'
    int ttlMs = 3000;        // how long a record or claim lives without a heartbeat
    int timeoutMs = 500;     // one exchange with Redis
};

class NodeRegistry {
public:
    enum class CodeAnswer { Reserved, Taken, Unavailable };
    using CodeDone = std::function<void(CodeAnswer)>;

    // listing: this node's rooms now (called on the registry's thread, once a heartbeat).
    // metrics (may be null): Redis's state and the nodes seen, as of each heartbeat.
    NodeRegistry(RegistrySettings settings, std::function<std::vector<ListedRoom>()> listing,
                 Metrics* metrics = nullptr);
    ~NodeRegistry();  // stops the thread; the node's record and claims then expire
    NodeRegistry(const NodeRegistry&) = delete;
    NodeRegistry& operator=(const NodeRegistry&) = delete;

    // The other live nodes' rooms as of the latest heartbeat that reached Redis (empty once
    // Redis has been out of reach for longer than ttl).
    std::vector<NodeRooms> Others() const;
    // The node whose listing has a public room of that name / a private room with that code.
    std::optional<std::string> NodeOfPublicRoom(const std::string& name) const;
    std::optional<std::string> NodeOfCode(const std::string& code) const;

    // Reserves a private room's code for this node; `done` runs once, on the registry's
    // thread (Unavailable when Redis does not answer within about a second). Reserved also
    // when this node holds it already.
    void ReserveCode(const std::string& code, CodeDone done);
    // Gives a reserved code back (a room closed, or a reservation not used).
    void ReleaseCode(const std::string& code);
    // The same for a player's seat: a player sits at one node at a time.
    void ClaimSeat(const std::string& serverId, CodeDone done);
    void ReleaseSeat(const std::string& serverId);
    // This node holds the tournament tables now.
    bool HoldsTournaments() const;
    // Another live node holds them (so a join here is for a table there).
    bool TournamentsElsewhere() const;

    const std::string& node() const { return settings_.node; }

private:
    // A claim (done set) or a release (done empty) of one key, carried out in the order asked.
    struct Op {
        std::string key;
        CodeDone done;
        std::chrono::steady_clock::time_point deadline;
    };
    void Claim(std::string key, CodeDone done);
    void Release(std::string key);
    void Work();
    void Heartbeat();
    void Carry(std::deque<Op> batch);
    std::string Key(std::string_view what) const;

    RegistrySettings settings_;
    std::function<std::vector<ListedRoom>()> listing_;
    Metrics* metrics_;
    RedisClient redis_;  // the registry's thread only

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<Op> ops_;
    size_t claimsWaiting_ = 0;
    std::set<std::string> claims_;  // keys this node holds, renewed each heartbeat
    std::vector<NodeRooms> others_;
    std::chrono::steady_clock::time_point othersAt_{};
    bool holdsTournaments_ = false;
    bool tournamentsElsewhere_ = false;
    std::string lastError_;  // logged once until Redis answers again
    std::thread worker_;
};

}  // namespace sicbo::server::game

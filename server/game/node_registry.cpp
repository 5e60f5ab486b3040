/*
 * Shares this node's rooms with other nodes through Redis and holds exclusive claims there (room
 * codes, seats, the tournament tables) as keys that expire. Callers only queue an Op; one worker
 * thread takes the queue in batches, sends it in Carry and answers the callbacks, and in Heartbeat
 * renews the node's record and claims and reads the other nodes' rooms into a snapshot. Lookups
 * read that snapshot under mutex_, which is not held during an exchange, so they do not wait for
 * Redis. The destructor joins the worker before it uses the connection itself.
 */
#include "server/game/node_registry.h"

#include <algorithm>

#include "common/json_record.h"
#include "server/game/game_log.h"

namespace sicbo::server::game {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxNodes = 64;
constexpr size_t kMaxRoomNameBytes = 64;
constexpr int kMaxPlayers = 4;

// Takes a claim when it is free, or renews it when this node holds it: 1 when the node holds
// it now, 0 when another does.
constexpr const char* kClaim =
    "local v = redis.call('GET', KEYS[1]) "
    "if not v then redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1 end "
    "if v == ARGV[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) return 1 end return 0";
// Gives a claim back only while this node holds it.
constexpr const char* kGiveBack =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

// Refuses control characters. The cast matters: where char is signed, the bytes of a UTF-8 name
// above 0x7F would be negative and fail the test.
bool PlainText(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
}

bool ValidCode(std::string_view code) {
    return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool ReadAmount(const json::Json& j, const char* key, int64_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    // An unsigned value above INT64_MAX would not fit in the int64_t read below, so it is refused
    // first.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
    out = it->get<int64_t>();
    return out >= 0;
}

// Checks one room from another node's record; a wrong type or a value out of range rejects the
// whole room. The code and the tournament flag may be absent, but a room cannot have both a code
// and the flag set.
std::optional<ListedRoom> ReadRoom(const json::Json& j) {
    if (!j.is_object()) return std::nullopt;
    ListedRoom room;
    auto name = j.find("name");
    if (name == j.end() || !name->is_string()) return std::nullopt;
    room.name = name->get<std::string>();
    if (room.name.empty() || room.name.size() > kMaxRoomNameBytes || !PlainText(room.name)) return std::nullopt;
    int64_t players = 0;
    if (!ReadAmount(j, "min_bet", room.minBet) || !ReadAmount(j, "max_bet", room.maxBet) || room.minBet > room.maxBet ||
        !ReadAmount(j, "players", players) || players > kMaxPlayers)
        return std::nullopt;
    room.players = static_cast<int>(players);
    if (auto code = j.find("code"); code != j.end()) {
        if (!code->is_string()) return std::nullopt;
        room.code = code->get<std::string>();
        if (!room.code.empty() && !ValidCode(room.code)) return std::nullopt;
    }
    if (auto t = j.find("tournament"); t != j.end()) {
        if (!t->is_boolean()) return std::nullopt;
        room.tournament = t->get<bool>();
    }
    if (room.tournament && !room.code.empty()) return std::nullopt;
    return room;
}

bool IsNil(const RedisReply& r) { return r.type == RedisReply::Type::Nil; }

}  // namespace

// Node names become part of Redis keys, and names read back from the shared set must pass this
// same test before they are used.
bool ValidNodeName(std::string_view name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
               ch == '_';
    });
}

std::string NodeRecordText(const std::vector<ListedRoom>& rooms) {
    // Made an array explicitly so that a node without rooms writes an empty list, which
    // ReadNodeRecord accepts, and not null, which it refuses.
    json::Json list = json::Json::array();
    for (const auto& r : rooms) {
        list.push_back({{"name", r.name},
                        {"min_bet", r.minBet},
                        {"max_bet", r.maxBet},
                        {"players", r.players},
                        {"code", r.code},
                        {"tournament", r.tournament}});
    }
    return json::Json{{"rooms", std::move(list)}}.dump();
}

// An unusable record gives nullopt and its node is left out of the snapshot; a record with no
// valid rooms gives an empty list and the node still counts as live. One bad room costs only
// itself. The size is checked before parsing so that an oversized text is never parsed.
std::optional<std::vector<ListedRoom>> ReadNodeRecord(std::string_view text) {
    if (text.size() > kMaxRecordBytes) return std::nullopt;
    auto parsed = json::Parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto list = parsed->find("rooms");
    if (list == parsed->end() || !list->is_array()) return std::nullopt;
    std::vector<ListedRoom> rooms;
    for (const auto& entry : *list) {
        if (rooms.size() >= kMaxListedRooms) break;
        if (auto room = ReadRoom(entry)) rooms.push_back(std::move(*room));
    }
    return rooms;
}

NodeRegistry::NodeRegistry(RegistrySettings settings, std::function<std::vector<ListedRoom>()> listing,
                           Metrics* metrics)
    : settings_(std::move(settings)),
      listing_(std::move(listing)),
      metrics_(metrics),
      redis_(settings_.redis, settings_.timeoutMs) {
    if (metrics_) metrics_->clustered = true;
    // Started last, when the members the worker uses are set up. The listing function is called on
    // this thread, not on the thread that made the registry.
    worker_ = std::thread([this] { Work(); });
}

NodeRegistry::~NodeRegistry() {
    {
        // Set under the mutex so that the worker cannot miss it between testing its wait condition
        // and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // Claims the worker never took still get their answer, here on the destroying thread. Releases
    // left in the queue need nothing more: a key held by this node stays in claims_ until Carry
    // handles its release, so it is given back below.
    for (auto& op : ops_)
        if (op.done) op.done(CodeAnswer::Unavailable);
    // A node that stops on purpose takes its rooms and claims away at once (one try; they
    // expire anyway).
    if (!redis_.connected()) return;
    std::vector<RedisClient::Command> bye{{"DEL", Key("node:" + settings_.node)},
                                          {"SREM", Key("nodes"), settings_.node},
                                          {"EVAL", kGiveBack, "1", Key("tournaments"), settings_.node}};
    for (const auto& key : claims_) bye.push_back({"EVAL", kGiveBack, "1", key, settings_.node});
    redis_.Run(bye);
}

std::string NodeRegistry::Key(std::string_view what) const { return "sicbo:" + std::string(what); }

std::vector<NodeRooms> NodeRegistry::Others() const {
    std::lock_guard lock(mutex_);
    return others_;
}

// Answers from the latest snapshot, which holds only other nodes, so a room on this node is not
// found here.
std::optional<std::string> NodeRegistry::NodeOfPublicRoom(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& n : others_) {
        for (const auto& r : n.rooms)
            if (r.isPublic() && r.name == name) return n.node;
    }
    return std::nullopt;
}

std::optional<std::string> NodeRegistry::NodeOfCode(const std::string& code) const {
    std::lock_guard lock(mutex_);
    for (const auto& n : others_) {
        for (const auto& r : n.rooms)
            if (!r.code.empty() && r.code == code) return n.node;
    }
    return std::nullopt;
}

bool NodeRegistry::HoldsTournaments() const {
    std::lock_guard lock(mutex_);
    return holdsTournaments_;
}

// Not simply the opposite of HoldsTournaments: both are false once Redis has been out of reach for
// longer than the record's lifetime, when nobody's hold is known.
bool NodeRegistry::TournamentsElsewhere() const {
    std::lock_guard lock(mutex_);
    return tournamentsElsewhere_;
}

// A claim belongs to the node, not to the caller: asking again for a key this node already holds
// is answered Reserved too.
void NodeRegistry::ReserveCode(const std::string& code, CodeDone done) { Claim(Key("code:" + code), std::move(done)); }
void NodeRegistry::ReleaseCode(const std::string& code) { Release(Key("code:" + code)); }
void NodeRegistry::ClaimSeat(const std::string& serverId, CodeDone done) {
    Claim(Key("seat:" + serverId), std::move(done));
}
void NodeRegistry::ReleaseSeat(const std::string& serverId) { Release(Key("seat:" + serverId)); }

// The callback normally runs later on the worker thread. When the queue is full or the registry is
// stopping it runs at once on the caller's thread, after the mutex is let go.
void NodeRegistry::Claim(std::string key, CodeDone done) {
    {
        std::lock_guard lock(mutex_);
        // A bounded queue: with Redis out of reach the requests would otherwise pile up.
        if (!stopping_ && claimsWaiting_ < 1000) {
            // The deadline counts from the request, so time spent in the queue is included: with a
            // timeout of 500 ms a claim must be confirmed within 1000 ms.
            ops_.push_back(
                Op{std::move(key), std::move(done), Clock::now() + std::chrono::milliseconds(2 * settings_.timeoutMs)});
            ++claimsWaiting_;
            wake_.notify_all();
            return;
        }
    }
    done(CodeAnswer::Unavailable);
}

void NodeRegistry::Release(std::string key) {
    std::lock_guard lock(mutex_);
    // An Op without a callback is what marks a release. Releases are not counted against the limit
    // on waiting claims.
    ops_.push_back(Op{std::move(key), {}, {}});
    wake_.notify_all();
}

void NodeRegistry::Work() {
    // Due at once, so the first heartbeat goes out without waiting a full interval.
    auto next = Clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // New requests end the wait early but leave next alone, so a steady flow of claims cannot
        // put the heartbeat off.
        wake_.wait_until(lock, next, [&] { return stopping_ || !ops_.empty(); });
        if (stopping_) break;
        std::deque<Op> batch;
        batch.swap(ops_);
        claimsWaiting_ = 0;
        // Carry and Heartbeat lock the mutex themselves, and requests made during an exchange can
        // still be queued for the next batch.
        lock.unlock();
        if (!batch.empty()) Carry(std::move(batch));
        if (Clock::now() >= next) {
            Heartbeat();
            // Counted from the end of the heartbeat: an interval of 5000 ms and an exchange of 300
            // ms put the starts about 5300 ms apart.
            next = Clock::now() + std::chrono::milliseconds(settings_.heartbeatMs);
        }
        lock.lock();
    }
}

// Sends one command per Op, so the reply at index i answers batch[i]; keep the two lists in step.
void NodeRegistry::Carry(std::deque<Op> batch) {
    // One exchange, in the order the claims and releases were asked: a seat given up and
    // taken again at once is held at the end.
    const std::string ttl = std::to_string(settings_.ttlMs);
    std::vector<RedisClient::Command> commands;
    for (const auto& op : batch) {
        commands.push_back(op.done ? RedisClient::Command{"EVAL", kClaim, "1", op.key, settings_.node, ttl}
                                   : RedisClient::Command{"EVAL", kGiveBack, "1", op.key, settings_.node});
    }
    auto replies = redis_.Run(commands);  // a release that does not reach Redis expires
    const auto now = Clock::now();
    std::vector<std::pair<CodeDone, CodeAnswer>> answers;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < batch.size(); ++i) {
            Op& op = batch[i];
            if (!op.done) {
                // Forgotten even when the exchange failed: Heartbeat then stops renewing the key,
                // and it runs out by itself. Going through the batch in order also leaves a key
                // released and then claimed again in claims_.
                claims_.erase(op.key);
                continue;
            }
            // Only an integer 1 means held. Another integer means another node has the key
            // (Taken), while a failed exchange or any other reply type says nothing about the
            // owner and stays Unavailable.
            const bool held = replies && (*replies)[i].type == RedisReply::Type::Integer && (*replies)[i].integer == 1;
            CodeAnswer answer = CodeAnswer::Unavailable;
            if (held && now <= op.deadline) {
                answer = CodeAnswer::Reserved;
                claims_.insert(op.key);
            } else if (held) {
                ops_.push_back(Op{op.key, {}, {}});  // claimed too late for the request: given back
            } else if (replies && (*replies)[i].type == RedisReply::Type::Integer) {
                answer = CodeAnswer::Taken;
            }
            answers.emplace_back(std::move(op.done), answer);
        }
    }
    if (!replies) GameLog("node " + settings_.node + ": no claim made: " + redis_.error());
    // Called after the mutex is released, so a callback may itself claim, release or look up a
    // room.
    for (auto& [done, answer] : answers) done(answer);
}

void NodeRegistry::Heartbeat() {
    const std::string ttl = std::to_string(settings_.ttlMs);
    const std::string& me = settings_.node;
    // Copied so that the mutex is free during the exchange. Only the worker changes claims_ while
    // it runs, so the copy stays accurate throughout.
    std::vector<std::string> claims;
    {
        std::lock_guard lock(mutex_);
        claims.assign(claims_.begin(), claims_.end());
    }
    // The order counts: the replies are read by position below (2 for the tournament claim, 3 for
    // the set of nodes), and the claims follow from firstClaim on. The record is written before
    // the name joins the set, so a node that finds the name can find the record.
    std::vector<RedisClient::Command> commands{
        {"SET", Key("node:" + me), NodeRecordText(listing_()), "PX", ttl},
        {"SADD", Key("nodes"), me},
        {"EVAL", kClaim, "1", Key("tournaments"), me, ttl},
        {"SMEMBERS", Key("nodes")},
    };
    const size_t firstClaim = commands.size();
    for (const auto& key : claims) commands.push_back({"EVAL", kClaim, "1", key, me, ttl});
    auto replies = redis_.Run(commands);
    if (!replies) {
        if (metrics_) {
            metrics_->redisUp = 0;
            metrics_->redisFailures++;
        }
        std::lock_guard lock(mutex_);
        // Logged only when the error text changes, so a long outage does not repeat the same line
        // at each heartbeat.
        if (redis_.error() != lastError_) GameLog("node " + me + ": Redis: " + redis_.error());
        lastError_ = redis_.error();
        // Past the lifetime of this node's record, the other nodes no longer see it either.
        if (Clock::now() - othersAt_ > std::chrono::milliseconds(settings_.ttlMs)) {
            // Until then the last snapshot stays in use, so a short outage does not empty the room
            // list.
            others_.clear();
            holdsTournaments_ = false;
            tournamentsElsewhere_ = false;
            if (metrics_) {
                metrics_->nodesLive = 0;
                metrics_->holdsTournaments = 0;
            }
        }
        return;
    }
    const bool holds = (*replies)[2].type == RedisReply::Type::Integer && (*replies)[2].integer == 1;
    std::vector<std::string> names;
    if ((*replies)[3].type == RedisReply::Type::Array) {
        for (const auto& e : (*replies)[3].elements) {
            if (names.size() >= kMaxNodes) break;
            // This node's own name is skipped because the snapshot is for other nodes; it is added
            // back in the nodesLive count.
            if (e.type == RedisReply::Type::String && ValidNodeName(e.text) && e.text != me) names.push_back(e.text);
        }
    }
    // A claim lost meanwhile (Redis restarted empty, or this node out of reach past the
    // lifetime) is taken again when free (kClaim); one another node took is logged.
    for (size_t i = 0; i < claims.size(); ++i) {
        const auto& r = (*replies)[firstClaim + i];
        if (!(r.type == RedisReply::Type::Integer && r.integer == 1))
            GameLog("node " + me + ": " + claims[i] + " is another node's now");
    }
    std::vector<NodeRooms> others;
    if (!names.empty()) {
        RedisClient::Command mget{"MGET"};
        for (const auto& n : names) mget.push_back(Key("node:" + n));
        auto records = redis_.Run({mget});
        if (!records || (*records)[0].type != RedisReply::Type::Array || (*records)[0].elements.size() != names.size())
            return;  // the previous snapshot stays until the next heartbeat
        // A node dropped from the set returns with its next heartbeat, since each one adds the
        // name again.
        RedisClient::Command gone{"SREM", Key("nodes")};
        for (size_t i = 0; i < names.size(); ++i) {
            const auto& value = (*records)[0].elements[i];
            if (IsNil(value)) {
                gone.push_back(names[i]);  // stopped heartbeating: its record expired
                continue;
            }
            auto rooms = value.type == RedisReply::Type::String ? ReadNodeRecord(value.text) : std::nullopt;
            if (!rooms) {
                GameLog("node " + me + ": the record of node " + names[i] + " is unreadable; left out");
                continue;
            }
            others.push_back(NodeRooms{names[i], std::move(*rooms)});
        }
        // The command starts with two words, the verb and the key, so more than two means at least
        // one name to remove.
        if (gone.size() > 2) redis_.Run({gone});
    }
    // The new view is put in place under one lock, so a lookup sees either the old room list or
    // the new one, never a part of each.
    std::lock_guard lock(mutex_);
    if (!lastError_.empty()) GameLog("node " + me + ": Redis answers again");
    lastError_.clear();
    others_ = std::move(others);
    othersAt_ = Clock::now();
    holdsTournaments_ = holds;
    tournamentsElsewhere_ = !holds;
    if (metrics_) {
        metrics_->redisUp = 1;
        metrics_->nodesLive = static_cast<int64_t>(others_.size()) + 1;
        metrics_->holdsTournaments = holds ? 1 : 0;
    }
}

}  // namespace sicbo::server::game

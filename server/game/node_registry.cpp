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

// Renews a claim only while this node holds it: KEYS[1] the claim, ARGV[1] the node, ARGV[2]
// the lifetime in milliseconds. 1 when renewed, 0 when the claim is gone or another's.
constexpr const char* kRenew =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('PEXPIRE', KEYS[1], ARGV[2]) end return 0";
// Gives a claim back only while this node holds it.
constexpr const char* kGiveBack =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

bool PlainText(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
}

bool ValidCode(std::string_view code) {
    return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool ReadAmount(const json::Json& j, const char* key, int64_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
    out = it->get<int64_t>();
    return out >= 0;
}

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

bool ValidNodeName(std::string_view name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
               ch == '_';
    });
}

std::string NodeRecordText(const std::vector<ListedRoom>& rooms) {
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
    worker_ = std::thread([this] { Work(); });
}

NodeRegistry::~NodeRegistry() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    for (auto& r : reservations_) r.done(CodeAnswer::Unavailable);
    // A node that stops on purpose takes its rooms and claims away at once (one try; they
    // expire anyway).
    if (!redis_.connected()) return;
    std::vector<RedisClient::Command> bye{{"DEL", Key("node:" + settings_.node)},
                                          {"SREM", Key("nodes"), settings_.node},
                                          {"EVAL", kGiveBack, "1", Key("tournaments"), settings_.node}};
    for (const auto& code : codes_) bye.push_back({"EVAL", kGiveBack, "1", Key("code:" + code), settings_.node});
    redis_.Run(bye);
}

std::string NodeRegistry::Key(std::string_view what) const { return "sicbo:" + std::string(what); }

std::vector<NodeRooms> NodeRegistry::Others() const {
    std::lock_guard lock(mutex_);
    return others_;
}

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

bool NodeRegistry::TournamentsElsewhere() const {
    std::lock_guard lock(mutex_);
    return tournamentsElsewhere_;
}

void NodeRegistry::ReserveCode(const std::string& code, CodeDone done) {
    {
        std::lock_guard lock(mutex_);
        // A bounded queue: with Redis out of reach the requests would otherwise pile up.
        if (!stopping_ && reservations_.size() < 1000) {
            reservations_.push_back(
                Reservation{code, std::move(done), Clock::now() + std::chrono::milliseconds(2 * settings_.timeoutMs)});
            wake_.notify_all();
            return;
        }
    }
    done(CodeAnswer::Unavailable);
}

void NodeRegistry::ReleaseCode(const std::string& code) {
    std::lock_guard lock(mutex_);
    codes_.erase(code);
    releases_.push_back(code);
    wake_.notify_all();
}

void NodeRegistry::Work() {
    auto next = Clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_until(lock, next, [&] { return stopping_ || !reservations_.empty() || !releases_.empty(); });
        if (stopping_) break;
        std::deque<Reservation> batch;
        batch.swap(reservations_);
        std::vector<std::string> releases;
        releases.swap(releases_);
        lock.unlock();
        if (!releases.empty()) {
            std::vector<RedisClient::Command> give;
            for (const auto& code : releases)
                give.push_back({"EVAL", kGiveBack, "1", Key("code:" + code), settings_.node});
            redis_.Run(give);  // a code not given back expires
        }
        if (!batch.empty()) Reserve(std::move(batch));
        if (Clock::now() >= next) {
            Heartbeat();
            next = Clock::now() + std::chrono::milliseconds(settings_.heartbeatMs);
        }
        lock.lock();
    }
}

void NodeRegistry::Reserve(std::deque<Reservation> batch) {
    const std::string ttl = std::to_string(settings_.ttlMs);
    std::vector<RedisClient::Command> commands;
    for (const auto& r : batch) commands.push_back({"SET", Key("code:" + r.code), settings_.node, "NX", "PX", ttl});
    auto replies = redis_.Run(commands);
    const auto now = Clock::now();
    std::vector<std::pair<CodeDone, CodeAnswer>> answers;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < batch.size(); ++i) {
            CodeAnswer answer = CodeAnswer::Unavailable;
            if (replies && now <= batch[i].deadline) {
                const RedisReply& reply = (*replies)[i];
                if (reply.IsOk()) {
                    answer = CodeAnswer::Reserved;
                    codes_.insert(batch[i].code);
                } else if (IsNil(reply)) {
                    answer = CodeAnswer::Taken;
                }
            } else if (replies && (*replies)[i].IsOk()) {
                releases_.push_back(batch[i].code);  // reserved too late for the request: given back
            }
            answers.emplace_back(std::move(batch[i].done), answer);
        }
    }
    if (!replies) GameLog("node " + settings_.node + ": no private-room code reserved: " + redis_.error());
    for (auto& [done, answer] : answers) done(answer);
}

void NodeRegistry::Heartbeat() {
    const std::string ttl = std::to_string(settings_.ttlMs);
    const std::string& me = settings_.node;
    std::vector<std::string> codes;
    {
        std::lock_guard lock(mutex_);
        codes.assign(codes_.begin(), codes_.end());
    }
    std::vector<RedisClient::Command> commands{
        {"SET", Key("node:" + me), NodeRecordText(listing_()), "PX", ttl},
        {"SADD", Key("nodes"), me},
        // Taken when free; renewed only while it is this node's.
        {"SET", Key("tournaments"), me, "NX", "PX", ttl},
        {"EVAL", kRenew, "1", Key("tournaments"), me, ttl},
        {"SMEMBERS", Key("nodes")},
    };
    const size_t firstCode = commands.size();
    for (const auto& code : codes) commands.push_back({"EVAL", kRenew, "1", Key("code:" + code), me, ttl});
    auto replies = redis_.Run(commands);
    if (!replies) {
        if (metrics_) {
            metrics_->redisUp = 0;
            metrics_->redisFailures++;
        }
        std::lock_guard lock(mutex_);
        if (redis_.error() != lastError_) GameLog("node " + me + ": Redis: " + redis_.error());
        lastError_ = redis_.error();
        // Past the lifetime of this node's record, the other nodes no longer see it either.
        if (Clock::now() - othersAt_ > std::chrono::milliseconds(settings_.ttlMs)) {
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
    const bool holds = (*replies)[3].type == RedisReply::Type::Integer && (*replies)[3].integer == 1;
    std::vector<std::string> names;
    if ((*replies)[4].type == RedisReply::Type::Array) {
        for (const auto& e : (*replies)[4].elements) {
            if (names.size() >= kMaxNodes) break;
            if (e.type == RedisReply::Type::String && ValidNodeName(e.text) && e.text != me) names.push_back(e.text);
        }
    }
    // A code whose claim was lost (Redis restarted empty, or this node was out of reach past
    // the lifetime) is claimed again when it is free.
    std::vector<RedisClient::Command> reclaim;
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto& r = (*replies)[firstCode + i];
        if (!(r.type == RedisReply::Type::Integer && r.integer == 1))
            reclaim.push_back({"SET", Key("code:" + codes[i]), me, "NX", "PX", ttl});
    }
    if (!reclaim.empty()) {
        if (auto again = redis_.Run(reclaim)) {
            for (size_t i = 0; i < again->size(); ++i) {
                if (!(*again)[i].IsOk())
                    GameLog("node " + me + ": private room code " + reclaim[i][1] + " is another node's now");
            }
        }
    }
    std::vector<NodeRooms> others;
    if (!names.empty()) {
        RedisClient::Command mget{"MGET"};
        for (const auto& n : names) mget.push_back(Key("node:" + n));
        auto records = redis_.Run({mget});
        if (!records || (*records)[0].type != RedisReply::Type::Array || (*records)[0].elements.size() != names.size())
            return;  // the previous snapshot stays until the next heartbeat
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
        if (gone.size() > 2) redis_.Run({gone});
    }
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

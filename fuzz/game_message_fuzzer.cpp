// The game server's message path: the text of each WebSocket message goes through the request
// handling to the directory and the rooms behind it, on a manual clock. Every message the
// server sends back must be a JSON object.
//
// Input: lines separated by '\n'. The first byte b of a line picks the connection (b % 3) and
// first moves the clock on by (b / 3) % 8 seconds; the rest of the line is the message.
// Seeds write '0', '1', '2' (no wait) and '3', '9', ... (1, 3 ... seconds, connection 0).
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "server/game/directory.h"
#include "server/game/game_log.h"
#include "server/game/game_settings.h"
#include "server/game/metrics.h"
#include "server/game/requests.h"
#include "server/game/room_host.h"

using namespace sicbo;
using namespace sicbo::server::game;
using namespace std::chrono_literals;

namespace {

// The work the servers' threads would run later: room operations and connection callbacks.
struct Pending {
    std::deque<std::function<void()>> work;
    void RunAll() {
        for (int guard = 0; !work.empty() && guard < 100000; ++guard) {
            auto next = std::move(work.front());
            work.pop_front();
            next();
        }
    }
};

class ManualRoomHost final : public RoomHost {
public:
    ManualRoomHost(RoomConfig config, RoomDeps deps, Pending& pending, const TimePoint& now)
        : room_(std::move(config), std::move(deps)), pending_(pending), now_(now) {}
    void Post(Operation op) override {
        pending_.work.push_back([this, op = std::move(op)] {
            room_.Advance(now_);
            op(room_, now_);
            occupied_.store(room_.occupied());
        });
    }
    const RoomConfig& config() const override { return room_.config(); }
    const void* roomId() const override { return &room_; }
    void Tick() {
        room_.Advance(now_);
        occupied_.store(room_.occupied());
    }

private:
    Room room_;
    Pending& pending_;
    const TimePoint& now_;
};

struct World;

class FuzzConnection final : public Connection {
public:
    FuzzConnection(World& world) : world_(world) {}
    void Deliver(Text text) override;
    void LeftRoom(const void* room) override;
    void Replaced() override;
    void RunLater(std::function<void()> work) override;

private:
    World& world_;
};

struct World {
    World()
        : directory(settings, [this](RoomConfig config, RoomObserver* observer) { return MakeRoom(config, observer); }),
          service(settings, directory, metrics, book) {
        for (auto& c : connections) c = std::make_shared<FuzzConnection>(*this);
    }
    RoomHostPtr MakeRoom(RoomConfig config, RoomObserver* observer) {
        RoomDeps deps;
        deps.settings = &settings;
        deps.observer = observer;
        deps.metrics = &metrics;
        deps.dice = [this] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return Roll{static_cast<int>(seed >> 61) % 6 + 1, static_cast<int>(seed >> 58) % 6 + 1,
                        static_cast<int>(seed >> 55) % 6 + 1};
        };
        deps.botSeed = 7;
        deps.book = &book;
        deps.roundKeyPrefix = "fuzz-";
        auto host = std::make_shared<ManualRoomHost>(std::move(config), std::move(deps), pending, now);
        rooms.push_back(host);
        return host;
    }
    // The clock moves on in 100 ms steps, each room taking the steps that fell due.
    void Run(std::chrono::milliseconds d) {
        for (auto end = now + d; now < end;) {
            now += 100ms;
            for (auto& weak : rooms)
                if (auto r = weak.lock()) r->Tick();
            pending.RunAll();
        }
    }

    // The seeds' announcements carry tickets signed with this key (fuzz/make_seeds.py).
    GameServerSettings settings = [] {
        GameServerSettings s = DefaultGameServerSettings();
        s.serviceKey = "service-key-of-the-fuzz-seeds";
        return s;
    }();
    Metrics metrics;
    // Every player opens at 10000 chips; the settled rounds land here too.
    MemoryAccountBook book{10000};
    Pending pending;
    TimePoint now = TimePoint{} + 1h;
    uint64_t seed = 1;
    std::vector<std::weak_ptr<ManualRoomHost>> rooms;
    Directory directory;
    GameService service;
    std::shared_ptr<FuzzConnection> connections[3];
};

void FuzzConnection::Deliver(Text text) {
    auto j = json::Parse(*text);
    if (!j || !j->is_object()) std::abort();  // the server only ever sends JSON objects
}
void FuzzConnection::LeftRoom(const void* room) {
    world_.pending.work.push_back([this, room] { world_.service.OnLeftRoom(*this, room); });
}
void FuzzConnection::RunLater(std::function<void()> work) { world_.pending.work.push_back(std::move(work)); }
void FuzzConnection::Replaced() {
    world_.pending.work.push_back([this] {
        announced = false;
        room.reset();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetGameLogQuiet(true);
        sicbo::fuzz::QuietLog();
        return true;
    }();
    (void)ready;
    World world;
    for (std::string_view line : sicbo::fuzz::Split(sicbo::fuzz::AsText(data, size), '\n')) {
        if (line.empty()) continue;
        auto b = static_cast<unsigned char>(line.front());
        line.remove_prefix(1);
        world.Run(std::chrono::seconds((b / 3) % 8));
        auto& c = world.connections[b % 3];
        LinkPtr self = c;
        try {
            world.service.OnText(*c, self, line);
        } catch (const std::exception& e) {
            // The session catches what escapes and logs it; note it all the same.
            world.service.Ignore(*c, std::string("failed: ") + e.what(), line);
        }
        world.pending.RunAll();
    }
    // Everyone goes away; the seats wait out their grace and the rooms close.
    for (auto& c : world.connections) {
        LinkPtr self = c;
        world.service.OnClosed(*c, self);
    }
    world.pending.RunAll();
    world.Run(std::chrono::seconds(static_cast<int>(world.settings.graceSeconds) + 40));
    return 0;
}

// Load generator for the game server: N players over real WebSocket connections register,
// sit four to a room, then bet in a closed loop (a player's next chip goes down once the
// other three seats have seen its previous one). Reports the latency from a bet's send to
// its relay at each other seat, the bet and relay messages per second, and the server's
// memory per connection (from /proc/<pid>/status when --pid is given).
//
//   game_load --port P [--players 2000] [--rooms 500] [--seconds 10] [--warmup 2]
//             [--threads 4] [--inflight 1] [--pid SERVER_PID] [--room-prefix "Bench "]
// Prints one JSON line. Every phase has a time limit; the run always ends by itself.
#include <cstdlib>
#include <ctime>
#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/game_ticket.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kRing = 64;  // bets in flight per player are far fewer than this

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

long RssKiB(int pid) {
    if (pid <= 0) return -1;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

struct Options {
    uint16_t port = 0;
    int players = 2000;
    int rooms = 500;
    double seconds = 10;
    double warmup = 2;
    int threads = 4;
    int inflight = 1;
    int pid = 0;
    std::string roomPrefix = "Bench ";
};

struct Shared;

struct Player : std::enable_shared_from_this<Player> {
    Player(asio::io_context& io, Shared& s, int i) : ws(asio::make_strand(io)), shared(s), index(i) {}

    websocket::stream<beast::tcp_stream> ws;
    Shared& shared;
    int index;
    int room = 0;
    std::array<int, 4> mates{-1, -1, -1, -1};  // player indexes of the room, this one included
    beast::flat_buffer buffer;
    std::deque<std::shared_ptr<const std::string>> out;
    bool writing = false;
    bool joined = false;
    // Send times and completions of this player's bets, by bet number modulo kRing.
    std::array<std::atomic<int64_t>, kRing> sentAt{};
    std::array<std::atomic<int>, kRing> seenBy{};
    uint64_t betsSent = 0;
    std::array<uint64_t, 4> relaysFrom{};  // per mate slot, relays received (strand only)
    std::vector<int64_t> latencies;        // ns, measured phase only (strand only)
    uint64_t received = 0;

    void Start(const tcp::endpoint& endpoint);
    void Send(std::string text);
    void WriteNext();
    void Read();
    void OnMessage(std::string_view text);
    void SendBet();
};

struct Shared {
    Options options;
    tcp::endpoint endpoint;
    std::vector<std::shared_ptr<Player>> players;
    std::atomic<int> opened{0}, joinedCount{0}, failed{0};
    std::atomic<bool> betting{false}, measuring{false}, stopped{false};
    std::atomic<uint64_t> betsSent{0}, relaysReceived{0};
};

// The game ticket of a load player, signed with the key the bench script handed to both the
// server and this program (SICBO_SERVICE_KEY), as the web API would sign it.
std::string TicketFor(const std::string& id) {
    const char* key = std::getenv("SICBO_SERVICE_KEY");
    return key ? sicbo::ticket::Issue(key, id, std::time(nullptr) + 3600) : std::string();
}

void Player::Start(const tcp::endpoint& endpoint) {
    beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(30));
    beast::get_lowest_layer(ws).async_connect(endpoint, [self = shared_from_this()](beast::error_code ec) {
        if (ec) {
            self->shared.failed++;
            return;
        }
        beast::get_lowest_layer(self->ws).socket().set_option(tcp::no_delay(true));
        beast::get_lowest_layer(self->ws).expires_never();
        self->ws.async_handshake("127.0.0.1", "/", [self](beast::error_code ec2) {
            if (ec2) {
                self->shared.failed++;
                return;
            }
            self->shared.opened++;
            self->Read();
            std::string id = "p" + std::to_string(self->index);
            self->Send(R"({"type":"set_player_info","server_id":")" + id + R"(","fb_id":"","name":"Load )" + id +
                       R"(","balance":1000000000000,"level":10,"avatar_id":-1,"timestamp":"2024-05-01 10:00:00",)" +
                       R"("ticket":")" + TicketFor(id) + R"("}<EOF>)");
        });
    });
}

void Player::Send(std::string text) {
    out.push_back(std::make_shared<const std::string>(std::move(text)));
    if (!writing) WriteNext();
}

void Player::WriteNext() {
    if (out.empty()) {
        writing = false;
        return;
    }
    writing = true;
    ws.text(true);
    ws.async_write(asio::buffer(*out.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) return;
        self->out.pop_front();
        self->WriteNext();
    });
}

void Player::Read() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) return;
        auto data = self->buffer.cdata();
        self->OnMessage(std::string_view(static_cast<const char*>(data.data()), data.size()));
        self->buffer.consume(self->buffer.size());
        self->Read();
    });
}

void Player::SendBet() {
    if (!shared.betting || shared.stopped) return;
    uint64_t k = betsSent++;
    seenBy[k % kRing] = 0;
    sentAt[k % kRing] = NowNs();
    shared.betsSent++;
    Send(R"({"type":"SICBO_BET","chip_index":0,"bet_name":"small","bet_value":1}<EOF>)");
}

void Player::OnMessage(std::string_view text) {
    static constexpr std::string_view kBet = R"({"type":"SICBO_BET")";
    if (text.substr(0, kBet.size()) == kBet) {
        // TOKEN "p<index>" of the bettor; its k-th relay here belongs to its k-th bet.
        size_t at = text.find(R"("TOKEN":"p)");
        if (at == std::string_view::npos) return;
        int sender = 0;
        for (size_t i = at + 10; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            sender = sender * 10 + (text[i] - '0');
        int slot = -1;
        for (int m = 0; m < 4; ++m)
            if (mates[m] == sender) slot = m;
        if (slot < 0 || sender == index) return;
        uint64_t k = relaysFrom[slot]++;
        Player& from = *shared.players[sender];
        int64_t latency = NowNs() - from.sentAt[k % kRing].load();
        shared.relaysReceived++;
        if (shared.measuring) latencies.push_back(latency);
        if (from.seenBy[k % kRing].fetch_add(1) + 1 == 3) {
            asio::post(from.ws.get_executor(), [p = shared.players[sender]] { p->SendBet(); });
        }
        return;
    }
    if (text.find(R"("type":"valid_info")") != std::string_view::npos) {
        Send(R"({"type":"join_static_room","player_id":"p)" + std::to_string(index) + R"(","room_name":")" +
             shared.options.roomPrefix + std::to_string(room + 1) + R"("}<EOF>)");
    } else if (text.find(R"("type":"join_static_room")") != std::string_view::npos) {
        if (text.find(R"("success":true)") != std::string_view::npos && !joined) {
            joined = true;
            shared.joinedCount++;
        } else if (!joined) {
            std::cerr << "join refused: " << text << "\n";
            shared.failed++;
        }
    }
}

bool WaitUntil(const std::function<bool()>& pred, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Load generator for the game server (bet relay latency and throughput)"};
    app.add_option("--port", o.port, "server port")->required();
    app.add_option("--players", o.players);
    app.add_option("--rooms", o.rooms);
    app.add_option("--seconds", o.seconds, "measured seconds")->check(CLI::Range(1.0, 120.0));
    app.add_option("--warmup", o.warmup)->check(CLI::Range(0.0, 30.0));
    app.add_option("--threads", o.threads)->check(CLI::Range(1, 64));
    app.add_option("--inflight", o.inflight, "bets in flight per player")->check(CLI::Range(1, 16));
    app.add_option("--pid", o.pid, "server process, for its memory");
    app.add_option("--room-prefix", o.roomPrefix);
    CLI11_PARSE(app, argc, argv);
    if (o.players % 4 != 0 || o.players / 4 > o.rooms) {
        std::cerr << "players must fill rooms of four\n";
        return 2;
    }

    asio::io_context io(o.threads);
    auto guard = asio::make_work_guard(io);
    Shared shared;
    shared.options = o;
    shared.endpoint = tcp::endpoint(asio::ip::make_address("127.0.0.1"), o.port);
    for (int i = 0; i < o.players; ++i) {
        auto p = std::make_shared<Player>(io, shared, i);
        p->room = i / 4;
        for (int m = 0; m < 4; ++m) p->mates[m] = (i / 4) * 4 + m;
        shared.players.push_back(p);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t) threads.emplace_back([&io] { io.run(); });
    auto finish = [&](int code) {
        shared.stopped = true;
        for (auto& p : shared.players) {
            asio::post(p->ws.get_executor(), [p] {
                beast::error_code ignored;
                beast::get_lowest_layer(p->ws).socket().close(ignored);
            });
        }
        guard.reset();
        io.stop();
        for (auto& t : threads) t.join();
        return code;
    };

    long rssBefore = RssKiB(o.pid);
    // Connect in batches, so the listen queue never overflows.
    for (int i = 0; i < o.players; ++i) {
        shared.players[i]->Start(shared.endpoint);
        if (i % 100 == 99) WaitUntil([&] { return shared.opened + shared.failed >= i + 1; }, 10);
    }
    if (!WaitUntil([&] { return shared.joinedCount + shared.failed >= o.players; }, 60) || shared.failed > 0) {
        std::cerr << "only " << shared.joinedCount << " of " << o.players << " players joined (" << shared.failed
                  << " failed)\n";
        return finish(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long rssJoined = RssKiB(o.pid);

    shared.betting = true;
    for (auto& p : shared.players) {
        for (int k = 0; k < o.inflight; ++k) asio::post(p->ws.get_executor(), [p] { p->SendBet(); });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
    uint64_t bets0 = shared.betsSent, relays0 = shared.relaysReceived;
    auto t0 = Clock::now();
    shared.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    shared.measuring = false;
    double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    uint64_t bets = shared.betsSent - bets0, relays = shared.relaysReceived - relays0;
    shared.betting = false;
    long rssLoaded = RssKiB(o.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Latencies are only written on the players' strands; collect them there.
    std::vector<int64_t> all;
    std::mutex m;
    std::atomic<int> collected{0};
    for (auto& p : shared.players) {
        asio::post(p->ws.get_executor(), [p, &all, &m, &collected] {
            std::lock_guard lock(m);
            all.insert(all.end(), p->latencies.begin(), p->latencies.end());
            collected++;
        });
    }
    WaitUntil([&] { return collected == o.players; }, 10);
    std::sort(all.begin(), all.end());
    auto pct = [&](double q) {
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(q * all.size()))] / 1e6;
    };
    double perConnKiB = rssBefore > 0 && rssLoaded > 0 ? double(rssLoaded - rssBefore) / o.players : -1;
    std::printf(
        "{\"players\":%d,\"rooms\":%d,\"seconds\":%.2f,\"bets\":%llu,\"relays\":%llu,\"messages_per_s\":%.0f,"
        "\"bets_per_s\":%.0f,\"latency_ms_p50\":%.3f,\"latency_ms_p99\":%.3f,\"latency_ms_max\":%.3f,"
        "\"rss_kib_before\":%ld,\"rss_kib_joined\":%ld,\"rss_kib_loaded\":%ld,\"kib_per_connection\":%.1f}\n",
        o.players, o.players / 4, elapsed, (unsigned long long)bets, (unsigned long long)relays,
        (bets + relays) / elapsed, bets / elapsed, pct(0.5), pct(0.99), all.empty() ? 0.0 : all.back() / 1e6, rssBefore,
        rssJoined, rssLoaded, perConnKiB);
    return finish(0);
}

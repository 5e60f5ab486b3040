// Load generator for the game server (and the baseline relay): N players over real WebSocket
// connections register and sit four to a room, then bet.
//
// Open loop (the default, --mode open): each player bets on its own schedule, --rate bets a
// second from a random phase, whatever the server does; a bet's latency at each other seat is
// measured from the moment it was meant to be sent, so a server (or a generator) that falls
// behind shows as latency. A player bets only while its room takes bets: it follows the
// server's CLOCK (--rounds; a CLOCK of 1 or less closes its window), or, for a relay that runs
// no rounds, the same cycle of --window seconds open and --pause closed kept by the room
// itself. Every bet carries its own number as its amount, so every relay is matched to its
// bet; a bet that has not reached the three other seats --drain seconds after the run counts
// as lost.
//
// Closed loop (--mode closed): a player's next chip goes down once the other three seats have
// seen its previous one (--inflight at a time): the most the relay path passes, where latency
// is throughput restated.
//
//   game_load --port P [--port P2 ...] [--players 2000] [--seconds 10] [--warmup 2]
//             [--mode open|closed] [--rate 1] [--rounds] [--window 15] [--pause 4]
//             [--threads 4] [--inflight 1] [--pid SERVER_PID ...] [--room-prefix "Bench "]
//             [--late-players 0] [--late-rate 2000]
// --late-players: so many more players come during the measured seconds, --late-rate a
// second, each to a room of its own four, and bet from their seat on; latency then counts at
// the rooms that were playing before they came, and the line says how many were seated and
// how many were refused because the server was busy.
// Room r's players connect to the (r mod count)-th port (one relay process per core, each
// with its own rooms). Prints one JSON line: bets and relays a second, relay latency p50,
// p99, p99.9 and max, relays lost and unmatched, how late the generator sent (p99), the
// servers' CPU over the measured seconds (cores, from /proc/<pid>/stat) and memory per
// connection (VmRSS). Every phase has a time limit; the run always ends by itself.
#include <cstdlib>
#include <ctime>
#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <unistd.h>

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
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/command_line.h"
#include "common/game_ticket.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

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

// User and system CPU seconds of a process (0 when it cannot be read).
double CpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(in, line)) return 0.0;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Options {
    std::vector<int> ports;
    int players = 2000;
    double seconds = 10;
    double warmup = 2;
    std::string mode = "open";
    double rate = 1.0;
    bool rounds = false;
    double window = 15, pause = 4;
    double drain = 3;
    int threads = 4;
    int inflight = 1;
    std::vector<int> pids;
    std::string roomPrefix = "Bench ";
    int latePlayers = 0;     // players who come while the others play (in rooms of their own)
    double lateRate = 2000;  // of them, how many a second
};

struct Shared;

struct Player : std::enable_shared_from_this<Player> {
    Player(asio::io_context& io, Shared& s, int i)
        : ws(asio::make_strand(io)), timer(ws.get_executor()), shared(s), index(i) {}

    websocket::stream<beast::tcp_stream> ws;
    asio::steady_timer timer;
    Shared& shared;
    int index;
    int room = 0;
    std::array<int, 4> mates{-1, -1, -1, -1};  // player indexes of the room, this one included
    beast::flat_buffer buffer;
    std::deque<std::shared_ptr<const std::string>> out;
    bool writing = false;
    bool joined = false;
    bool clockOpen = false;  // the server's CLOCK says the room takes bets (--rounds)
    // Bet n (its amount, from 1): when it was meant to go, and how many other seats saw it.
    std::unique_ptr<std::atomic<int64_t>[]> intendedAt;
    std::unique_ptr<std::atomic<int>[]> seenBy;
    size_t capacity = 0;
    std::atomic<int64_t> betsSent{0};
    Clock::time_point next;               // the open loop's next bet
    std::vector<int64_t> latencies;       // ns, bets meant for the measured seconds (strand only)
    std::vector<int64_t> late;            // ns the generator sent after the bet was due (strand only)
    uint64_t unmatched = 0, skipped = 0;  // strand only

    void Start(const tcp::endpoint& endpoint);
    void Send(std::string text);
    void WriteNext();
    void Read();
    void OnMessage(std::string_view text);
    bool SendBet(int64_t intended);
    bool RoomOpen() const;
    void Schedule();
};

struct Shared {
    Options options;
    std::vector<tcp::endpoint> endpoints;
    std::vector<std::shared_ptr<Player>> players;
    std::atomic<int> opened{0}, joinedCount{0}, failed{0};
    std::atomic<int> lateJoined{0}, lateBusy{0}, lateOther{0};  // replies to the late players' joins
    std::atomic<bool> betting{false}, stopped{false};
    std::atomic<int64_t> measureFrom{0}, measureTo{0};
    std::atomic<uint64_t> betsSent{0}, relaysReceived{0};
    Clock::time_point cycleStart;
    bool Measured(int64_t intended) const { return intended >= measureFrom && intended < measureTo; }
};

// The game ticket of a load player, signed with the key the bench script handed to both the
// server and this program (SICBO_SERVICE_KEY), as the web API would sign it.
std::string TicketFor(const std::string& id) {
    const char* key = std::getenv("SICBO_SERVICE_KEY");
    return key ? sicbo::ticket::Issue(key, id, std::time(nullptr) + 3600) : std::string();
}

// The integer after `field` in text (-1 when missing).
int64_t IntegerAfter(std::string_view text, std::string_view field) {
    size_t at = text.find(field);
    if (at == std::string_view::npos) return -1;
    int64_t v = 0;
    bool any = false;
    for (size_t i = at + field.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        any = true;
    }
    return any ? v : -1;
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

// Sends the next bet, meant for `intended` (ns); false when there is no room for its number.
bool Player::SendBet(int64_t intended) {
    if (!shared.betting || shared.stopped) return false;
    const int64_t n = betsSent + 1;
    if (static_cast<size_t>(n) >= capacity) return false;
    seenBy[n] = 0;
    intendedAt[n] = intended;
    betsSent = n;
    shared.betsSent++;
    Send(R"({"type":"SICBO_BET","chip_index":0,"bet_name":"small","bet_value":)" + std::to_string(n) + "}<EOF>");
    return true;
}

bool Player::RoomOpen() const {
    if (shared.options.rounds) return clockOpen;
    // The room's own cycle, from a phase of its own: the last second of a window is closed,
    // as a CLOCK of 1 closes it.
    const double cycle = shared.options.window + shared.options.pause;
    const double phase = std::fmod(static_cast<double>(room) * 0.618034, 1.0) * cycle;
    const double t = std::fmod(std::chrono::duration<double>(Clock::now() - shared.cycleStart).count() + phase, cycle);
    return t < shared.options.window - 1.0;
}

void Player::Schedule() {
    timer.expires_at(next);
    timer.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec || self->shared.stopped || !self->shared.betting) return;
        const int64_t intended =
            std::chrono::duration_cast<std::chrono::nanoseconds>(self->next.time_since_epoch()).count();
        if (self->RoomOpen()) {
            if (self->SendBet(intended) && self->shared.Measured(intended)) self->late.push_back(NowNs() - intended);
        } else {
            self->skipped++;
        }
        // The schedule holds whatever happened: the next bet is due a period after this one.
        self->next +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / self->shared.options.rate));
        self->Schedule();
    });
}

void Player::OnMessage(std::string_view text) {
    static constexpr std::string_view kBet = R"({"type":"SICBO_BET")";
    if (text.substr(0, kBet.size()) == kBet) {
        // TOKEN "p<index>" of the bettor, AMOUNT the bet's number.
        const int64_t sender = IntegerAfter(text, R"("TOKEN":"p)");
        const int64_t n = IntegerAfter(text, R"("AMOUNT":)");
        bool mate = false;
        for (int m = 0; m < 4; ++m) mate = mate || (mates[m] == sender && sender != index);
        if (!mate || n <= 0) {
            ++unmatched;
            return;
        }
        Player& from = *shared.players[sender];
        if (static_cast<size_t>(n) >= from.capacity || n > from.betsSent) {
            ++unmatched;
            return;
        }
        const int64_t intended = from.intendedAt[n].load();
        const int seen = from.seenBy[n].fetch_add(1) + 1;
        if (seen > 3) {
            ++unmatched;
            return;
        }
        shared.relaysReceived++;
        // With late players, latency counts at the tables that were playing before they came.
        if (shared.Measured(intended) && index < shared.options.players) latencies.push_back(NowNs() - intended);
        if (seen == 3 && shared.options.mode == "closed")
            asio::post(from.ws.get_executor(), [p = shared.players[sender]] { p->SendBet(NowNs()); });
        return;
    }
    if (text.find(R"("type":"CLOCK")") != std::string_view::npos) {
        clockOpen = IntegerAfter(text, R"("TIME":)") >= 2;
    } else if (text.find(R"("type":"valid_info")") != std::string_view::npos) {
        Send(R"({"type":"join_static_room","player_id":"p)" + std::to_string(index) + R"(","room_name":")" +
             shared.options.roomPrefix + std::to_string(room + 1) + R"("}<EOF>)");
    } else if (text.find(R"("type":"join_static_room")") != std::string_view::npos) {
        const bool late = index >= shared.options.players;
        if (text.find(R"("success":true)") != std::string_view::npos && !joined) {
            joined = true;
            if (!late) {
                shared.joinedCount++;
            } else {
                // Bets from now on, on a schedule of its own, like the others.
                shared.lateJoined++;
                next = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                          std::fmod(index * 0.618034, 1.0) / shared.options.rate));
                Schedule();
            }
        } else if (late) {
            (text.find("very busy") != std::string_view::npos ? shared.lateBusy : shared.lateOther)++;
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

double Percentile(const std::vector<int64_t>& sorted, double q) {
    return sorted.empty() ? 0.0
                          : static_cast<double>(sorted[std::min(sorted.size() - 1, size_t(q * sorted.size()))]) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    sicbo::CommandLine app{"Load generator for the game server (bet relay latency and throughput)"};
    app.Add("--port", o.ports, "server port (again for each relay process)").Required();
    app.Add("--players", o.players);
    app.Add("--seconds", o.seconds, "measured seconds").Range(1.0, 600.0);
    app.Add("--warmup", o.warmup).Range(0.0, 60.0);
    app.Add("--mode", o.mode, "open: bets on each player's schedule; closed: after the last bet's relays")
        .OneOf({"open", "closed"});
    app.Add("--rate", o.rate, "open loop: bets a second per player").Range(0.01, 100.0);
    app.Flag("--rounds", o.rounds, "follow the server's CLOCK (else the room's own window and pause)");
    app.Add("--window", o.window, "without --rounds: seconds a room takes bets").Range(2.0, 3600.0);
    app.Add("--pause", o.pause, "without --rounds: seconds between windows").Range(0.0, 3600.0);
    app.Add("--drain", o.drain, "seconds after the run for late relays").Range(0.1, 60.0);
    app.Add("--threads", o.threads).Range(1, 64);
    app.Add("--inflight", o.inflight, "closed loop: bets in flight per player").Range(1, 16);
    app.Add("--pid", o.pids, "server process (again for each), for its CPU and memory");
    app.Add("--room-prefix", o.roomPrefix);
    app.Add("--late-players", o.latePlayers, "players who come during the measured seconds (rooms of four)")
        .Range(0, 1000000);
    app.Add("--late-rate", o.lateRate, "late players a second").Range(1.0, 100000.0);
    if (auto exit = app.Parse(argc, argv)) return *exit;
    if (o.players % 4 != 0 || o.players <= 0 || o.latePlayers % 4 != 0) {
        std::cerr << "players must fill rooms of four\n";
        return 2;
    }
    const bool open = o.mode == "open";

    asio::io_context io(o.threads);
    auto guard = asio::make_work_guard(io);
    Shared shared;
    shared.options = o;
    for (int port : o.ports) {
        if (port < 1 || port > 65535) {
            std::cerr << "--port: not a TCP port: " << port << "\n";
            return 2;
        }
        shared.endpoints.emplace_back(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port));
    }
    // Room for every bet numbered: the open loop's schedule, the closed loop's best guess.
    const double runSeconds = o.warmup + o.seconds + 5.0;
    const size_t capacity = static_cast<size_t>(runSeconds * (open ? o.rate : 200.0)) + 16;
    for (int i = 0; i < o.players + o.latePlayers; ++i) {
        auto p = std::make_shared<Player>(io, shared, i);
        p->room = i / 4;
        for (int m = 0; m < 4; ++m) p->mates[m] = (i / 4) * 4 + m;
        p->capacity = capacity;
        p->intendedAt = std::make_unique<std::atomic<int64_t>[]>(capacity);
        p->seenBy = std::make_unique<std::atomic<int>[]>(capacity);
        shared.players.push_back(p);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t) threads.emplace_back([&io] { io.run(); });
    auto finish = [&](int code) {
        shared.stopped = true;
        for (auto& p : shared.players) {
            asio::post(p->ws.get_executor(), [p] {
                beast::error_code ignored;
                p->timer.cancel();
                beast::get_lowest_layer(p->ws).socket().close(ignored);
            });
        }
        guard.reset();
        io.stop();
        for (auto& t : threads) t.join();
        return code;
    };
    auto rss = [&] {
        long sum = 0;
        for (int pid : o.pids) sum += std::max(0L, RssKiB(pid));
        return sum;
    };
    auto cpu = [&] {
        double sum = 0;
        for (int pid : o.pids) sum += CpuSeconds(pid);
        return sum;
    };

    long rssBefore = rss();
    // Connect in batches, so the listen queue never overflows.
    for (int i = 0; i < o.players; ++i) {
        shared.players[i]->Start(shared.endpoints[static_cast<size_t>(i / 4) % shared.endpoints.size()]);
        if (i % 100 == 99) WaitUntil([&] { return shared.opened + shared.failed >= i + 1; }, 10);
    }
    if (!WaitUntil([&] { return shared.joinedCount + shared.failed >= o.players; }, 120) || shared.failed > 0) {
        std::cerr << "only " << shared.joinedCount << " of " << o.players << " players joined (" << shared.failed
                  << " failed)\n";
        return finish(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long rssJoined = rss();

    const auto start = Clock::now();
    shared.cycleStart = start;
    const auto ns = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    };
    shared.measureFrom =
        ns(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.warmup)));
    shared.measureTo =
        ns(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.warmup + o.seconds)));
    shared.betting = true;
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> phase(0.0, 1.0 / o.rate);
    for (int i = 0; i < o.players; ++i) {
        auto& p = shared.players[static_cast<size_t>(i)];
        if (open) {
            p->next = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(phase(random)));
            asio::post(p->ws.get_executor(), [p] { p->Schedule(); });
        } else {
            for (int k = 0; k < o.inflight; ++k) asio::post(p->ws.get_executor(), [p] { p->SendBet(NowNs()); });
        }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
    const uint64_t bets0 = shared.betsSent, relays0 = shared.relaysReceived;
    const double cpu0 = cpu();
    const auto t0 = Clock::now();
    // The late players come at their pace while the others play.
    for (int k = 0; k < o.latePlayers; ++k) {
        const int i = o.players + k;
        shared.players[static_cast<size_t>(i)]->Start(
            shared.endpoints[static_cast<size_t>(i / 4) % shared.endpoints.size()]);
        std::this_thread::sleep_until(
            t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>((k + 1) / o.lateRate)));
    }
    std::this_thread::sleep_until(
        t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds)));
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const double serverCpu = (cpu() - cpu0) / elapsed;
    const uint64_t bets = shared.betsSent - bets0, relays = shared.relaysReceived - relays0;
    long rssLoaded = rss();
    shared.betting = false;
    std::this_thread::sleep_for(std::chrono::duration<double>(o.drain));

    // Per-player figures are written on the players' strands; collect them there.
    std::vector<int64_t> all, late;
    uint64_t expected = 0, lost = 0, unmatched = 0, skipped = 0;
    std::mutex m;
    std::atomic<int> collected{0};
    for (auto& p : shared.players) {
        asio::post(p->ws.get_executor(), [&, p] {
            std::lock_guard lock(m);
            all.insert(all.end(), p->latencies.begin(), p->latencies.end());
            late.insert(late.end(), p->late.begin(), p->late.end());
            unmatched += p->unmatched;
            skipped += p->skipped;
            for (int64_t n = 1; n <= p->betsSent; ++n) {
                if (!shared.Measured(p->intendedAt[n])) continue;
                expected += 3;
                lost += 3 - std::min(3, p->seenBy[n].load());
            }
            collected++;
        });
    }
    WaitUntil([&] { return collected == o.players + o.latePlayers; }, 30);
    std::sort(all.begin(), all.end());
    std::sort(late.begin(), late.end());
    double perConnKiB = rssBefore > 0 && rssLoaded > 0
                            ? double(rssLoaded - rssBefore) / (o.players + shared.lateJoined + shared.lateBusy)
                            : -1;
    std::printf(
        "{\"mode\":\"%s\",\"players\":%d,\"rate\":%.2f,\"servers\":%zu,\"seconds\":%.2f,\"bets\":%llu,"
        "\"relays\":%llu,\"bets_per_s\":%.0f,\"relays_per_s\":%.0f,\"messages_per_s\":%.0f,"
        "\"latency_ms_p50\":%.3f,\"latency_ms_p99\":%.3f,\"latency_ms_p999\":%.3f,\"latency_ms_max\":%.3f,"
        "\"relays_expected\":%llu,\"relays_lost\":%llu,\"unmatched\":%llu,\"skipped_closed\":%llu,"
        "\"generator_late_ms_p99\":%.3f,\"server_cpu_cores\":%.2f,\"rss_kib_before\":%ld,\"rss_kib_joined\":%ld,"
        "\"rss_kib_loaded\":%ld,\"kib_per_connection\":%.1f,\"late_players\":%d,\"late_joined\":%d,"
        "\"late_refused_busy\":%d,\"late_refused_other\":%d}\n",
        o.mode.c_str(), o.players, open ? o.rate : 0.0, o.ports.size(), elapsed, (unsigned long long)bets,
        (unsigned long long)relays, bets / elapsed, relays / elapsed, (bets + relays) / elapsed, Percentile(all, 0.5),
        Percentile(all, 0.99), Percentile(all, 0.999), all.empty() ? 0.0 : all.back() / 1e6,
        (unsigned long long)expected, (unsigned long long)lost, (unsigned long long)unmatched,
        (unsigned long long)skipped, Percentile(late, 0.99), serverCpu, rssBefore, rssJoined, rssLoaded, perConnKiB,
        o.latePlayers, shared.lateJoined.load(), shared.lateBusy.load(), shared.lateOther.load());
    return finish(0);
}

#pragma once
// Everything an operator tunes about the game server (settings path server.game.*), read
// once at start. A missing or unusable value falls back to the default below with a log line;
// nothing read from the file can make the server start with an unplayable table.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sicbo {
class Settings;
}

namespace sicbo::server::game {

using ChipSet = std::array<int64_t, 4>;  // low, mid, high, top

// A lobby room or a tournament table.
struct TableSpec {
    std::string name;
    int64_t minBet = 0;
    int64_t maxBet = 0;  // the most one seat may stake in a round; also the join balance
    ChipSet chips{};
};

struct RoundTimings {
    int bettingSeconds = 20;           // CLOCK counts this down, one message per second
    double rollDelaySeconds = 1.0;     // from the CLOCK of 0 to DICE_ROLLED
    double settlePauseSeconds = 18.0;  // the clients' roll and payout sequence
    double startDelaySeconds = 2.0;    // from the first player's arrival to the first round
};

struct BotSettings {
    bool enabled = true;
    int nameCount = 10;        // bots are named "<SICBO_BOT>" followed by 0 .. nameCount-1
    double betChance = 0.35;   // chance per second of the window that a bot places a chip
    double chatChance = 0.04;  // chance per round that a bot says a canned phrase
};

// Sized from the most a client sends: a re-bet of all 50 spots is 50 messages in one frame,
// with a clear-all and the player info 52. The burst takes four of those back to back, the
// sustained rate one full re-bet a second on top of the few messages a second of hand play.
// A flood well above that is dropped and then cut off.
struct RateLimit {
    double messagesPerSecond = 50.0;  // sustained rate per connection
    double burst = 200.0;             // messages allowed at once
    int closeAfterDrops = 200;        // dropped messages before the connection is closed; 0 = never
};

// What one network address (an IPv4 address, or an IPv6 /64: what one subscriber gets) may
// hold at once, so that nobody can take every seat or room with made-up ids. 0 = no cap.
// Loopback runs of many players (tests, benchmark) raise them.
struct AddressCaps {
    int connections = 32;
    int seats = 8;
    int privateRooms = 2;
};

struct TlsSettings {
    bool enabled = false;  // wss:// instead of ws://
    std::string certificateFile;
    std::string privateKeyFile;
};

struct GameServerSettings {
    std::string address = "127.0.0.1";
    uint16_t port = 5566;
    int threads = 0;  // 0: one per core
    size_t maxMessageBytes = 65536;
    RateLimit rate;
    double idleTimeoutSeconds = 60.0;  // a connection that sends nothing this long is closed
    double graceSeconds = 20.0;        // a lost player's seat is kept this long
    int idleSeatRounds = 10;           // a person who bets nothing for this many whole rounds stands up; 0 = never
    AddressCaps perAddress;
    RoundTimings round;
    BotSettings bots;
    std::vector<TableSpec> rooms;        // the public lobby, in display order
    std::vector<TableSpec> tournaments;  // "tournment_1" .. "tournment_3"
    int64_t privateMaxBet = 1000000000;
    ChipSet privateChips{1000, 2000, 5000, 10000};
    int maxPrivateRooms = 10000;
    int maxRoomsPerTournament = 1000;
    double metricsLogSeconds = 60.0;  // periodic metrics line; 0 = off
    // An event loop running later than this (loop_lag.h) is behind: no new player is seated at
    // its rooms and no new connection is handed to it until it catches up; 0 = never behind.
    double maxLoopLagMs = 100.0;
    TlsSettings tls;
    // The key the web API signs game tickets with (server.serviceKey; at least 16 bytes). Never
    // built in: without one the server does not start, since it could not tell who a
    // connection is. `sicbo-server all` draws one for its services when the settings name none.
    std::string serviceKey;
    // Where seats' balances come from and settled rounds go (account_book.h): the web API as
    // "http://host:port" (asked with the service key), or "memory:N", a book in the server's
    // own memory that opens every player at N chips (load runs and tests without a web API).
    std::string accounts = "http://127.0.0.1:8080";
    // One node of several (node_registry.h): the node's name (server.game.node or --node) and
    // Redis as "host:port" (server.game.redis). Without Redis the server runs alone.
    std::string node;
    std::string redis;
};

// Built-in defaults (lobby of six rooms, three tournament levels).
GameServerSettings DefaultGameServerSettings();
// Reads server.game.* over the defaults.
GameServerSettings GameServerSettingsFrom(const Settings& settings);

// True when a chip set and limit make a playable table (positive, rising chips, none above
// the limit, limit within the 32-bit amounts that bets travel in).
bool IsPlayableTable(const TableSpec& spec);

}  // namespace sicbo::server::game

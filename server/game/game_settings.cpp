/*
 * Turns the operator's settings into one GameServerSettings value that the server can run on.
 * GameServerSettingsFrom fills the struct with the built-in defaults, then reads each setting over
 * them, so a missing value leaves its default standing. Unusable numbers are either clamped into
 * range or replaced by the default with a log line, depending on the setting. Table lists and the
 * private room go through IsPlayableTable, the one test of whether limits and chips fit together.
 * Nothing is kept between calls, and problems are reported through GameLog rather than to the
 * caller.
 */
#include "server/game/game_settings.h"

#include <algorithm>
#include <limits>

#include "common/settings.h"
#include "server/game/game_log.h"

namespace sicbo::server::game {
namespace {

// 2,147,483,647, the largest table limit accepted. Amounts are held as int64_t here, so a larger
// setting can be read intact and then refused instead of wrapping.
constexpr int64_t kMaxAmount = std::numeric_limits<int32_t>::max();

// The order of the list is the order the lobby shows. ReadTables returns these defaults without
// testing them, so an edited row must itself satisfy IsPlayableTable: chips rising from above 0,
// none over the limit.
std::vector<TableSpec> DefaultRooms() {
    return {
        {"Table 1", 10, 1000, {10, 50, 100, 500}},
        {"Table 2", 100, 10000, {100, 500, 1000, 5000}},
        {"Table 3", 500, 50000, {500, 1000, 5000, 10000}},
        {"Table 4", 1000, 100000, {1000, 5000, 10000, 50000}},
        {"Table 5", 10000, 1000000, {10000, 50000, 100000, 500000}},
        {"Table 6", 100000, 10000000, {100000, 500000, 1000000, 5000000}},
    };
}

// The three tournament levels: the balance needed to sit down is also the round's limit.
std::vector<TableSpec> DefaultTournaments() {
    // The third limit, 1,000,000,000, still fits under kMaxAmount; another level a hundred times
    // higher would not.
    return {
        {"tournment_1", 100, 10000, {100, 500, 1000, 5000}},
        {"tournment_2", 100000, 10000000, {100000, 500000, 1000000, 5000000}},
        {"tournment_3", 10000000, 1000000000, {10000000, 50000000, 100000000, 500000000}},
    };
}

// Fills a local set first and copies it to out only when all four chips are integers, so a failed
// read leaves the caller's chips as they were. Elements after the fourth are ignored. Order and
// size are left to IsPlayableTable.
bool ReadChips(const json::Json& j, ChipSet& out) {
    if (!j.is_array() || j.size() < 4) return false;
    ChipSet chips{};
    for (size_t i = 0; i < 4; ++i) {
        if (!j[i].is_number_integer()) return false;
        chips[i] = j[i].get<int64_t>();
    }
    out = chips;
    return true;
}

// A list of tables from settings; an entry that would not make a playable table is skipped
// with a log line, and a list with nothing usable keeps the defaults.
std::vector<TableSpec> ReadTables(const json::Json& list, std::vector<TableSpec> defaults, std::string_view what) {
    // Null counts as "not configured" and gives the defaults silently, while any other non-list is
    // logged as a mistake.
    if (list.is_null()) return defaults;
    if (!list.is_array()) {
        GameLog(std::string("settings: ") + std::string(what) + " is not a list; using the defaults");
        return defaults;
    }
    std::vector<TableSpec> tables;
    for (const auto& entry : list) {
        // A fresh spec for each entry, so a field missing here cannot inherit the value of the
        // entry before it.
        TableSpec spec;
        if (!entry.is_object()) continue;
        json::ReadField(entry, "name", spec.name);
        json::ReadField(entry, "min_bet", spec.minBet);
        json::ReadField(entry, "max_bet", spec.maxBet);
        // Without a "chips" member this passes null, which ReadChips rejects, so an entry has to
        // name its own chips.
        bool chipsOk = ReadChips(entry.value("chips", json::Json()), spec.chips);
        // Compared only with the entries accepted so far: the first usable table of a name wins,
        // and a skipped entry does not reserve its name.
        bool duplicate =
            std::any_of(tables.begin(), tables.end(), [&](const TableSpec& t) { return t.name == spec.name; });
        if (!chipsOk || duplicate || !IsPlayableTable(spec)) {
            GameLog(std::string("settings: skipping unusable ") + std::string(what) + " entry " + entry.dump());
            continue;
        }
        tables.push_back(std::move(spec));
    }
    // Also reached by an empty list, so a lobby cannot be switched off by configuring [].
    if (tables.empty()) {
        GameLog(std::string("settings: no usable ") + std::string(what) + "; using the defaults");
        return defaults;
    }
    return tables;
}

double NonNegative(const Settings& s, std::string_view path, double fallback) {
    double v = s.GetDouble(path, fallback);
    // Written as a negated >= so that NaN, for which every comparison is false, is refused along
    // with negative numbers.
    if (!(v >= 0.0)) {
        GameLog(std::string("settings: ") + std::string(path) + " must not be negative; using the default");
        return fallback;
    }
    return v;
}

}  // namespace

bool IsPlayableTable(const TableSpec& spec) {
    if (spec.name.empty() || spec.maxBet <= 0 || spec.maxBet > kMaxAmount) return false;
    if (spec.minBet < 0 || spec.minBet > spec.maxBet) return false;
    // Starting from 0 makes the first chip positive, and the <= below makes the rest strictly
    // rising: {10, 50, 50, 100} fails at the third chip, since 50 <= 50. Chips are checked against
    // maxBet but not against minBet.
    int64_t previous = 0;
    for (int64_t chip : spec.chips) {
        if (chip <= previous || chip > spec.maxBet) return false;
        previous = chip;
    }
    return true;
}

GameServerSettings DefaultGameServerSettings() {
    GameServerSettings s;
    s.rooms = DefaultRooms();
    s.tournaments = DefaultTournaments();
    return s;
}

GameServerSettings GameServerSettingsFrom(const Settings& settings) {
    // Starting from the defaults lets the reads below pass a field's current value as its own
    // fallback.
    GameServerSettings s = DefaultGameServerSettings();
    const std::string p = "server.game.";
    auto key = [&](std::string_view k) { return p + std::string(k); };

    s.address = settings.GetString(key("address"), s.address);
    // Checked at 64 bits before narrowing: 65536 cast straight to uint16_t would become 0, which
    // asks the system to pick a port. A configured 0 is valid and passes.
    int64_t port = settings.GetInt(key("port"), s.port);
    if (port < 0 || port > 65535) {
        GameLog("settings: server.game.port out of range; using 5566");
        port = 5566;
    }
    s.port = static_cast<uint16_t>(port);
    // A negative count becomes 0, meaning one thread per core.
    s.threads = static_cast<int>(std::clamp<int64_t>(settings.GetInt(key("threads"), 0), 0, 256));
    int64_t maxBytes = settings.GetInt(key("maxMessageBytes"), static_cast<int64_t>(s.maxMessageBytes));
    // Held between 1 KiB and 16 MiB; values outside move to the nearer bound without a log line.
    s.maxMessageBytes = static_cast<size_t>(std::clamp<int64_t>(maxBytes, 1024, 16 * 1024 * 1024));

    s.rate.messagesPerSecond = NonNegative(settings, key("rateLimit.messagesPerSecond"), s.rate.messagesPerSecond);
    // At least 1, so that a configured 0 still leaves room for one message.
    s.rate.burst = std::max(1.0, NonNegative(settings, key("rateLimit.burst"), s.rate.burst));
    // Clamped rather than passed to NonNegative: a negative value becomes 0, which means never
    // close.
    s.rate.closeAfterDrops = static_cast<int>(
        std::clamp<int64_t>(settings.GetInt(key("rateLimit.closeAfterDrops"), s.rate.closeAfterDrops), 0, 1 << 30));

    s.idleTimeoutSeconds = NonNegative(settings, key("idleTimeoutSeconds"), s.idleTimeoutSeconds);
    s.graceSeconds = NonNegative(settings, key("graceSeconds"), s.graceSeconds);
    // Counts where 0 means "off": a negative one is a slip, and keeps the default.
    auto count = [&](std::string_view k, int fallback) {
        int64_t v = settings.GetInt(key(k), fallback);
        if (v < 0) {
            GameLog("settings: server.game." + std::string(k) + " must not be negative; using the default");
            return fallback;
        }
        // The cap of 1 << 30 keeps the narrowing to int from overflowing.
        return static_cast<int>(std::min<int64_t>(v, 1 << 30));
    };
    s.idleSeatRounds = count("idleSeatRounds", s.idleSeatRounds);
    s.perAddress.connections = count("perAddress.connections", s.perAddress.connections);
    s.perAddress.seats = count("perAddress.seats", s.perAddress.seats);
    s.perAddress.privateRooms = count("perAddress.privateRooms", s.perAddress.privateRooms);

    int64_t window = settings.GetInt(key("round.bettingSeconds"), s.round.bettingSeconds);
    // At least one second, so a round always has a betting window.
    s.round.bettingSeconds = static_cast<int>(std::clamp<int64_t>(window, 1, 3600));
    s.round.rollDelaySeconds = NonNegative(settings, key("round.rollDelaySeconds"), s.round.rollDelaySeconds);
    s.round.settlePauseSeconds = NonNegative(settings, key("round.settlePauseSeconds"), s.round.settlePauseSeconds);
    s.round.startDelaySeconds = NonNegative(settings, key("round.startDelaySeconds"), s.round.startDelaySeconds);

    s.bots.enabled = settings.GetBool(key("bots.enabled"), s.bots.enabled);
    s.bots.nameCount =
        static_cast<int>(std::clamp<int64_t>(settings.GetInt(key("bots.nameCount"), s.bots.nameCount), 4, 1000));
    s.bots.betChance = std::clamp(settings.GetDouble(key("bots.betChance"), s.bots.betChance), 0.0, 1.0);
    s.bots.chatChance = std::clamp(settings.GetDouble(key("bots.chatChance"), s.bots.chatChance), 0.0, 1.0);

    s.rooms = ReadTables(settings.Get(key("rooms")), s.rooms, "server.game.rooms");
    s.tournaments = ReadTables(settings.Get(key("tournaments")), s.tournaments, "server.game.tournaments");

    // Borrows a TableSpec so the private room passes the same test as the listed tables; the name
    // is there because IsPlayableTable refuses an empty one.
    TableSpec privateSpec{"private", 0, settings.GetInt(key("privateRoom.maxBet"), s.privateMaxBet), s.privateChips};
    // The result is ignored on purpose: missing or malformed chips leave the default set in place.
    ReadChips(settings.Get(key("privateRoom.chips")), privateSpec.chips);
    // The minimum is not a setting of its own but follows the lowest chip, so it must be set after
    // the chips are read.
    privateSpec.minBet = privateSpec.chips[0];
    // Limit and chips are taken together or not at all. A maxBet of 5000 with the default chips
    // fails because the top chip is 10000, and then both defaults stay.
    if (IsPlayableTable(privateSpec)) {
        s.privateMaxBet = privateSpec.maxBet;
        s.privateChips = privateSpec.chips;
    } else {
        GameLog("settings: server.game.privateRoom is not a playable table; using the defaults");
    }
    s.maxPrivateRooms = static_cast<int>(
        std::clamp<int64_t>(settings.GetInt(key("privateRoom.maxOpen"), s.maxPrivateRooms), 1, 1000000));
    s.maxRoomsPerTournament = static_cast<int>(
        std::clamp<int64_t>(settings.GetInt(key("maxRoomsPerTournament"), s.maxRoomsPerTournament), 1, 1000000));
    // Read by its full path, since this key lies outside the server.game. prefix that key() adds.
    s.serviceKey = settings.GetString("server.serviceKey", "");
    s.accounts = settings.GetString(key("accounts"), s.accounts);
    s.node = settings.GetString(key("node"), s.node);
    s.redis = settings.GetString(key("redis"), s.redis);
    s.metricsLogSeconds = NonNegative(settings, key("metricsLogSeconds"), s.metricsLogSeconds);
    s.maxLoopLagMs = NonNegative(settings, key("maxLoopLagMs"), s.maxLoopLagMs);

    s.tls.enabled = settings.GetBool(key("tls.enabled"), false);
    s.tls.certificateFile = settings.GetString(key("tls.certificateFile"), "");
    s.tls.privateKeyFile = settings.GetString(key("tls.privateKeyFile"), "");
    return s;
}

}  // namespace sicbo::server::game

#include "tests/multi/online_fixture.h"

#include "engine/scene.h"
#include "rules/bet_key.h"
#include "rules/settlement.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::testing {

server::game::GameServerSettings LoopbackSettings(int bettingSeconds) {
    server::game::GameServerSettings s = server::game::DefaultGameServerSettings();
    s.address = "127.0.0.1";
    s.port = 0;
    s.threads = 2;
    // The client's roll and payout sequence takes about 20 s of game time; at six times
    // the pace it fits in the pause with room to spare.
    s.round = {bettingSeconds, 0.5, 6.0, 0.5};
    s.graceSeconds = 40.0;
    s.idleTimeoutSeconds = 60.0;
    s.idleSeatRounds = 0;
    s.perAddress = {256, 256, 64};
    s.metricsLogSeconds = 0;
    s.serviceKey = kTestServiceKey;
    // The players' accounts are held by the server (no web API beside it), each opening at
    // the fresh profile's balance, as the client's own does.
    s.accounts = "memory:" + std::to_string(scenes::OnlineAutoplayOptions{}.balance);
    return s;
}

std::map<std::string, int64_t> CreditsByRules(const std::array<int32_t, 3>& dice,
                                              const std::map<std::string, int64_t>& stakes) {
    rules::Stakes in{};
    for (const auto& [key, amount] : stakes) in[rules::Index(*rules::ParseBetKey(key))] += amount;
    std::map<std::string, int64_t> credits;
    auto result = rules::EvaluateRoll(rules::Dice{dice[0], dice[1], dice[2]}, in);
    if (!result) return credits;
    for (size_t i = 0; i < result->winningBets.size(); ++i)
        credits[std::string(rules::KeyName(result->winningBets[i]))] += result->winningBetsValue[i];
    return credits;
}

int64_t Sum(const std::map<std::string, int64_t>& amounts) {
    int64_t sum = 0;
    for (const auto& [key, amount] : amounts) sum += amount;
    return sum;
}

void OnlineTable::StartServer(server::game::GameServerSettings settings) {
    server_ = std::make_unique<server::game::GameServer>(std::move(settings));
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
}

std::string OnlineTable::ServerUrl() const { return "ws://127.0.0.1:" + std::to_string(server_->port()); }

void OnlineTable::JoinClient(uint64_t seed, const std::string& privateRoom) {
    harness_ = std::make_unique<engine::Harness>();
    scenes::OnlineAutoplayOptions options;
    options.server = ServerUrl();
    options.seed = seed;
    options.gameSpeed = kGameSpeed;
    options.privateRoom = privateRoom;
    options.serverId = "inproc-" + std::to_string(seed);
    options.ticket = TestTicket(options.serverId);
    client_ = std::make_unique<scenes::OnlineClient>(*harness_, options);
    ASSERT_TRUE(client_->Join()) << client_->error();
}

void OnlineTable::TearDown() {
    client_.reset();
    harness_.reset();
    if (server_) server_->Stop();
    server_.reset();
}

}  // namespace sicbo::testing

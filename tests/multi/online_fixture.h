#pragma once
// The multiplayer table against the real game server on loopback: the server runs in this
// process on a free port with short rounds, and one scripted client (the real scenes, the
// real link) plays in this process; further clients run as `sicbo` processes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/json_record.h"
#include "engine/engine_loop.h"
#include "scenes/online_autoplay.h"
#include "server/game/game_server.h"
#include "server/game/game_settings.h"

namespace sicbo::testing {

// Short rounds: `betting` seconds of window, a pause the client's roll sequence fits in at
// the client's game speed.
server::game::GameServerSettings LoopbackSettings(int bettingSeconds = 8);

// Stake x (factor + 1) per key, by the rules, for dice and the stakes by key.
std::map<std::string, int64_t> CreditsByRules(const std::array<int32_t, 3>& dice,
                                              const std::map<std::string, int64_t>& stakes);
int64_t Sum(const std::map<std::string, int64_t>& amounts);

class OnlineTable : public ::testing::Test {
protected:
    void StartServer(server::game::GameServerSettings settings);
    // The client of this process, seated in room 0 (or the private room `privateRoom`).
    void JoinClient(uint64_t seed, const std::string& privateRoom = "");
    std::string ServerUrl() const;
    void TearDown() override;

    std::unique_ptr<server::game::GameServer> server_;
    std::unique_ptr<engine::Harness> harness_;
    std::unique_ptr<scenes::OnlineClient> client_;
    static constexpr float kGameSpeed = 6.0f;
};

}  // namespace sicbo::testing

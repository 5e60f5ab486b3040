// The game server's settings: what the shipped file says is what the code falls back to,
// and values out of range fall back; the keys addresses are counted under.
#include <gtest/gtest.h>

#include "common/settings.h"
#include "server/game/address_caps.h"
#include "server/game/game_settings.h"

namespace sicbo::server::game {
namespace {

TEST(GameSettings, TheShippedFileSaysWhatTheDefaultsAre) {
    Settings file;
    ASSERT_TRUE(file.Load(std::string(SICBO_SOURCE_DIR) + "/config/sicbo.json"));
    GameServerSettings shipped = GameServerSettingsFrom(file);
    GameServerSettings defaults = DefaultGameServerSettings();
    EXPECT_EQ(shipped.maxMessageBytes, defaults.maxMessageBytes);
    EXPECT_EQ(shipped.rate.messagesPerSecond, defaults.rate.messagesPerSecond);
    EXPECT_EQ(shipped.rate.burst, defaults.rate.burst);
    EXPECT_EQ(shipped.rate.closeAfterDrops, defaults.rate.closeAfterDrops);
    EXPECT_EQ(shipped.idleSeatRounds, defaults.idleSeatRounds);
    EXPECT_EQ(shipped.perAddress.connections, defaults.perAddress.connections);
    EXPECT_EQ(shipped.perAddress.seats, defaults.perAddress.seats);
    EXPECT_EQ(shipped.perAddress.privateRooms, defaults.perAddress.privateRooms);
    // A re-bet of every spot, a clear-all and the player info fit the burst with room to spare.
    EXPECT_GE(defaults.rate.burst, 3 * (50 + 2));
}

TEST(GameSettings, CapsAndIdleRoundsAreReadAndKeptInRange) {
    Settings s;
    s.Set("server.game.perAddress.connections", 5000);
    s.Set("server.game.perAddress.seats", -3);
    s.Set("server.game.perAddress.privateRooms", 0);
    s.Set("server.game.idleSeatRounds", -1);
    GameServerSettings g = GameServerSettingsFrom(s);
    EXPECT_EQ(g.perAddress.connections, 5000);
    EXPECT_EQ(g.perAddress.seats, DefaultGameServerSettings().perAddress.seats) << "a negative cap keeps the default";
    EXPECT_EQ(g.perAddress.privateRooms, 0) << "0 turns the cap off";
    EXPECT_EQ(g.idleSeatRounds, DefaultGameServerSettings().idleSeatRounds);
}

TEST(AddressKey, OneSubscriberIsOneKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"::ffff:10.1.2.3", "10.1.2.3"},  // IPv4 over an IPv6 socket
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},  // the same /64
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, key] : cases) EXPECT_EQ(AddressKey(address), key) << address;
}

}  // namespace
}  // namespace sicbo::server::game

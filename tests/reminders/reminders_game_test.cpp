// The reminders through the game's own start-up: with no user session manager (the tests'
// systemctl always fails) the game logs it, reaches the home screen, and shows the daily-task
// reminder at 10:00 and the daily reminder at 19:10 itself, on a private session bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/first_scene.h"
#include "common/settings.h"
#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "shell/desktop_notifications.h"
#include "shell/notification_manager.h"
#include "tests/reminders/notification_bus.h"

namespace sicbo {
namespace {

TEST(RemindersInTheGame, WithNoSessionManagerTheGameStartsAndShowsBothRemindersAtTheirTimes) {
    // Made before the game starts, so that DBUS_SESSION_BUS_ADDRESS already names the private bus
    // when the game first connects.
    testing::NotificationBus& bus = testing::NotificationBus::Shared();
    ASSERT_TRUE(bus.ok()) << bus.error();
    const auto folder = std::filesystem::temp_directory_path() / "sicbo-reminders-game-test";
    std::filesystem::create_directories(folder);
    // 09:00 lies before both 10:00 and 19:10, so both reminders fall due on this same day, as the
    // dates in the timer names below confirm.
    engine::Harness harness(engine::MakeDateTime(2024, 5, 1, 9, 0, 0));
    Settings::Global().Set("gameserver.port", static_cast<int64_t>(1));  // nothing answers there
    Settings::Global().Set("webapi.probeUrl", "http://127.0.0.1:1/");
    Settings::Global().Set("client.loadingTime", 0.5);
    scenes::PrepareFreshProfile((folder / "prefs.json").string(), 0, 7);
    GameVar::IsLogActive = true;
    engine::LogCapture log;
    app::RegisterGameScenes();
    engine::SceneManager::LoadScene(app::kFirstScene);
    ASSERT_TRUE(
        harness.RunUntil([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 10.0, 40.0));
    harness.RunFor(1.0, 40.0);

    EXPECT_TRUE(log.Contains("Reminder timer sicbo-reminder-sicbo_notification-20240501-191000 not scheduled"));
    EXPECT_TRUE(log.Contains("Reminder timer sicbo-reminder-sicbo_notification1-20240501-100000 not scheduled"));
    ASSERT_NE(NotificationManager::Instance, nullptr);
    auto* desktop = NotificationManager::Instance->gameObject()->GetComponent<DesktopNotifications>();
    ASSERT_NE(desktop, nullptr);
    // Each timer that could not be set leaves its reminder in the game's own schedule, hence two
    // entries.
    ASSERT_EQ(desktop->scheduled().size(), 2u);

    // The shared bus never clears its list, so arrivals are counted from here and not from zero.
    const size_t before = bus.arrived().size();
    // The clock jumps straight to the due time and a single frame has to notice it; no hour of
    // play is simulated.
    harness.clock().Set(engine::MakeDateTime(2024, 5, 1, 10, 0, 0));
    harness.Frame();
    // Delivery goes through the daemon and the server's thread, so it must be waited for. The
    // assertion also guards back() below against an empty list.
    ASSERT_TRUE(bus.WaitFor(before + 1));
    // The text is one of several, so the test asks only that it belongs to the manager's list.
    EXPECT_THAT(NotificationManager::TaskReminderTexts(), ::testing::Contains(bus.arrived().back().body));
    harness.clock().Set(engine::MakeDateTime(2024, 5, 1, 19, 10, 0));
    harness.Frame();
    ASSERT_TRUE(bus.WaitFor(before + 2));
    EXPECT_EQ(bus.arrived().back().summary, "Sic Bo");
    EXPECT_THAT(NotificationManager::Instance->NotificationMsg, ::testing::Contains(bus.arrived().back().body));
    // Showing the reminders must not have moved the player off the home screen.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kHomeScene);

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace sicbo

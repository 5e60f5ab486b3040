/*
 * Schedules the player's reminders on the device's package and schedules nothing while package is
 * null. Awake registers the object as Instance and as the profile's notifications, and Start sends
 * the daily reminder. Both kinds of reminder pass through Prepare, which renews the channel and
 * gives the fire time, and then through Make, which adds title and icons.
 */
#include "shell/notification_manager.h"
#include "player/game_var.h"

namespace sicbo {

namespace {

// An id other than the task channel's gets the daily channel. The objects are static, so the
// returned reference stays valid.
const NotificationChannel& Channel(const std::string& id) {
    static const NotificationChannel daily{NotificationManager::kDailyChannel, "Sicbo", "app notifications", 4};
    static const NotificationChannel task{NotificationManager::kTaskChannel, "Sicbo", "app notifications", 4};
    return id == task.id ? task : daily;
}

}  // namespace

const std::vector<std::string>& NotificationManager::TaskReminderTexts() {
    static const std::vector<std::string> texts = {"You're Daily Task is ready", "You Daily tasks are pending",
                                                   "Complete task to claim your reward",
                                                   "Checkout the DailyTask for today"};
    return texts;
}

engine::DateTime NotificationManager::FireTime(engine::DateTime now, int hour, int minute) {
    const engine::DateTime today = engine::StartOfDay(now) + std::chrono::hours(hour) + std::chrono::minutes(minute);
    // With 19:10 set, a call at 18:00 gives today 19:10 and a call at 20:00 gives tomorrow 19:10.
    // The test is strict, so a call at exactly 19:10:00 still gives today.
    return today < now ? today + std::chrono::days(1) : today;
}

void NotificationManager::Awake() {
    Instance = this;
    SetProfileNotifications(this);
}

// Each registration is cleared only if it still points here, so another manager that has taken
// over stays registered.
void NotificationManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    if (&CurrentProfileNotifications() == this) SetProfileNotifications(nullptr);
}

void NotificationManager::Start() {
    NotificationMsg = {"Table is missing bets",
                       "Lets Play together",
                       "Big bets ...Newer tables ...waiting for you.",
                       "Find your friends online and play with them.",
                       "Dealer is rolling numbers ....check your luck now.",
                       "Dealer is rolling numbers ....check your luck now."};
    engine::DontDestroyOnLoad(gameObject());
    if (isNotificationEnabled) SendNotificationAndroid();
}

LocalNotification NotificationManager::Make(const std::string& text, engine::DateTime fireTime) const {
    return LocalNotification{"Sic Bo", text, "sicbo_1", "sicbo_2", fireTime};
}

std::optional<engine::DateTime> NotificationManager::Prepare(const char* what, const char* channel, int hour,
                                                             int minute) {
    const engine::DateTime now = engine::Clock::now();
    GameVar::LogString(std::string("in start of ") + what + " at " + engine::FormatDateTime(now));
    // Without a package the result is empty; callers test it before they use package, so they need
    // no null check of their own.
    if (!package) return std::nullopt;
    package->DeleteNotificationChannel(channel);
    package->RegisterNotificationChannel(Channel(channel));
    const engine::DateTime fire = FireTime(now, hour, minute);
    GameVar::LogString("Notification time " + engine::FormatDateTime(fire));
    return fire;
}

// The cancelling comes before the send, or it would remove the new reminder as well.
void NotificationManager::SendNotificationAndroid() {
    const auto fire = Prepare("notification manager", kDailyChannel, HR, Min);
    // The empty list is caught here because the draw below needs at least one text to index.
    if (!fire || NotificationMsg.empty()) return;
    const std::string& text = NotificationMsg[textPick_.Range(0, static_cast<int>(NotificationMsg.size()))];
    // Only the log line depends on this; the fire time is already settled.
    const bool tomorrow = engine::StartOfDay(*fire) != engine::StartOfDay(engine::Clock::now());
    GameVar::LogString(engine::FormatDateTime(*fire) + (tomorrow ? " in IF" : " in else"));
    package->CancelAllScheduledNotifications();
    package->CancelAllNotifications();
    package->SendNotification(Make(text, *fire), kDailyChannel);
}

// Cancels nothing beforehand, so a daily reminder that is already scheduled stays.
void NotificationManager::SendCustomeNotification(int Hour, int MIN, const std::string& NotificationMessage) {
    if (!isNotificationEnabled) return;  // the player switched reminders off
    if (const auto fire = Prepare("custom notification manager", kTaskChannel, Hour, MIN))
        package->SendNotification(Make(NotificationMessage, *fire), kTaskChannel);
}

void NotificationManager::SendTaskReminder() {
    const auto& texts = TaskReminderTexts();
    SendCustomeNotification(10, 0, texts[textPick_.Range(0, static_cast<int>(texts.size()))]);
}

void NotificationManager::CancleNotification() {
    if (!package) return;
    package->CancelAllScheduledNotifications();
    package->CancelAllDisplayedNotifications();
    package->CancelAllNotifications();
}

// Despite its name it switches reminders off: SendCustomeNotification then returns at once until
// the flag is set again. Unlike CancleNotification, it asks only for scheduled reminders to be
// cancelled, not for displayed ones.
void NotificationManager::CheckPlayerNotificationStatus() {
    isNotificationEnabled = false;
    if (package) package->CancelAllScheduledNotifications();
}

}  // namespace sicbo

#pragma once
// The player's reminders: the daily reminder at HR:Min with a random text (channel
// "sicbo_notification") and the daily-task reminder (channel "sicbo_notification1"), scheduled
// on the device's notifications package and cancelled when the player switches reminders off
// (the profile's `notifications`). One object kept across scenes, reached through Instance.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/random.h"
#include "player/profile_notifications.h"
#include "shell/local_notifications.h"

namespace sicbo {

class NotificationManager : public engine::Behaviour, public ProfileNotifications {
public:
    static inline NotificationManager* Instance = nullptr;
    static constexpr const char* kDailyChannel = "sicbo_notification";
    static constexpr const char* kTaskChannel = "sicbo_notification1";

    bool isNotificationEnabled = true;
    std::vector<std::string> NotificationMsg;
    int32_t HR = 19;
    int32_t Min = 10;
    // The package the reminders go to (set by whoever creates the object; nothing is
    // scheduled while it is null).
    LocalNotifications* package = nullptr;

    // The four texts of the daily-task reminder; one is drawn for SendTaskReminder.
    static const std::vector<std::string>& TaskReminderTexts();
    // Today at hour:minute:00, or tomorrow at that time when that moment is already past.
    static engine::DateTime FireTime(engine::DateTime now, int hour, int minute);

    void Awake() override;
    void OnDestroy() override;
    void Start() override;

    void SendNotificationAndroid();
    void RescheduleAllNotification() { SendNotificationAndroid(); }
    void CancleNotification() override;
    void CheckPlayerNotificationStatus() override;
    void SendCustomeNotification(int Hour, int MIN, const std::string& NotificationMessage);
    // The daily-task draw's reminder: 10:00 with one of TaskReminderTexts().
    void SendTaskReminder();

private:
    // The texts are drawn from a generator of their own, so a reminder never moves the game's
    // seeded sequence (the dice of a seeded run).
    engine::Rng textPick_{std::random_device{}()};
    LocalNotification Make(const std::string& text, engine::DateTime fireTime) const;
    // Logs the start, registers the channel afresh and gives the fire time (none without a package).
    std::optional<engine::DateTime> Prepare(const char* what, const char* channel, int hour, int minute);
};

}  // namespace sicbo

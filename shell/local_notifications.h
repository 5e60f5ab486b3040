#pragma once
// The notifications package of the device as the reminders use it: channels, notifications
// scheduled for a local time of day, and cancellation. The desktop one is
// DesktopNotifications (desktop_notifications.h).
#include <string>

#include "engine/clock.h"

namespace sicbo {

struct NotificationChannel {
    std::string id, name, description;
    int importance = 0;  // 1 min, 2 low, 3 default, 4 high, 5 max
};

struct LocalNotification {
    std::string title, text, smallIcon, largeIcon;
    engine::DateTime fireTime{};
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    virtual void DeleteNotificationChannel(const std::string& id) = 0;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    virtual void SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
    virtual void CancelAllScheduledNotifications() = 0;
    virtual void CancelAllDisplayedNotifications() = 0;
    virtual void CancelAllNotifications() = 0;
};

}  // namespace sicbo

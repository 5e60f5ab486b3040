#pragma once
// The reminders on the desktop. A notification due now shows at once as a desktop notification
// (desktop_notifier.h). One due later goes to a systemd user timer, so it reaches the player
// while the game is closed: the units "sicbo-reminder-<channel>-<YYYYMMDD-HHMMSS>.timer" and
// ".service" are written under the user's systemd folder and started with `systemctl --user`
// (the service runs this program with "--notify TITLE TEXT"). Where that fails (no user
// session manager) the failure is logged, the files are taken back, and the reminder waits in
// the game's own schedule and shows only while the game runs. Cancelling removes every such
// unit (stopped and disabled first) and empties the game's schedule.
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/object.h"
#include "shell/local_notifications.h"

namespace sicbo {

struct DesktopNotificationSettings {
    std::string systemctl = "systemctl";  // notifications.systemctl: the program, run without a shell
    std::string unitDir;  // notifications.unitDir; empty: $XDG_CONFIG_HOME/systemd/user, ~/.config/systemd/user
    std::string program;  // notifications.program: what the timer runs; empty: this program
    static DesktopNotificationSettings FromSettings();
};

class DesktopNotifications : public engine::Behaviour, public LocalNotifications {
public:
    static constexpr const char* kUnitPrefix = "sicbo-reminder-";

    DesktopNotificationSettings settings = DesktopNotificationSettings::FromSettings();

    struct Scheduled {
        std::string channel;
        LocalNotification notification;
        std::string unit;  // the timer that shows it; empty: the game shows it while it runs
    };
    const std::vector<Scheduled>& scheduled() const { return scheduled_; }
    // The folder the unit files go to (settings.unitDir or the user's systemd folder).
    std::string UnitDir() const;
    // A text as one double-quoted word of a unit file's command line (quotes, backslashes, "%"
    // and "$" escaped; control characters become blanks).
    static std::string QuoteForUnit(const std::string& text);

    // Shows the game's own scheduled notifications that are due.
    void Update() override;

    void DeleteNotificationChannel(const std::string& id) override;
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    void SendNotification(const LocalNotification& notification, const std::string& channelId) override;
    void CancelAllScheduledNotifications() override;
    void CancelAllDisplayedNotifications() override;
    void CancelAllNotifications() override;

private:
    bool Systemctl(const std::vector<std::string>& args);
    std::string ScheduleTimer(const LocalNotification& notification, const std::string& channelId);
    void Show(const LocalNotification& notification, const std::string& channelId);

    std::vector<NotificationChannel> channels_;
    std::vector<Scheduled> scheduled_;
};

}  // namespace sicbo

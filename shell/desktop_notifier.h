#pragma once
// A desktop notification now: the freedesktop Notifications interface on the session bus
// (DBUS_SESSION_BUS_ADDRESS), through libnotify. The call waits for the notification server's
// answer; with no bus or no server it fails and says why.
#include <string>

namespace sicbo::desktop_notifier {

enum class Urgency { Low, Normal, Critical };

struct Shown {
    bool ok = false;
    std::string error;
};

// `icon` is the notification's icon, `image` its picture (icon names or file paths; empty: none).
Shown Show(const std::string& summary, const std::string& body, const std::string& icon, const std::string& image,
           Urgency urgency);
// Closes every notification this process showed that is still on screen (the last few).
void CloseAll();
// Handles what the notification server sent back (a notification closed) without waiting;
// the game calls it each frame once a notification was shown.
void Pump();

}  // namespace sicbo::desktop_notifier

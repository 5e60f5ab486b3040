/*
 * Shows notifications through libnotify and keeps a reference to the latest ones so they can be
 * closed later. Show starts the library on first use and adds each success to a shared list, which
 * CloseAll closes and empties. Pump runs pending GLib events without blocking. The list has no
 * lock, so these calls belong on one thread.
 */
#include "shell/desktop_notifier.h"

#include <libnotify/notify.h>

#include <vector>

namespace sicbo::desktop_notifier {

namespace {

// When a ninth notification is shown, the oldest of the eight is released. It is not closed, but
// CloseAll no longer reaches it.
constexpr size_t kKeptShown = 8;

std::vector<NotifyNotification*>& Displayed() {
    static std::vector<NotifyNotification*> list;
    return list;
}

NotifyUrgency ToNotify(Urgency u) {
    switch (u) {
        case Urgency::Low: return NOTIFY_URGENCY_LOW;
        case Urgency::Critical: return NOTIFY_URGENCY_CRITICAL;
        case Urgency::Normal: break;
    }
    return NOTIFY_URGENCY_NORMAL;
}

}  // namespace

Shown Show(const std::string& summary, const std::string& body, const std::string& icon, const std::string& image,
           Urgency urgency) {
    if (!notify_is_initted() && !notify_init("Sic Bo")) return {false, "the notification library did not start"};
    NotifyNotification* n =
        notify_notification_new(summary.c_str(), body.c_str(), icon.empty() ? nullptr : icon.c_str());
    notify_notification_set_urgency(n, ToNotify(urgency));
    // The new variant is floating and the hint takes it over, so it is not released here.
    if (!image.empty()) notify_notification_set_hint(n, "image-path", g_variant_new_string(image.c_str()));
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
        // The message is copied into the result before the error that owns it is freed. On this
        // path the notification is released here, whereas on success the list holds the reference.
        Shown out{false, error ? error->message : "no notification server answered"};
        if (error) g_error_free(error);
        g_object_unref(n);
        return out;
    }
    auto& displayed = Displayed();
    if (displayed.size() >= kKeptShown) {
        g_object_unref(displayed.front());
        displayed.erase(displayed.begin());
    }
    displayed.push_back(n);
    return {true, {}};
}

void CloseAll() {
    for (NotifyNotification* n : Displayed()) {
        notify_notification_close(n, nullptr);
        g_object_unref(n);
    }
    Displayed().clear();
}

void Pump() {
    if (!notify_is_initted()) return;
    // FALSE makes each step return at once when nothing is pending, and the limit of 16 keeps a
    // burst of events from holding up a frame.
    for (int i = 0; i < 16 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

}  // namespace sicbo::desktop_notifier

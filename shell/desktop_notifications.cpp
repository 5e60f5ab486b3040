/*
 * Sends each reminder along one of two paths, depending on its time. SendNotification shows it at
 * once when it is due, otherwise ScheduleTimer writes a timer and service pair and has systemctl
 * start it. The unit name returned is kept in scheduled_, and an empty name marks a reminder that
 * Update, run while the game is open, must show itself. Cancelling works from the files in the
 * unit folder rather than from scheduled_, so it also reaches timers left by earlier runs.
 * Channels only supply the importance that Show turns into an urgency.
 */
#include "shell/desktop_notifications.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/settings.h"
#include "engine/log.h"
#include "shell/desktop_notifier.h"

extern char** environ;

namespace sicbo {

namespace fs = std::filesystem;

namespace {

// The id becomes part of a file name and of a systemctl argument, so path separators, dots, blanks
// and dashes are refused, as are empty ids and those over 64 characters. The lambda takes unsigned
// char because isalnum is undefined for negative values.
bool IsChannelId(const std::string& id) {
    return !id.empty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Fixed-width fields make the stamp usable inside a unit name: 5 March 2024, 07:08:09 gives
// "20240305-070809".
std::string UnitStamp(engine::DateTime t) {
    const engine::DateParts p = engine::SplitDateTime(t);
    char out[32];
    std::snprintf(out, sizeof out, "%04d%02d%02d-%02d%02d%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return out;
}

// The timer starts the program outside the game's working directory, so the link is resolved to a
// full path. If it cannot be read, the bare program name is the fallback.
std::string ThisProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("sicbo") : self.string();
}

// Importance 5 and up is critical, 2 and down is low, so 3 and 4 come out as normal.
desktop_notifier::Urgency UrgencyOf(int importance) {
    if (importance >= 5) return desktop_notifier::Urgency::Critical;
    if (importance <= 2) return desktop_notifier::Urgency::Low;
    return desktop_notifier::Urgency::Normal;
}

// A file that failed to open leaves the stream in a failed state, so the one check at the end
// covers opening, writing and flushing. The flush has to come before the check, since buffered
// text may fail only when it reaches the disk.
bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

DesktopNotificationSettings DesktopNotificationSettings::FromSettings() {
    const Settings& s = Settings::Global();
    DesktopNotificationSettings out;
    // The member's default doubles as the fallback, so the program name is defined in one place.
    out.systemctl = s.GetString("notifications.systemctl", out.systemctl);
    out.unitDir = s.GetString("notifications.unitDir", "");
    out.program = s.GetString("notifications.program", "");
    return out;
}

// An XDG_CONFIG_HOME that is not an absolute path is ignored. With HOME=/home/player and no other
// setting the result is /home/player/.config/systemd/user, and with HOME unset or empty the path
// starts at /tmp.
std::string DesktopNotifications::UnitDir() const {
    if (!settings.unitDir.empty()) return settings.unitDir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return (fs::path(config) / "systemd" / "user").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / ".config" / "systemd" / "user").string();
}

// systemd expands "%" specifiers and "$" variables in a command line, so both are doubled: 50%
// "off" becomes "50%% \"off\"" with its outer quotes. A line break would end the ExecStart line,
// which is why control characters turn into blanks.
std::string DesktopNotifications::QuoteForUnit(const std::string& text) {
    std::string out = "\"";
    // With a signed char, the bytes of UTF-8 letters would be negative, fall under the 0x20 test
    // and be blanked. As unsigned values they pass through unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '%') {
            out += "%%";
        } else if (c == '$') {
            out += "$$";
        } else if (c < 0x20 || c == 0x7f) {
            out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Runs the command and blocks until it exits, returning true on exit status 0. The args must not
// be empty, because the failure message reads the first one.
bool DesktopNotifications::Systemctl(const std::vector<std::string>& args) {
    std::vector<std::string> words = {settings.systemctl, "--user"};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of words, so words must not change from here until the spawn.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error code directly, so the message uses that value and not errno.
    if (spawned != 0) {
        engine::LogWarning("Reminder: " + settings.systemctl + " could not be started (" + std::strerror(spawned) +
                           ")");
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so the wait is repeated in that
    // case.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) engine::LogWarning("Reminder: " + settings.systemctl + " --user " + args.front() + " failed");
    return ok;
}

// Returns the unit name once systemd has accepted the timer, or an empty string after taking the
// files back. SendNotification stores that result as it is, which hands a failed reminder over to
// Update.
std::string DesktopNotifications::ScheduleTimer(const LocalNotification& n, const std::string& channelId) {
    const std::string unit = kUnitPrefix + channelId + "-" + UnitStamp(n.fireTime);
    const fs::path dir = UnitDir();
    std::error_code ec;
    // The error is not examined here: if the folder is missing, the writes below fail and take the
    // failure path.
    fs::create_directories(dir, ec);
    const std::string program = settings.program.empty() ? ThisProgram() : settings.program;
    const fs::path timer = dir / (unit + ".timer"), service = dir / (unit + ".service");
    const std::string head =
        "# A Sic Bo reminder, written by the game and removed when reminders are cancelled.\n"
        "[Unit]\nDescription=Sic Bo reminder\n\n";
    // The timer and the service share a base name, which is how systemd knows what the timer
    // starts. AccuracySec narrows systemd's default window of a minute to one second, and WantedBy
    // gives "enable" the target to hook the timer to.
    const bool written =
        WriteFile(timer, head + "[Timer]\nOnCalendar=" + engine::FormatDateTime(n.fireTime) +
                             "\nAccuracySec=1s\n\n[Install]\nWantedBy=timers.target\n") &&
        WriteFile(service, head + "[Service]\nType=oneshot\nExecStart=" + QuoteForUnit(program) + " \"--notify\" " +
                               QuoteForUnit(n.title) + " " + QuoteForUnit(n.text) + "\n");
    // The reload must come first so that systemd knows the new files. "enable" keeps the timer for
    // later sessions and "--now" starts it in this one.
    if (written && Systemctl({"daemon-reload"}) && Systemctl({"enable", "--now", unit + ".timer"})) return unit;
    engine::LogWarning(
        "Reminder timer " + unit + " not scheduled (" +
        (written ? "no user session manager answered" : "its unit files could not be written in " + dir.string()) +
        "); the reminder shows only while the game runs");
    // Either file may not exist if writing failed, so the result of the removal is not looked at.
    fs::remove(timer, ec);
    fs::remove(service, ec);
    return {};
}

void DesktopNotifications::Show(const LocalNotification& n, const std::string& channelId) {
    // A channel that was not registered keeps this 3, which UrgencyOf maps to normal.
    int importance = 3;
    for (const auto& c : channels_)
        if (c.id == channelId) importance = c.importance;
    const auto shown = desktop_notifier::Show(n.title, n.text, n.smallIcon, n.largeIcon, UrgencyOf(importance));
    if (!shown.ok) engine::LogWarning("Reminder not shown: " + shown.error);
}

// A reminder is due when its time equals now or lies before it, the same boundary SendNotification
// uses. Each due entry leaves the list, whoever shows it.
void DesktopNotifications::Update() {
    desktop_notifier::Pump();
    const engine::DateTime now = engine::Clock::now();
    // Due reminders are copied out and shown after the erase, so nothing is sent while scheduled_
    // is being rearranged.
    std::vector<Scheduled> due;
    std::erase_if(scheduled_, [&](const Scheduled& s) {
        if (s.notification.fireTime > now) return false;
        if (s.unit.empty()) due.push_back(s);
        return true;  // a timer's reminder is the timer's to show
    });
    for (const auto& s : due) Show(s.notification, s.channel);
}

void DesktopNotifications::DeleteNotificationChannel(const std::string& id) {
    std::erase_if(channels_, [&](const NotificationChannel& c) { return c.id == id; });
}

void DesktopNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    // Removing the old entry first keeps at most one channel per id, so registering again replaces
    // its importance.
    DeleteNotificationChannel(channel.id);
    channels_.push_back(channel);
}

void DesktopNotifications::SendNotification(const LocalNotification& n, const std::string& channelId) {
    // The check comes before both paths, so a bad id is refused even for a reminder that would
    // show at once.
    if (!IsChannelId(channelId)) {
        engine::LogWarning("Reminder refused: the channel id is not letters, digits and '_'");
        return;
    }
    if (n.fireTime <= engine::Clock::now()) {
        Show(n, channelId);
        return;
    }
    scheduled_.push_back({channelId, n, ScheduleTimer(n, channelId)});
}

// Finds the timers by prefix and extension, so units outside that pattern stay untouched. A folder
// that cannot be opened sets the error code and yields no units.
void DesktopNotifications::CancelAllScheduledNotifications() {
    scheduled_.clear();
    const fs::path dir = UnitDir();
    std::error_code ec;
    // Names are gathered before anything is deleted, so the folder does not change under the
    // iterator.
    std::vector<std::string> units;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kUnitPrefix, 0) == 0 && it->path().extension() == ".timer") units.push_back(it->path().stem());
    }
    // With nothing to remove, systemctl is not started at all.
    if (units.empty()) return;
    for (const auto& unit : units) {
        // Stopping and disabling comes before the deletion, while the unit file is still there.
        // The files go even if this command fails.
        Systemctl({"disable", "--now", unit + ".timer"});
        fs::remove(dir / (unit + ".timer"), ec);
        fs::remove(dir / (unit + ".service"), ec);
    }
    // One reload after the loop is enough for systemd to forget all the deleted files.
    Systemctl({"daemon-reload"});
}

void DesktopNotifications::CancelAllDisplayedNotifications() { desktop_notifier::CloseAll(); }

void DesktopNotifications::CancelAllNotifications() {
    CancelAllScheduledNotifications();
    CancelAllDisplayedNotifications();
}

}  // namespace sicbo

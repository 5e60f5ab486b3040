// The player's reminders: when they are due on the wall clock, what the manager asks of the
// notifications package, the systemd user timers that show them while the game is closed,
// the game's own schedule where no user session manager answers, and the notifications
// arriving at a notification server on a private session bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "common/settings.h"
#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/desktop_notifications.h"
#include "shell/notification_manager.h"
#include "tests/reminders/notification_bus.h"

// RunProgram hands this environment to its children, which is how a started game learns the
// private bus's address.
extern char** environ;

namespace sicbo {
namespace {

namespace fs = std::filesystem;
using engine::MakeDateTime;
using ::testing::ElementsAre;

// Records what the manager asks of the notifications package.
class RecordingPackage : public LocalNotifications {
public:
    // All methods write to this one list, so a test can check the order of calls across different
    // methods.
    std::vector<std::string> calls;
    std::vector<NotificationChannel> channels;
    std::vector<std::pair<std::string, LocalNotification>> sent;

    void DeleteNotificationChannel(const std::string& id) override { calls.push_back("delete " + id); }
    void RegisterNotificationChannel(const NotificationChannel& c) override {
        calls.push_back("register " + c.id);
        channels.push_back(c);
    }
    void SendNotification(const LocalNotification& n, const std::string& channel) override {
        calls.push_back("send " + channel);
        sent.emplace_back(channel, n);
    }
    void CancelAllScheduledNotifications() override { calls.push_back("cancel scheduled"); }
    void CancelAllDisplayedNotifications() override { calls.push_back("cancel displayed"); }
    void CancelAllNotifications() override { calls.push_back("cancel all"); }
};

// A file that cannot be opened gives an empty string, so a log that was never written reads as no
// calls.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A missing folder gives an empty list, not an exception. Names are sorted because directory order
// is unspecified, which lets the tests compare with ElementsAre.
std::vector<std::string> ReminderUnits(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("sicbo-reminder-", 0) == 0) out.push_back(it->path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// The words of a unit file's ExecStart= line as systemd reads them: double-quoted words with
// backslash escapes, "%%" for "%" and "$$" for "$"; a lone "%" or "$NAME" would be replaced.
std::vector<std::string> ExecStartWords(const std::string& unitText) {
    const auto at = unitText.find("ExecStart=");
    // 10 is the length of "ExecStart=". With the key at 20 and the newline at 50, the value is the
    // 50 - 20 - 10 = 20 characters from position 30.
    std::string line = unitText.substr(at + 10, unitText.find('\n', at) - at - 10);
    std::vector<std::string> words;
    for (size_t i = 0; i < line.size(); ++i) {
        // Text outside quotes is skipped, so a word written without quotes would go missing from
        // the result and fail the comparison.
        if (line[i] != '"') continue;
        std::string w;
        // Stops on the closing quote, which the outer loop's increment then steps over. An escaped
        // quote does not end the word, because the backslash branch consumes both characters.
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            // The lookahead tells a doubled sign from a lone one: "50%% off" becomes "50% off",
            // while "50% off" becomes "50<specifier> off" and so fails the comparison.
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (line[i] == '\\')
                w += line[++i];
            else if ((line[i] == '%' || line[i] == '$') && next == line[i])
                w += line[i++];
            else if (line[i] == '%')
                w += "<specifier>";  // systemd would put a value here
            else if (line[i] == '$' && (std::isalpha(static_cast<unsigned char>(next)) || next == '{'))
                w += "<variable>";
            else
                w += line[i];
        }
        words.push_back(w);
    }
    return words;
}

// Runs a program (no shell) and gives its exit status; its standard output and error go to
// `output` when given.
int RunProgram(const std::vector<std::string>& words, std::string* output = nullptr) {
    // The pointers borrow from words, which outlives the call. The first word must be a path,
    // since posix_spawn does not search PATH.
    std::vector<char*> argv;
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without `output` the child keeps the test's own streams and the pipe stays empty.
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the read loop below would never reach end of file.
    close(fds[1]);
    char buffer[512];
    // Read to the end before waitpid: a child that prints more than the pipe holds would block on
    // writing and never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        if (output) output->append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    // Checked only after both pipe ends are closed, so a failed start leaks no descriptor. -1 also
    // stands for a failed pipe and for a child that did not exit normally.
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RemindersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Random numbers in the name keep tests that run at the same time in separate programs out
        // of each other's folder.
        dir_ = fs::temp_directory_path() / ("sicbo-remind-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_ / "legacy");
        Settings::Global().Set("client.legacyPrefsRoot", (dir_ / "legacy").string() + "/");
        engine::PlayerPrefs::SetStoragePath((dir_ / "prefs.json").string());
        engine::PlayerPrefs::DeleteAll();
        LocalPlayer::Reset();
        // Several tests look for log lines, so logging is switched on for all of them.
        GameVar::IsLogActive = true;
        // Reminder texts are picked at random; a fixed seed makes the picks the same on every run.
        engine::Random::InitState(99);
        // A systemctl that succeeds and writes down how it was called.
        fakeSystemctl_ = (dir_ / "systemctl").string();
        // Each call appends one line with its arguments joined by spaces, so the log shows the
        // calls in order. The tests match on those lines.
        std::ofstream(fakeSystemctl_) << "#!/bin/sh\necho \"$@\" >> '" << (dir_ / "systemctl.log").string()
                                      << "'\nexit 0\n";
        // A newly written file is not executable, and without this the script could not be
        // started.
        fs::permissions(fakeSystemctl_, fs::perms::owner_all);
    }
    void TearDown() override {
        LocalPlayer::Reset();
        engine::PlayerPrefs::DeleteAll();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The reminders as the game makes them (app's CreateReminders), with the timers going to
    // `systemctl` and this test's folder; one frame runs their start.
    NotificationManager* MakeReminders(const std::string& systemctl) {
        engine::GameObject* object = engine::GameObject::Create("NotificationManager");
        desktop_ = object->AddComponent<DesktopNotifications>();
        // Settings and package must be in place before the frame below, because that frame runs
        // the manager's start, which schedules the daily reminder straight away.
        desktop_->settings = {systemctl, (dir_ / "units").string(), SICBO_GAME_PROGRAM};
        auto* manager = object->AddComponent<NotificationManager>();
        manager->package = desktop_;
        harness_.Frame();
        return manager;
    }
    std::string SystemctlCalls() const { return ReadFile(dir_ / "systemctl.log"); }

    fs::path dir_;
    std::string fakeSystemctl_;
    // Built with the fixture object, so it exists before SetUp runs and outlasts TearDown. At
    // 09:00 both the 10:00 and the 19:10 reminder are still ahead on the same day.
    engine::Harness harness_{MakeDateTime(2024, 5, 1, 9, 0, 0)};
    DesktopNotifications* desktop_ = nullptr;
};

// ---- when a reminder is due ----

struct DueCase {
    engine::DateTime now;
    int hour, minute;
    engine::DateTime expected;
    const char* dayLog;  // the daily reminder's log: " in else" today, " in IF" tomorrow
};

TEST_F(RemindersTest, EachReminderIsDueTodayUnlessItsTimeHasPassedThenTomorrow) {
    // The due second itself still counts as today: at 19:10:00 the reminder is for now, at
    // 19:10:01 for tomorrow. Other rows carry "tomorrow" over a month's end, over New Year and
    // onto the leap day, from 28 to 29 February 2024.
    const std::vector<DueCase> cases = {
        {MakeDateTime(2024, 5, 1, 19, 9, 59), 19, 10, MakeDateTime(2024, 5, 1, 19, 10, 0), " in else"},
        {MakeDateTime(2024, 5, 1, 19, 10, 0), 19, 10, MakeDateTime(2024, 5, 1, 19, 10, 0), " in else"},
        {MakeDateTime(2024, 5, 1, 19, 10, 1), 19, 10, MakeDateTime(2024, 5, 2, 19, 10, 0), " in IF"},
        {MakeDateTime(2024, 5, 1, 0, 0, 0), 19, 10, MakeDateTime(2024, 5, 1, 19, 10, 0), " in else"},
        {MakeDateTime(2024, 12, 31, 23, 59, 59), 19, 10, MakeDateTime(2025, 1, 1, 19, 10, 0), " in IF"},
        {MakeDateTime(2024, 2, 28, 20, 0, 0), 19, 10, MakeDateTime(2024, 2, 29, 19, 10, 0), " in IF"},
        {MakeDateTime(2024, 5, 1, 9, 59, 59), 10, 0, MakeDateTime(2024, 5, 1, 10, 0, 0), nullptr},
        {MakeDateTime(2024, 5, 1, 10, 0, 0), 10, 0, MakeDateTime(2024, 5, 1, 10, 0, 0), nullptr},
        {MakeDateTime(2024, 5, 1, 10, 0, 1), 10, 0, MakeDateTime(2024, 5, 2, 10, 0, 0), nullptr},
        {MakeDateTime(2024, 4, 30, 23, 0, 0), 10, 0, MakeDateTime(2024, 5, 1, 10, 0, 0), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::FormatDateTime(c.now));
        harness_.clock().Set(c.now);
        RecordingPackage package;
        // No frame runs in this loop, so the manager's start does not send a reminder of its own
        // and exactly one is expected below. That is also why the text list is filled by hand.
        auto* manager = engine::GameObject::Create("m")->AddComponent<NotificationManager>();
        manager->package = &package;
        manager->NotificationMsg = {"text"};
        engine::LogCapture log;
        // Rows with a day log test the daily reminder at the row's hour and minute. The others
        // test the task reminder, which takes no time from the row; 10:00 there only documents its
        // fixed time.
        if (c.dayLog) {
            manager->HR = c.hour;
            manager->Min = c.minute;
            manager->SendNotificationAndroid();
            EXPECT_TRUE(log.Contains(engine::FormatDateTime(c.expected) + c.dayLog));
        } else {
            manager->SendTaskReminder();
        }
        ASSERT_EQ(package.sent.size(), 1u);
        EXPECT_EQ(package.sent[0].second.fireTime, c.expected);
        EXPECT_TRUE(log.Contains("Notification time " + engine::FormatDateTime(c.expected)));
    }
}

// ---- what the manager asks of the package ----

TEST_F(RemindersTest, TheDailyReminderReplacesAllOthersWithOneOfItsTexts) {
    RecordingPackage package;
    engine::GameObject* object = engine::GameObject::Create("NotificationManager");
    auto* manager = object->AddComponent<NotificationManager>();
    manager->package = &package;
    harness_.Frame();  // the first frame fills the texts and schedules the daily reminder
    EXPECT_EQ(NotificationManager::Instance, manager);
    // The order matters: the channel is made before anything is sent on it, and the cancelling
    // comes before the send, or it would remove the new reminder as well.
    EXPECT_THAT(package.calls, ElementsAre("delete sicbo_notification", "register sicbo_notification",
                                           "cancel scheduled", "cancel all", "send sicbo_notification"));
    ASSERT_EQ(package.channels.size(), 1u);
    EXPECT_EQ(package.channels[0].name, "Sicbo");
    EXPECT_EQ(package.channels[0].description, "app notifications");
    EXPECT_EQ(package.channels[0].importance, 4);
    // This reference points into package.sent, which grows in the loop below and may move its
    // elements, so it must not be used after that.
    const LocalNotification& n = package.sent[0].second;
    EXPECT_EQ(n.title, "Sic Bo");
    EXPECT_EQ(n.smallIcon, "sicbo_1");
    EXPECT_EQ(n.largeIcon, "sicbo_2");
    EXPECT_EQ(n.fireTime, MakeDateTime(2024, 5, 1, 19, 10, 0));

    std::set<std::string> texts;
    // Enough draws for each of the five texts to turn up: if they are drawn evenly, one given text
    // is missed with a chance of 0.8 to the power of 300.
    for (int i = 0; i < 300; ++i) manager->SendNotificationAndroid();
    for (const auto& [channel, sent] : package.sent) texts.insert(sent.text);
    EXPECT_THAT(texts, ::testing::UnorderedElementsAre("Table is missing bets", "Lets Play together",
                                                       "Big bets ...Newer tables ...waiting for you.",
                                                       "Find your friends online and play with them.",
                                                       "Dealer is rolling numbers ....check your luck now."));
}

TEST_F(RemindersTest, TheTaskReminderGoesOnItsOwnChannelAndCancelsNothing) {
    RecordingPackage package;
    auto* manager = engine::GameObject::Create("m")->AddComponent<NotificationManager>();
    manager->package = &package;
    std::set<std::string> texts;
    // No frame has run, so the manager's start, with its cancels and its daily reminder, stays out
    // of the recorded calls.
    for (int i = 0; i < 200; ++i) manager->SendTaskReminder();
    for (const auto& [channel, sent] : package.sent) {
        EXPECT_EQ(channel, "sicbo_notification1");
        texts.insert(sent.text);
    }
    EXPECT_EQ(std::count(package.calls.begin(), package.calls.end(), "cancel scheduled"), 0);
    EXPECT_THAT(texts, ::testing::UnorderedElementsAre("You're Daily Task is ready", "You Daily tasks are pending",
                                                       "Complete task to claim your reward",
                                                       "Checkout the DailyTask for today"));
}

// ---- timers, the switch, and no session manager ----

TEST_F(RemindersTest, AUserTimerHoldsEachReminderAndTheSwitchOffRemovesThem) {
    NotificationManager* manager = MakeReminders(fakeSystemctl_);
    manager->SendTaskReminder();
    // A unit's name holds its channel and its due date and time, so these two names also state
    // when each reminder is due.
    const std::string daily = "sicbo-reminder-sicbo_notification-20240501-191000";
    const std::string task = "sicbo-reminder-sicbo_notification1-20240501-100000";
    // The daily units sort first because "-" comes before "1" in the character order, and
    // ".service" comes before ".timer".
    EXPECT_THAT(ReminderUnits(dir_ / "units"),
                ElementsAre(daily + ".service", daily + ".timer", task + ".service", task + ".timer"));
    EXPECT_THAT(ReadFile(dir_ / "units" / (daily + ".timer")),
                ::testing::HasSubstr("OnCalendar=2024-05-01 19:10:00\n"));
    // Matched as one piece because the order counts: systemd has to reload before it knows the new
    // unit files, and only then can the timer be enabled.
    EXPECT_THAT(SystemctlCalls(),
                ::testing::HasSubstr("--user daemon-reload\n--user enable --now " + daily + ".timer\n"));
    // The daily reminder is entry 0, since the frame in MakeReminders scheduled it before the task
    // reminder was asked for.
    ASSERT_EQ(desktop_->scheduled().size(), 2u);
    EXPECT_EQ(desktop_->scheduled()[0].unit, daily);

    // The stored switch is off: the next start's profile load cancels everything.
    engine::PlayerPrefs::SetString("_notifications", "False");
    // Loading the profile is what applies the stored switch; writing the preference alone cancels
    // nothing in this test.
    LocalPlayer::LoadLocalPlayer();
    EXPECT_FALSE(manager->isNotificationEnabled);
    EXPECT_TRUE(ReminderUnits(dir_ / "units").empty());
    EXPECT_TRUE(desktop_->scheduled().empty());
    EXPECT_THAT(SystemctlCalls(), ::testing::HasSubstr("--user disable --now " + task + ".timer\n"));
    // The last call is a reload, so that systemd also forgets the units whose files are gone.
    EXPECT_THAT(SystemctlCalls(), ::testing::EndsWith("--user daemon-reload\n"));

    // Switched on again (the settings panel), the daily reminder is back.
    manager->RescheduleAllNotification();
    // Only the daily pair returns; the task reminder is not part of this rescheduling.
    EXPECT_THAT(ReminderUnits(dir_ / "units"), ElementsAre(daily + ".service", daily + ".timer"));
    manager->CancleNotification();
    EXPECT_TRUE(ReminderUnits(dir_ / "units").empty());
}

TEST_F(RemindersTest, WithNoSessionManagerTheFailureIsLoggedAndTheGameShowsTheReminderItself) {
    testing::NotificationBus& bus = testing::NotificationBus::Shared();
    ASSERT_TRUE(bus.ok()) << bus.error();
    size_t before = bus.arrived().size();
    // Two ways to fail: "false" starts but exits with an error, while the second path cannot be
    // started at all. Both must end in the same fallback.
    const std::vector<std::string> failing = {"false", (dir_ / "no-such-systemctl").string()};
    for (const auto& systemctl : failing) {
        SCOPED_TRACE(systemctl);
        // The previous round left the clock at 19:10, so it goes back to before the due time.
        harness_.clock().Set(MakeDateTime(2024, 5, 1, 9, 0, 0));
        engine::LogCapture log;
        MakeReminders(systemctl);
        EXPECT_TRUE(log.Contains("Reminder timer sicbo-reminder-sicbo_notification-20240501-191000 not scheduled"));
        // The failed attempt must leave no unit files behind, or a later reload could pick them up
        // and show the reminder a second time.
        EXPECT_TRUE(ReminderUnits(dir_ / "units").empty());
        ASSERT_EQ(desktop_->scheduled().size(), 1u);
        // An empty unit name marks a reminder that no timer holds and that the game has to show
        // itself.
        EXPECT_EQ(desktop_->scheduled()[0].unit, "");
        // Copied now, because the entry is gone from the schedule once the reminder has been
        // shown.
        const std::string text = desktop_->scheduled()[0].notification.text;

        harness_.RunFor(2.0);  // the game plays on; nothing shows before its time
        EXPECT_EQ(bus.arrived().size(), before);
        harness_.clock().Set(MakeDateTime(2024, 5, 1, 19, 10, 0));
        harness_.Frame();
        ASSERT_TRUE(bus.WaitFor(before + 1));
        const auto arrived = bus.arrived().back();
        EXPECT_EQ(arrived.summary, "Sic Bo");
        EXPECT_EQ(arrived.body, text);
        EXPECT_EQ(arrived.icon, "sicbo_1");
        EXPECT_EQ(arrived.image, "sicbo_2");
        EXPECT_TRUE(desktop_->scheduled().empty());
        // Removes this round's reminders before the next round makes its own. The frame after it
        // also gives a second showing the chance to happen before the count is checked.
        engine::Destroy(desktop_->gameObject());
        harness_.Frame();
        ASSERT_EQ(bus.arrived().size(), before + 1);  // shown once
        // The shared bus keeps this round's arrival, so the baseline moves up with it.
        ++before;
    }
}

TEST_F(RemindersTest, TheTimersCommandShowsTheReminderWithTheGameClosed) {
    testing::NotificationBus& bus = testing::NotificationBus::Shared();
    ASSERT_TRUE(bus.ok()) << bus.error();
    NotificationManager* manager = MakeReminders(fakeSystemctl_);
    // Holds the characters that are special in a unit file: quotes, a percent sign, a dollar name,
    // a backslash, a line break and a semicolon. Only the line break may change, to a space, since
    // the command has to stay on one line.
    const std::string text = "He said \"50% off\" for $HOME \\ now\nand later; rm -rf ~";
    manager->SendCustomeNotification(10, 0, text);
    const std::string unit = "sicbo-reminder-sicbo_notification1-20240501-100000.service";
    const auto words = ExecStartWords(ReadFile(dir_ / "units" / unit));
    const std::string shown = "He said \"50% off\" for $HOME \\ now and later; rm -rf ~";
    EXPECT_THAT(words, ElementsAre(SICBO_GAME_PROGRAM, "--notify", "Sic Bo", shown));

    // systemd's own reading of the units, where its tools are installed: no complaint.
    const char* analyze = "/usr/bin/systemd-analyze";
    if (fs::exists(analyze)) {
        std::string complaints;
        const auto timer = (dir_ / "units" / "sicbo-reminder-sicbo_notification1-20240501-100000.timer").string();
        // Both the exit status and the output are checked, because a mere warning can leave the
        // status at 0.
        EXPECT_EQ(RunProgram({analyze, "verify", timer}, &complaints), 0) << complaints;
        EXPECT_EQ(complaints, "");
    }

    const size_t before = bus.arrived().size();
    // Starts the game program with exactly the words systemd would pass. It inherits the private
    // bus's address from the environment, so its notification lands on the test's server.
    ASSERT_EQ(RunProgram(words), 0);
    ASSERT_TRUE(bus.WaitFor(before + 1));
    EXPECT_EQ(bus.arrived().back().summary, "Sic Bo");
    EXPECT_EQ(bus.arrived().back().body, shown);
}

TEST_F(RemindersTest, WithNoNotificationServerTheFailureIsLoggedAndTheGameGoesOn) {
    // The notification library keeps its first bus for the whole program (ctest runs each test
    // in a program of its own).
    if (testing::NotificationBus::SharedMade()) GTEST_SKIP() << "a bus was made earlier in this program";
    // Names a socket that does not exist, so connecting fails. It must be set before the first
    // reminder is shown, because the library keeps the connection it makes first.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "no-bus").string()).c_str(), 1);
    // "false" makes the timers fail as well, which puts the reminders into the game's own
    // schedule, where a failed showing can be observed.
    NotificationManager* manager = MakeReminders("false");
    engine::LogCapture log;
    manager->SendCustomeNotification(8, 59, "now");  // 08:59 has passed: tomorrow, in the game's schedule
    // By now the daily reminder of 1 May at 19:10 is overdue too, so the empty schedule below
    // shows that both were dropped after failing, not kept for another try.
    harness_.clock().Set(MakeDateTime(2024, 5, 2, 8, 59, 0));
    harness_.RunFor(0.5);
    EXPECT_TRUE(log.Contains("Reminder not shown"));
    EXPECT_TRUE(desktop_->scheduled().empty());
    // Further frames after the failure show that the game keeps running.
    harness_.RunFor(0.5);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace sicbo

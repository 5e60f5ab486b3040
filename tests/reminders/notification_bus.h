#pragma once
// A private session bus for the reminders' tests: a dbus-daemon of its own (its address put in
// DBUS_SESSION_BUS_ADDRESS) and a small notification server on it that records what arrives.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sicbo::testing {

struct ArrivedNotification {
    std::string appName, icon, summary, body, image;
};

class NotificationBus {
public:
    // Starts the bus and the server; ok() false (with error()) when either did not come up.
    NotificationBus();
    ~NotificationBus();
    NotificationBus(const NotificationBus&) = delete;
    NotificationBus& operator=(const NotificationBus&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }
    std::vector<ArrivedNotification> arrived() const;
    // Waits until at least `count` notifications arrived; false on timeout.
    bool WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The one bus of this test program (the notification library keeps its first connection
    // for the whole process), made on first use and stopped when the program ends.
    static NotificationBus& Shared();
    static bool SharedMade();

    struct Server;

private:
    std::string address_, error_;
    pid_t daemon_ = -1;
    std::unique_ptr<Server> server_;
};

}  // namespace sicbo::testing

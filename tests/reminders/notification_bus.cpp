/*
 * Runs a dbus-daemon as a child process and a minimal org.freedesktop.Notifications server on it
 * in a second thread. The constructor goes in a fixed order: spawn the daemon, read the address it
 * prints, publish that in the environment, start the server thread, and wait until its setup has
 * finished or left an error. From then on the GLib loop thread stores each Notify call under a
 * mutex, while the tests read copies through arrived() and WaitFor. The destructor stops the
 * server thread first, then the daemon.
 */
#include "notification_bus.h"

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <thread>

extern char** environ;

namespace sicbo::testing {

namespace {

// The in-arguments of Notify must agree with the format string OnCall unpacks them with; GDBus
// checks incoming calls against this description before they reach OnCall.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

}  // namespace

// The mutex guards what the loop thread and the tests share while the server runs. The error needs
// no lock: it is written before the ready promise is set and read after it.
struct NotificationBus::Server {
    mutable std::mutex mutex;
    std::vector<ArrivedNotification> arrived;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = nullptr;
    std::string error;
    std::thread thread;
    uint32_t nextId = 1;

    ~Server() {
        // Run makes the context its thread's own, so this call queues the quit for that thread,
        // even if the loop has yet to start. Once Run has left the context, the quit simply runs
        // here.
        g_main_context_invoke(
            context,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop);
        // The thread uses the connection, loop and context until it ends, so they are released
        // only after the join.
        if (thread.joinable()) thread.join();
        if (connection) g_object_unref(connection);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* params, GDBusMethodInvocation* call, gpointer self) {
        auto* server = static_cast<Server*>(self);
        const std::string name = method;
        if (name == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            GVariant* actions = nullptr;
            GVariant* hints = nullptr;
            gint32 timeout = 0;
            // The "&s" strings point into params and are not freed, while the "@" values are new
            // references that need the two unrefs below. The image string points into hints, so it
            // is copied before hints is released.
            g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                          &timeout);
            ArrivedNotification n{app, icon, summary, body, {}};
            const gchar* image = nullptr;
            if (g_variant_lookup(hints, "image-path", "&s", &image)) n.image = image;
            g_variant_unref(actions);
            g_variant_unref(hints);
            // The notification is stored before the reply goes out, so a client that has its id
            // back can already be found in arrived().
            std::lock_guard lock(server->mutex);
            server->arrived.push_back(n);
            g_dbus_method_invocation_return_value(call, g_variant_new("(u)", server->nextId++));
        } else if (name == "GetCapabilities") {
            const gchar* caps[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "test", "sicbo", "1", "1.2"));
        } else {
            g_dbus_method_invocation_return_value(call, nullptr);
        }
    }

    // On the server's thread: connect, export the object, own the name; then serve.
    void Run(const std::string& address, std::promise<void>* ready) {
        // GDBus delivers calls on the context that was the thread's default when the object was
        // registered, so the push has to come before that.
        g_main_context_push_thread_default(context);
        GError* err = nullptr;
        connection =
            g_dbus_connection_new_for_address_sync(address.c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, &err);
        GDBusNodeInfo* node = connection ? g_dbus_node_info_new_for_xml(kIntrospection, &err) : nullptr;
        static const GDBusInterfaceVTable vtable = {&Server::OnCall, nullptr, nullptr, {}};
        if (node && g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", node->interfaces[0],
                                                      &vtable, this, nullptr, &err) > 0) {
            // The name is requested only after the object is registered, so a client that finds
            // the name also finds something to call.
            GVariant* owned = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
            if (owned) g_variant_unref(owned);
        }
        if (node) g_dbus_node_info_unref(node);
        if (err) {
            error = err->message;
            g_error_free(err);
        }
        // Set on success and failure alike, since the constructor would otherwise wait forever.
        // After an error the loop is not run, so the thread ends and can be joined.
        ready->set_value();
        if (error.empty()) g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    }
};

NotificationBus::NotificationBus() {
    int out[2];
    if (pipe(out) != 0) {
        error_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"), const_cast<char*>("--nofork"),
                    const_cast<char*>("--print-address"), nullptr};
    const int spawned = posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or the read loop below would never see end of
    // file if the daemon died without printing an address.
    close(out[1]);
    if (spawned != 0) {
        // Keeps the destructor from signalling and waiting for a process that was never started.
        daemon_ = -1;
        close(out[0]);
        error_ = "dbus-daemon could not be started";
        return;
    }
    // Reads single bytes up to the newline; the daemon stays alive with its output open, so
    // waiting for end of file would hang.
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(out[0]);
    if (address_.empty()) {
        error_ = "dbus-daemon printed no address";
        return;
    }
    // Set before the tests can send anything, because client libraries look the address up when
    // they connect; programs started later inherit it too.
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    server_ = std::make_unique<Server>();
    std::promise<void> ready;
    // The thread borrows the local promise by reference, so the constructor has to wait for it
    // before returning.
    server_->thread = std::thread([this, &ready] { server_->Run(address_, &ready); });
    ready.get_future().wait();
    if (!server_->error.empty()) error_ = "the notification server did not start: " + server_->error;
}

NotificationBus::~NotificationBus() {
    server_.reset();
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

namespace {
// Kept apart from the static bus so that SharedMade can answer without creating one.
bool sharedMade = false;
}

NotificationBus& NotificationBus::Shared() {
    sharedMade = true;
    static NotificationBus bus;
    return bus;
}

bool NotificationBus::SharedMade() { return sharedMade; }

std::vector<ArrivedNotification> NotificationBus::arrived() const {
    // No server exists when the constructor gave up early. Otherwise the list is copied under the
    // lock, so callers can go through it while more arrive.
    if (!server_) return {};
    std::lock_guard lock(server_->mutex);
    return server_->arrived;
}

bool NotificationBus::WaitFor(size_t count, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Polls every 10 ms against the steady clock, so the manual clock the tests move has no
    // influence on the timeout.
    while (std::chrono::steady_clock::now() < end) {
        if (arrived().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace sicbo::testing

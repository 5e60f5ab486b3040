/*
 * Turns the settings into a configuration and runs the web API from it. The constructor opens the
 * store, the optional shared state and the social check, and builds the service over them; Start
 * then puts an HTTP server in front, which hands each request to ApiService::Handle. Where there
 * is no shared state, a background thread reloads the rankings at a fixed interval. Stop ends that
 * thread first and the HTTP server after it.
 */
#include "server/api/api_server.h"

#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "common/settings.h"
#include "server/api/http_fetch.h"

namespace sicbo::server {

// Fetches nothing yet: the returned function holds its own copy of the URL and asks anew on each
// call. A failed fetch or a status other than 200 gives nullopt.
std::function<std::optional<std::string>()> GameMetricsFrom(const std::string& url) {
    return [url]() -> std::optional<std::string> {
        auto r = Fetch("GET", url, "", {}, 2000);
        if (!r.ok || r.status != 200) return std::nullopt;
        return r.body;
    };
}

ApiServerConfig ApiConfigFromSettings(const Settings& s) {
    ApiServerConfig c;
    c.http.address = s.GetString("server.api.address", "127.0.0.1");
    c.http.port = static_cast<uint16_t>(s.GetInt("server.api.port", 8080));
    c.http.threads = static_cast<int>(s.GetInt("server.api.threads", 0));
    c.http.blockingThreads = static_cast<int>(s.GetInt("server.api.writeThreads", 64));
    auto maxBody = s.GetInt("server.api.maxBodyBytes", 65536);
    // Zero or a negative number would turn into a useless or huge size_t, so both fall back to the
    // default.
    c.http.maxBodyBytes = maxBody > 0 ? static_cast<size_t>(maxBody) : 65536;
    c.store.url = s.GetString("server.api.db", "");
    c.store.dataDir = s.GetString("server.api.dataDir", "");
    c.store.busyTimeoutMs = static_cast<int>(s.GetInt("server.api.busyTimeoutMs", 5000));
    c.store.poolSize = static_cast<int>(s.GetInt("server.api.dbPoolSize", 8));
    c.store.schema = s.GetString("server.api.dbSchema", "");
    auto boardSize = s.GetInt("server.api.boardSize", 100);
    c.api.boardSize = boardSize > 0 ? static_cast<size_t>(boardSize) : 100;
    c.api.operatorKey = s.GetString("server.api.operatorKey", "");
    // The console's live rooms: this server asks the game server (the browser never does).
    const std::string metrics =
        s.GetString("server.api.gameMetricsUrl",
                    "http://127.0.0.1:" + std::to_string(s.GetInt("server.game.port", 5566)) + "/metrics");
    // An empty URL in the settings leaves gameMetrics unset; a missing one gets the local address
    // built above.
    if (!metrics.empty()) c.api.gameMetrics = GameMetricsFrom(metrics);
    c.api.serviceKey = s.GetString("server.serviceKey", "");
    auto lifetime = s.GetInt("server.api.gameTicketSeconds", c.api.ticketLifetimeSeconds);
    // Only 1 to 86400 seconds are accepted: 0 or 90000 keeps the default, not the nearest bound.
    c.api.ticketLifetimeSeconds = lifetime > 0 && lifetime <= 86400 ? lifetime : c.api.ticketLifetimeSeconds;
    // The fallback serves twice, for a missing key and for a value of zero or less.
    auto pageSize = [&](const char* key, size_t fallback) {
        auto v = s.GetInt(key, static_cast<int64_t>(fallback));
        return v > 0 ? static_cast<size_t>(v) : fallback;
    };
    c.api.giftPageSize = pageSize("server.api.giftPageSize", c.api.giftPageSize);
    c.api.feedbackPageSize = pageSize("server.api.feedbackPageSize", c.api.feedbackPageSize);
    c.api.giftsPerDay =
        static_cast<int64_t>(pageSize("server.api.giftsPerDay", static_cast<size_t>(c.api.giftsPerDay)));
    // Burst and rate fall back separately, so the settings may change one and keep the other's
    // default.
    auto limit = [&](const char* burst, const char* perMinute, RateLimit fallback) {
        return RateLimit{s.GetInt(burst, fallback.burst), s.GetDouble(perMinute, fallback.perMinute)};
    };
    c.api.registrations =
        limit("server.api.registrationBurst", "server.api.registrationsPerMinute", c.api.registrations);
    c.api.posts = limit("server.api.postBurst", "server.api.postsPerMinute", c.api.posts);
    c.api.adRequests = limit("server.api.adRequestBurst", "server.api.adRequestsPerMinute", c.api.adRequests);
    c.api.ads = HouseAdsFromSettings(s, std::filesystem::path(Settings::DefaultPath()).parent_path().string());
    for (const auto& proxy : s.Get("server.api.trustedProxies")) {
        if (proxy.is_string()) c.api.trustedProxies.push_back(proxy.get<std::string>());
    }
    c.boardRefreshSeconds = static_cast<int>(s.GetInt("server.api.boardRefreshSeconds", 30));
    return c;
}

// Members are destroyed in reverse order, so the HTTP server goes before the service it calls, and
// the service before the social check, the shared state and the store it was built on. Keep that
// order when adding fields.
struct ApiServer::Impl {
    ApiServerConfig config;
    std::unique_ptr<store::Store> store;
    std::unique_ptr<store::SharedState> shared;  // several servers on one PostgreSQL store
    std::shared_ptr<SocialCheck> social;
    std::unique_ptr<ApiService> service;
    std::unique_ptr<HttpServer> http;

    std::mutex mu;
    std::condition_variable cv;
    bool stopping = false;
    std::thread refresher;

    void RefreshLoop() {
        std::unique_lock lock(mu);
        // True as soon as stopping is set, which ends the loop without waiting out the interval;
        // false when the interval has passed, which runs a reload. A spurious wake-up does
        // neither.
        while (!cv.wait_for(lock, std::chrono::seconds(config.boardRefreshSeconds), [&] { return stopping; })) {
            // The lock is released during the reload so that Stop can set its flag meanwhile;
            // Stop's join still waits for the reload to finish.
            lock.unlock();
            try {
                service->RefreshBoards();
            } catch (const store::StoreError& e) {
                std::cerr << "api: ranking reload failed: " << e.what() << "\n";
            }
            lock.lock();
        }
    }
};

ApiServer::ApiServer(ApiServerConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
    impl_->store = store::OpenStore(impl_->config.store);
    impl_->shared = store::OpenSharedState(impl_->config.store);
    // Must come before the service is built, since config.api is what carries the pointer to it.
    // Impl stays the owner.
    if (impl_->shared) impl_->config.api.shared = impl_->shared.get();
    // A social check handed in with the configuration wins over the one from the settings.
    impl_->social = impl_->config.social ? impl_->config.social
                                         : std::shared_ptr<SocialCheck>(SocialCheckFromSettings(Settings::Global()));
    impl_->service = std::make_unique<ApiService>(*impl_->store, *impl_->social, impl_->config.api);
}

// The refresher must be joined before Impl goes: destroying a joinable std::thread ends the
// program.
ApiServer::~ApiServer() { Stop(); }

bool ApiServer::Start(std::string* error) {
    // The handler keeps this plain pointer, which holds because Impl destroys the HTTP server
    // before the service.
    auto* service = impl_->service.get();
    // Requests that change something wait for durable writes; reads must not queue behind them.
    impl_->config.http.blocking = [](const HttpRequest& r) { return r.method != "GET"; };
    impl_->http = std::make_unique<HttpServer>(impl_->config.http,
                                               [service](const HttpRequest& r) { return service->Handle(r); });
    // On failure the refresher is not started, and Stop copes with that through joinable.
    if (!impl_->http->Start(error)) return false;
    // A shared store's feed keeps the ranking current; the reload is for a store without one.
    if (impl_->config.boardRefreshSeconds > 0 && !impl_->shared)
        impl_->refresher = std::thread([this] { impl_->RefreshLoop(); });
    return true;
}

void ApiServer::Stop() {
    {
        std::lock_guard lock(impl_->mu);
        // Set under the mutex, so the refresher cannot check the flag, miss the change and then
        // sleep through the notification.
        impl_->stopping = true;
    }
    impl_->cv.notify_all();
    if (impl_->refresher.joinable()) impl_->refresher.join();
    // Reached twice when a caller stops the server and the destructor follows, so HttpServer::Stop
    // has to bear a repeated call.
    if (impl_->http) impl_->http->Stop();
}

uint16_t ApiServer::port() const { return impl_->http ? impl_->http->port() : 0; }

std::string ApiServer::baseUrl() const {
    // The address is the configured one, the port the HTTP server's; before Start the URL ends in
    // ":0/".
    return "http://" + impl_->config.http.address + ":" + std::to_string(port()) + "/";
}

store::Store& ApiServer::store() { return *impl_->store; }
ApiService& ApiServer::service() { return *impl_->service; }

}  // namespace sicbo::server

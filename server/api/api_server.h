#pragma once
// The running web API: store, social check, service, HTTP server and the periodic reload of
// the ranking, configured from the settings (server.api.*) and the command line.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/api/api_service.h"
#include "server/api/http_server.h"
#include "server/api/social_check.h"
#include "server/store/store.h"

namespace sicbo {
class Settings;
}

namespace sicbo::server {

struct ApiServerConfig {
    HttpServerOptions http;
    store::StoreConfig store;
    ApiOptions api;
    int boardRefreshSeconds = 30;         // reload of the ranking from the store; 0 = never (unused on PostgreSQL)
    std::shared_ptr<SocialCheck> social;  // nullptr: as the settings say
};

ApiServerConfig ApiConfigFromSettings(const Settings& settings);
// The console's live figures, read from the game server's /metrics at `url`.
std::function<std::optional<std::string>()> GameMetricsFrom(const std::string& url);

class ApiServer {
public:
    // Opens the store; throws store::StoreError.
    explicit ApiServer(ApiServerConfig config);
    ~ApiServer();
    bool Start(std::string* error);
    void Stop();
    uint16_t port() const;
    std::string baseUrl() const;  // "http://address:port/"
    store::Store& store();
    ApiService& service();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::server

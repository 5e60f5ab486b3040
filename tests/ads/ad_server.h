#pragma once
// The web API with house ads on a loopback port for the ads' tests, its store in a folder of
// its own.
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/settings.h"
#include "server/api/api_server.h"

namespace sicbo::testing {

inline const char* const kRewarded = "house-rewarded-1";
inline const char* const kInterstitial = "house-interstitial-1";

// The shipped units and promotions, read as the server reads them.
inline server::HouseAdsOptions ShippedAds() {
    return server::HouseAdsFromSettings(Settings::Global(),
                                        std::filesystem::path(Settings::DefaultPath()).parent_path().string());
}

// A web API with house ads on a loopback port, its store in a folder of its own.
class AdServer {
public:
    explicit AdServer(server::HouseAdsOptions ads) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("sicbo-ads-" + std::to_string(::getpid()) + "-" + std::to_string(++n_));
        server::ApiServerConfig c;
        c.http.port = 0;
        c.http.threads = 2;
        c.store.dataDir = folder_.string();
        c.boardRefreshSeconds = 0;
        c.api.ads = std::move(ads);
        c.api.adRequests = server::RateLimit{0, 0};
        server_ = std::make_unique<server::ApiServer>(c);
        std::string error;
        if (!server_->Start(&error)) ADD_FAILURE() << error;
    }
    ~AdServer() {
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string host() const { return server_->baseUrl(); }
    store::AdCounts Counts(const std::string& unit) {
        for (const auto& c : server_->store().AdCountsByUnit()) {
            if (c.unit == unit) return c;
        }
        return store::AdCounts{unit};
    }

private:
    static inline int n_ = 0;
    std::filesystem::path folder_;
    std::unique_ptr<server::ApiServer> server_;
};

}  // namespace sicbo::testing

#pragma once
// The operator's own ad network, served by the web API: ad units (ids from the settings) whose
// creatives are the operator's promotions of its sibling games (a picture, a title and the
// game's store page), and the count of what became of each view.
//
//   GET  /ads/7/{unit}              a creative for the unit and a fresh view token
//   GET  /adpicture/7/{n}           the picture of promotion n (PNG or JPEG bytes)
//   POST /adevent                   {"view": token, "event": "impression" | "completion" | "reward"}
//   GET  /operator/adcounts         views served, impressions, completions and rewards per unit
//                                   [operator key]
//
// A view moves forward one stage at a time (served, shown, completed, rewarded) and each stage
// is counted once: an event out of order, a repeated one, a reward on an interstitial unit or
// an unknown token is refused and counts nothing. The counts are figures for the operator and
// nothing else: no path here touches an account or a balance (the game pays the rewarded
// video's chips itself and uploads its balance as always).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/api/http_types.h"
#include "server/store/store.h"
#include "webapi/ad_records.h"

namespace sicbo {
class Settings;
}

namespace sicbo::server {

using webapi::kMaxAdPictureBytes;
using webapi::kMaxAdTitleChars;

struct AdPromotion {
    std::string title;    // 1 to kMaxAdTitleChars characters of UTF-8
    std::string store;    // the sibling game's store page (webapi::ValidAdLink)
    std::string picture;  // the picture's bytes: PNG or JPEG, at most kMaxAdPictureBytes
};

struct HouseAdsOptions {
    std::map<std::string, std::string> units;  // unit id -> "interstitial" or "rewarded"
    std::vector<AdPromotion> promotions;
};

// Why the promotion cannot be served ("" when it can).
std::string AdPromotionProblem(const AdPromotion& promotion);

// server.api.ads: "units" (id -> format) and "promotions" ([{title, store, picture}], the
// picture a file named relative to the settings file's folder, the store a sibling game of
// links.siblingApps or a link). Units and promotions that do not pass are left out, logged.
HouseAdsOptions HouseAdsFromSettings(const Settings& settings, const std::string& settingsDir);

class HouseAds {
public:
    HouseAds(store::Store& store, HouseAdsOptions options);
    HttpResponse Serve(const std::string& unit, int64_t now);
    HttpResponse Picture(const std::string& index) const;
    HttpResponse Report(const std::string& body);
    HttpResponse Counts();

private:
    store::Store& store_;
    HouseAdsOptions options_;
    std::shared_ptr<std::atomic<uint64_t>> next_;  // the promotion served next
};

}  // namespace sicbo::server

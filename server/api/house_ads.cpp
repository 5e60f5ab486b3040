/*
 * Serves the configured promotions in rotation and counts what becomes of each view. The settings
 * are checked once, and entries that fail are logged and left out. Serve then stores a view under
 * a fresh id and sends that id with the creative; the client fetches the image through Picture and
 * names the id again in Report, which moves the view one stage at a time from served to shown,
 * completed and rewarded. Counts sums up the stored views by unit.
 */
#include "server/api/house_ads.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "common/json_record.h"
#include "common/settings.h"
#include "common/utf8.h"
#include "server/api/account_keys.h"
#include "server/api/strict_body.h"
#include "webapi/ad_records.h"

namespace sicbo::server {
namespace {

constexpr const char* kInterstitial = "interstitial";
constexpr const char* kRewarded = "rewarded";

using webapi::AdCreative;
using webapi::AdCreativeReply;
using webapi::AdEvent;

struct AdCountRow {
    std::string unit, format;
    int64_t served = 0, impressions = 0, completions = 0, rewards = 0;
};
SICBO_JSON_RECORD(AdCountRow, unit, format, served, impressions, completions, rewards)

struct AdCountsReply {
    std::string message;
    std::vector<AdCountRow> payload;
    bool success = true;
};
SICBO_JSON_RECORD(AdCountsReply, message, payload, success)

bool IsPicture(const std::string& bytes) {
    // Only the leading signature is compared, 8 bytes for PNG and 3 for JPEG; the rest of the
    // image is not decoded. Input shorter than a signature does not match it.
    static const std::string png("\x89PNG\r\n\x1a\n", 8);
    static const std::string jpeg("\xFF\xD8\xFF", 3);
    return bytes.compare(0, png.size(), png) == 0 || bytes.compare(0, jpeg.size(), jpeg) == 0;
}

// The file's bytes, or "" when it cannot be read or is larger than the bound.
std::string ReadPicture(const std::filesystem::path& path) {
    // With the error code, a missing file is reported in ec instead of thrown, so one bad path
    // does not stop the loading of the others.
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxAdPictureBytes) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Returns "" for a usable promotion, otherwise the reason as text for the log.
std::string AdPromotionProblem(const AdPromotion& p) {
    if (!ValidUtf8(p.title) || p.title.empty() || Utf8Chars(p.title) > kMaxAdTitleChars)
        return "the title must be 1 to " + std::to_string(kMaxAdTitleChars) + " characters of UTF-8";
    if (!webapi::ValidAdLink(p.store)) return "the store link must be an http(s) link of at most 256 bytes";
    if (p.picture.empty() || p.picture.size() > kMaxAdPictureBytes || !IsPicture(p.picture))
        return "the picture must be a PNG or JPEG file of at most " + std::to_string(kMaxAdPictureBytes) + " bytes";
    return "";
}

HouseAdsOptions HouseAdsFromSettings(const Settings& s, const std::string& settingsDir) {
    HouseAdsOptions o;
    const auto& units = s.Get("server.api.ads.units");
    if (units.is_object()) {
        for (const auto& [id, format] : units.items()) {
            // A format that is not a string becomes "" and so fails the check below like an
            // unknown one.
            const std::string f = format.is_string() ? format.get<std::string>() : "";
            if (!webapi::ValidAdUnitId(id) || (f != kInterstitial && f != kRewarded)) {
                std::cerr << "api: ad unit '" << id.substr(0, 80) << "' left out: ids are 1 to 64 of [A-Za-z0-9_-], "
                          << "formats \"interstitial\" or \"rewarded\"\n";
                continue;
            }
            o.units[id] = f;
        }
    }
    for (const auto& entry : s.Get("server.api.ads.promotions")) {
        if (!entry.is_object()) continue;
        AdPromotion p;
        p.title = entry.value("title", "");
        std::string store = entry.value("store", "");
        // A sibling game's name stands for its store page.
        p.store = s.GetString("links.siblingApps." + store, store);
        // A relative path counts from the settings directory, not from the process's working
        // directory.
        std::filesystem::path file = entry.value("picture", "");
        if (file.is_relative()) file = std::filesystem::path(settingsDir) / file;
        p.picture = ReadPicture(file);
        // An unreadable or oversized picture arrives here as "" and is refused by the check for an
        // empty one.
        if (auto problem = AdPromotionProblem(p); !problem.empty()) {
            std::cerr << "api: promotion '" << p.title.substr(0, 80) << "' left out: " << problem << "\n";
            continue;
        }
        o.promotions.push_back(std::move(p));
    }
    return o;
}

// The counter sits behind a shared pointer because an atomic itself can be neither copied nor
// moved. It starts at 0, so the first ad served is the first promotion.
HouseAds::HouseAds(store::Store& store, HouseAdsOptions options)
    : store_(store), options_(std::move(options)), next_(std::make_shared<std::atomic<uint64_t>>(0)) {}

HttpResponse HouseAds::Serve(const std::string& unit, int64_t now) {
    if (!webapi::ValidAdUnitId(unit)) return Error(400, "ad unit ids are 1 to 64 of [A-Za-z0-9_-]");
    auto it = options_.units.find(unit);
    if (it == options_.units.end()) return Error(404, "no such ad unit");
    if (options_.promotions.empty()) return Error(404, "no fill: no promotion to show");
    // The atomic increment gives concurrent requests different counter values. With 3 promotions
    // the indexes run 0, 1, 2, 0; all units draw on the same sequence.
    const size_t index = static_cast<size_t>(next_->fetch_add(1) % options_.promotions.size());
    const auto& promotion = options_.promotions[index];
    store::AdView view{NewAccountKey(), unit, store::AdStage::Served, now};
    // Stored before the answer goes out, because Report looks the view up by the id the client
    // receives.
    store_.AddAdView(view);
    AdCreativeReply out;
    out.message = "ad served";
    out.success = true;
    // The picture path carries the promotion's position in the list, which Picture uses to find it
    // again, so the list must keep its order while ads are out.
    out.payload = AdCreative{
        unit, it->second, promotion.title, "adpicture/7/" + std::to_string(index), promotion.store, view.view};
    return HttpResponse{200, json::ToJson(out)};
}

HttpResponse HouseAds::Picture(const std::string& index) const {
    // At most 4 digits keeps std::stoul from overflowing, and the digit check keeps it from
    // throwing; "0007" is read as 7.
    if (index.empty() || index.size() > 4 ||
        !std::all_of(index.begin(), index.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return Error(400, "picture numbers are decimal digits");
    const auto n = std::stoul(index);
    if (n >= options_.promotions.size()) return Error(404, "no such picture");
    const std::string& bytes = options_.promotions[n].picture;
    HttpResponse r{200, bytes};
    // Relies on the picture having passed AdPromotionProblem: it is not empty and is either PNG or
    // JPEG, so the first byte tells which.
    r.contentType = bytes[0] == '\x89' ? "image/png" : "image/jpeg";
    return r;
}

HttpResponse HouseAds::Report(const std::string& body) {
    AdEvent e;
    const FieldBound bounds[] = {{"view", Form::Bytes, webapi::kAdViewBytes, webapi::kAdViewBytes},
                                 {"event", Form::Bytes, 1, 16}};
    if (auto err = ReadStrict(body, e, bounds)) return Error(400, *err);
    // Each event names the one stage it may start from, so a view cannot skip a step.
    store::AdStage from{}, to{};
    if (e.event == "impression") {
        from = store::AdStage::Served, to = store::AdStage::Shown;
    } else if (e.event == "completion") {
        from = store::AdStage::Shown, to = store::AdStage::Completed;
    } else if (e.event == "reward") {
        from = store::AdStage::Completed, to = store::AdStage::Rewarded;
    } else {
        return Error(400, "event must be \"impression\", \"completion\" or \"reward\"");
    }
    auto view = store_.GetAdView(e.view);
    if (!view) return Error(404, "no such ad view");
    // Only the reward depends on the unit's format; impressions and completions count for
    // interstitials too. The format comes from the current settings, so a view of a unit since
    // removed earns nothing.
    if (to == store::AdStage::Rewarded) {
        auto unit = options_.units.find(view->unit);
        if (unit == options_.units.end() || unit->second != kRewarded)
            return Error(400, "only a rewarded unit's view earns a reward");
    }
    if (!store_.AdvanceAdView(e.view, from, to)) {
        // The stage read earlier only picks the message, and the comparison needs AdStage to be
        // declared in the order of progress. A second impression finds Shown >= Shown and is
        // called already counted; a completion on a view still at Served is called too early.
        return Error(409, view->stage >= to ? "this view has already counted that event"
                                            : "this view has not reached the stage before that event");
    }
    return HttpResponse{200, json::Json{{"message", "counted"}, {"success", true}}.dump()};
}

HttpResponse HouseAds::Counts() {
    AdCountsReply out;
    for (const auto& c : store_.AdCountsByUnit()) {
        // Stored views can outlast their unit's settings; such a unit keeps its row, with an empty
        // format.
        auto unit = options_.units.find(c.unit);
        out.payload.push_back(AdCountRow{c.unit, unit == options_.units.end() ? "" : unit->second, c.served,
                                         c.impressions, c.completions, c.rewards});
    }
    return HttpResponse{200, json::ToJson(out)};
}

}  // namespace sicbo::server

/*
 * Fetches a house ad in two chained web requests, first a JSON reply and then the picture it
 * names, and hands the caller either a finished creative or a reason for refusal. Load starts the
 * chain and CheckReply filters the reply before a picture is requested. Both stages park their
 * request in loading_ until its completion handler releases it. Event reports travel apart from
 * the loads, through a queue that SendNextReport empties one request at a time.
 */
#include "shell/house_ad_network.h"

#include <memory>

#include "common/json_record.h"
#include "common/utf8.h"
#include "engine/graphics.h"
#include "webapi/ad_records.h"

namespace sicbo::ads {
namespace {

constexpr double kLoadTimeoutSeconds = 10;

// CheckReply compares the reply's format with these words exactly, so they must match the server's
// spelling.
const char* FormatName(AdFormat format) { return format == AdFormat::Rewarded ? "rewarded" : "interstitial"; }

// Lower-case digits only. An empty string passes, so CheckReply tests the length as well.
bool IsHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "adpicture/7/" and 1 to 4 digits: the picture is the same server's, nowhere else.
bool IsPicturePath(const std::string& path) {
    // The path carries no host, as Load puts host_ in front: "adpicture/7/42" passes,
    // "adpicture/7/../x" and a full URL do not.
    const std::string prefix = "adpicture/7/";
    if (path.rfind(prefix, 0) != 0) return false;
    const std::string n = path.substr(prefix.size());
    return !n.empty() && n.size() <= 4 &&
           std::all_of(n.begin(), n.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

HouseAdNetwork::HouseAdNetwork(std::string host) : host_(std::move(host)) {
    if (!host_.empty() && host_.back() != '/') host_ += '/';
}

std::string HouseAdNetwork::CheckReply(const std::string& body, const std::string& unit, AdFormat format, Creative* out,
                                       std::string* picturePath) {
    // Tested before parsing, so an oversized body never reaches the JSON parser.
    if (body.size() > webapi::kMaxAdReplyBytes) return "the ad reply is larger than 4 KiB";
    webapi::AdCreativeReply reply;
    if (!json::FromJsonOverwrite(body, reply) || !reply.success) return "the ad reply is not a served ad";
    const auto& ad = reply.payload;
    if (ad.unit != unit || ad.format != FormatName(format)) return "the ad reply is for another unit or format";
    // The limit counts characters, not bytes: 48 two-byte letters make 96 bytes and still pass.
    if (ad.title.empty() || !ValidUtf8(ad.title) || Utf8Chars(ad.title) > webapi::kMaxAdTitleChars)
        return "the ad's title is not 1 to 48 characters of UTF-8";
    if (!webapi::ValidAdLink(ad.store)) return "the ad's store link is not an http(s) link";
    if (ad.view.size() != webapi::kAdViewBytes || !IsHex(ad.view)) return "the ad's view token is malformed";
    if (!IsPicturePath(ad.picture)) return "the ad's picture is not the server's own";
    // The outputs are written only after the last test, so a refused reply leaves both untouched.
    out->format = format;
    out->unit = ad.unit;
    out->title = ad.title;
    out->store = ad.store;
    out->view = ad.view;
    *picturePath = ad.picture;
    return "";
}

// Once Load or its handler returns, the entry in loading_ is what keeps the request alive, because
// the completion handler has only a weak pointer to it.
std::shared_ptr<engine::WebRequest> HouseAdNetwork::Hold(engine::WebRequest request) {
    loading_.push_back(std::make_shared<engine::WebRequest>(std::move(request)));
    return loading_.back();
}

void HouseAdNetwork::Release(const std::shared_ptr<engine::WebRequest>& request) { std::erase(loading_, request); }

void HouseAdNetwork::Load(const std::string& unit, AdFormat format, Loaded done) {
    // This refusal calls done before Load returns; the other outcomes come later, from a
    // completion handler.
    if (!webapi::ValidAdUnitId(unit)) return done(std::nullopt, "the ad unit id is malformed");
    auto request = Hold(engine::WebRequest::Get(host_ + "ads/7/" + unit));
    request->SetTimeout(kLoadTimeoutSeconds);
    request->SendWebRequest();
    std::weak_ptr<engine::WebRequest> weakRequest = request;
    request->OnCompleted([this, weakRequest, unit, format, done = std::move(done)]() mutable {
        // Gone with the network (the game is ending): nobody waits for this ad.
        const std::shared_ptr<engine::WebRequest> held = weakRequest.lock();
        if (!held) return;
        // The entry leaves loading_ here, but the local held keeps the request alive while its
        // text is read below.
        Release(held);
        const engine::WebRequest& request = *held;
        if (request.isNetworkError()) return done(std::nullopt, "no answer from the ad server: " + request.error());
        if (request.isHttpError())
            return done(std::nullopt, "no fill (HTTP " + std::to_string(request.responseCode()) + ")");
        Creative creative;
        std::string picturePath;
        auto problem = CheckReply(request.text(), unit, format, &creative, &picturePath);
        if (!problem.empty()) return done(std::nullopt, problem);
        auto picture = Hold(engine::WebRequest::GetPicture(host_ + picturePath));
        picture->SetTimeout(kLoadTimeoutSeconds);
        picture->SendWebRequest();
        std::weak_ptr<engine::WebRequest> weakPicture = picture;
        // The creative and done move on into the second handler, which is why the outer lambda is
        // mutable. From here only the picture's handler reports the outcome.
        picture->OnCompleted([this, weakPicture, creative = std::move(creative), done = std::move(done)]() mutable {
            const std::shared_ptr<engine::WebRequest> heldPicture = weakPicture.lock();
            if (!heldPicture) return;
            Release(heldPicture);
            const engine::WebRequest& picture = *heldPicture;
            if (picture.isNetworkError() || picture.isHttpError())
                return done(std::nullopt, "the ad's picture did not download");
            const auto& bytes = picture.data();
            // The size is tested first, so an oversized download is not decoded.
            if (bytes.size() > webapi::kMaxAdPictureBytes)
                return done(std::nullopt, "the ad's picture is over 512 KiB");
            creative.picture = DecodePicture(bytes);
            const auto& t = creative.picture;
            if (!t || t->width < 1 || t->height < 1 || t->width > webapi::kMaxAdPictureSide ||
                t->height > webapi::kMaxAdPictureSide)
                return done(std::nullopt, "the ad's picture does not decode to at most 2048 x 2048");
            done(std::move(creative), "");
        });
    });
}

HouseAdNetwork::~HouseAdNetwork() { *alive_ = false; }

void HouseAdNetwork::Report(const Creative& creative, const std::string& event) {
    // A server that stopped answering does not make the queue grow without end: the oldest go.
    constexpr size_t kMaxQueuedReports = 64;
    // The oldest report goes before the new one is added, so at most 64 wait; the one already on
    // its way is not counted.
    if (reports_.size() >= kMaxQueuedReports) reports_.pop_front();
    reports_.emplace_back(host_ + "adevent", json::ToJson(webapi::AdEvent{creative.view, event}));
    // While a report is on its way, its completion handler starts the next one; sending here as
    // well would overwrite sending_.
    if (sending_.isDone()) SendNextReport();
}

void HouseAdNetwork::SendNextReport() {
    if (reports_.empty()) return;
    auto [url, body] = std::move(reports_.front());
    // Taken off the queue before it is sent, and the handler does not look at the outcome, so a
    // failed report is not repeated.
    reports_.pop_front();
    sending_ = engine::WebRequest::Post(std::move(url), std::move(body));
    sending_.SetRequestHeader("Content-Type", "application/json");
    sending_.SendWebRequest();
    // Held weakly, so a completion that arrives after the network and its alive_ are gone does not
    // touch this.
    std::weak_ptr<bool> alive = alive_;
    sending_.OnCompleted([this, alive] {
        if (alive.lock()) SendNextReport();
    });
}

}  // namespace sicbo::ads

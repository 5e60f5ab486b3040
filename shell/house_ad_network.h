#pragma once
// The operator's own ad network: the web API's house ads (webapi/ad_records.h) under the
// setting ads.host. A creative loads only when the server's answer is within its bounds (a
// small JSON reply, a known format, a title of 1 to 48 characters of UTF-8, an http(s) store
// link, a view token, a picture path of the same server) and its picture downloads within
// 512 KiB and decodes to at most 2048 pixels either way. Anything else is a failed load.
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/http/web_request.h"
#include "shell/ad_sdk.h"

namespace sicbo::ads {

class HouseAdNetwork final : public AdNetwork {
public:
    explicit HouseAdNetwork(std::string host);  // ending in "/"
    ~HouseAdNetwork() override;
    void Load(const std::string& unit, AdFormat format, Loaded done) override;
    void Report(const Creative& creative, const std::string& event) override;
    const std::string& host() const { return host_; }

    // The creative of a reply, or the reason it is refused (before the picture).
    static std::string CheckReply(const std::string& body, const std::string& unit, AdFormat format, Creative* out,
                                  std::string* picturePath);

private:
    void SendNextReport();
    // The loads on their way, held here rather than by their own completion handlers (a
    // handler holding its request would keep both alive for good when no answer comes).
    std::shared_ptr<engine::WebRequest> Hold(engine::WebRequest request);
    void Release(const std::shared_ptr<engine::WebRequest>& request);
    std::vector<std::shared_ptr<engine::WebRequest>> loading_;
    std::string host_;
    // A view's events must reach the server in their order: one report is on its way at a
    // time, the next leaves when it has its answer.
    std::deque<std::pair<std::string, std::string>> reports_;  // url, body
    engine::WebRequest sending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sicbo::ads

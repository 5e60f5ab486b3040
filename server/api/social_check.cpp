#include "server/api/social_check.h"

#include <iostream>

#include "common/settings.h"
#include "server/api/http_fetch.h"
#include "webapi/text_forms.h"

namespace sicbo::server {
namespace {

class GraphSocialCheck final : public SocialCheck {
public:
    GraphSocialCheck(std::string base, int timeoutMs) : base_(std::move(base)), timeoutMs_(timeoutMs) {}

    bool Confirms(store::Identity kind, const std::string& id, const std::string& token) override {
        if (token.empty()) return false;
        auto reply =
            Fetch("GET", base_ + "me?fields=id,email&access_token=" + webapi::PercentEncode(token), "", {}, timeoutMs_);
        if (!reply.ok || reply.status != 200) {
            std::cerr << "api: social token check failed: "
                      << (reply.ok ? "status " + std::to_string(reply.status) : reply.error) << "\n";
            return false;
        }
        auto j = json::Parse(reply.body);
        if (!j || !j->is_object()) return false;
        const char* key = kind == store::Identity::Social ? "id" : "email";
        auto it = j->find(key);
        if (it == j->end()) return false;
        // Some networks send numeric ids as numbers.
        std::string got = it->is_string() ? it->get<std::string>() : it->is_number_integer() ? it->dump() : "";
        return !got.empty() && got == id;
    }

private:
    std::string base_;
    int timeoutMs_;
};

class FixedSocialCheck final : public SocialCheck {
public:
    explicit FixedSocialCheck(bool answer) : answer_(answer) {}
    bool Confirms(store::Identity, const std::string&, const std::string&) override { return answer_; }

private:
    bool answer_;
};

}  // namespace

std::unique_ptr<SocialCheck> MakeGraphSocialCheck(std::string graphBase, int timeoutMs) {
    if (!graphBase.empty() && graphBase.back() != '/') graphBase.push_back('/');
    return std::make_unique<GraphSocialCheck>(std::move(graphBase), timeoutMs);
}
std::unique_ptr<SocialCheck> MakeUncheckedSocialCheck() { return std::make_unique<FixedSocialCheck>(true); }
std::unique_ptr<SocialCheck> MakeRefusingSocialCheck() { return std::make_unique<FixedSocialCheck>(false); }

std::unique_ptr<SocialCheck> SocialCheckFromSettings(const Settings& settings) {
    // There is no switch to link social ids unchecked: anybody may name a social id (the boards
    // and `otherplayer` show them), so a link on the id alone would hand out that account.
    if (!settings.Get("server.api.allowUncheckedSocialLink").is_null()) {
        std::cerr << "api: server.api.allowUncheckedSocialLink is no longer read: social tokens are always "
                     "checked (run `sicbo-server social` for local play)\n";
    }
    std::string graph = settings.GetString("server.api.socialGraphUrl", "");
    if (graph.empty()) {
        std::cerr << "api: no social network configured (server.api.socialGraphUrl): social sign-in is refused\n";
        return MakeRefusingSocialCheck();
    }
    return MakeGraphSocialCheck(graph, static_cast<int>(settings.GetInt("server.api.socialTimeoutMs", 5000)));
}

}  // namespace sicbo::server

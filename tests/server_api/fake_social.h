#pragma once
// A stand-in of the social network's token check: a token proves only the id it was issued for.
#include <map>
#include <mutex>
#include <string>

#include "server/api/social_check.h"

namespace sicbo::testing {

class FakeSocialNetwork : public server::SocialCheck {
public:
    void Issue(const std::string& token, const std::string& id) {
        std::lock_guard lock(mu_);
        tokens_[token] = id;
    }
    bool Confirms(store::Identity, const std::string& id, const std::string& token) override {
        std::lock_guard lock(mu_);
        auto it = tokens_.find(token);
        return it != tokens_.end() && it->second == id;
    }

private:
    std::mutex mu_;
    std::map<std::string, std::string> tokens_;
};

}  // namespace sicbo::testing

#pragma once
// A stand-in of the social network's token check: a token proves only the id it was issued for;
// friends are who the test befriends.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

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
    void Befriend(const std::string& a, const std::string& b) {
        std::lock_guard lock(mu_);
        friends_.insert({a, b});
        friends_.insert({b, a});
    }
    // While set, every friendship question goes unanswered (a network that timed out).
    void Silence(bool silent) {
        std::lock_guard lock(mu_);
        silent_ = silent;
    }
    server::Friendship FriendshipOf(const std::string& id, const std::string& friendId,
                                    const std::string& token) override {
        if (!Confirms(store::Identity::Social, id, token)) return server::Friendship::TokenRefused;
        std::lock_guard lock(mu_);
        if (silent_) return server::Friendship::NoAnswer;
        return friends_.count({id, friendId}) ? server::Friendship::Friends : server::Friendship::NotFriends;
    }

private:
    std::mutex mu_;
    std::map<std::string, std::string> tokens_;
    std::set<std::pair<std::string, std::string>> friends_;
    bool silent_ = false;
};

}  // namespace sicbo::testing

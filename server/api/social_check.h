#pragma once
// Linking a social account (or an e-mail sign-in) to a game account needs proof that the
// caller holds that account: the access token the social network gave the device. The web
// API asks the social network whether the token belongs to the id before it links or hands
// out anything; links are never made on the id alone (the local social network,
// `sicbo-server social`, serves local play).
#include <memory>
#include <string>

#include "server/store/store.h"

namespace sicbo {
class Settings;
}

namespace sicbo::server {

class SocialCheck {
public:
    virtual ~SocialCheck() = default;
    // True when `token` proves the caller holds the social account `id` (kind Social) or the
    // e-mail address `id` (kind Email).
    virtual bool Confirms(store::Identity kind, const std::string& id, const std::string& token) = 0;
};

// Asks the social network's Graph service "me?fields=id,email" with the token and compares
// the answer with the id. graphBase ends in "/".
std::unique_ptr<SocialCheck> MakeGraphSocialCheck(std::string graphBase, int timeoutMs);
// Accepts every link: for the fuzzer only, which reaches every path without a network.
std::unique_ptr<SocialCheck> MakeUncheckedSocialCheck();
// Refuses every link (no social network configured).
std::unique_ptr<SocialCheck> MakeRefusingSocialCheck();
// The check the settings ask for: the network at server.api.socialGraphUrl, or none (every
// social sign-in refused).
std::unique_ptr<SocialCheck> SocialCheckFromSettings(const Settings& settings);

}  // namespace sicbo::server

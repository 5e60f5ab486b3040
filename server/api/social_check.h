#pragma once
// Linking a social account (or an e-mail sign-in) to a game account needs proof that the
// caller holds that account: the access token the social network gave the device. The web
// API asks the social network whether the token belongs to the id before it links or hands
// out anything; links are never made on the id alone (the local social network,
// `sicbo-server social`, serves local play). A gift goes only to a friend: the network is
// asked, with the sender's token, whether the receiver is among the sender's friends.
#include <memory>
#include <string>

#include "server/store/store.h"

namespace sicbo {
class Settings;
}

namespace sicbo::server {

enum class Friendship { Friends, NotFriends, TokenRefused, NoAnswer };

class SocialCheck {
public:
    virtual ~SocialCheck() = default;
    // True when `token` proves the caller holds the social account `id` (kind Social) or the
    // e-mail address `id` (kind Email).
    virtual bool Confirms(store::Identity kind, const std::string& id, const std::string& token) = 0;
    // Whether `friendId` is a friend of the social account `id`, asked with `id`'s token:
    // TokenRefused when the token is not `id`'s, NoAnswer when the network did not answer in time.
    virtual Friendship FriendshipOf(const std::string& id, const std::string& friendId, const std::string& token) = 0;
};

// Asks the social network's Graph service "me?fields=id,email" with the token and compares
// the answer with the id; a friendship, "me/friends/{friendId}" (an answer of one friend or
// none). graphBase ends in "/"; each request waits timeoutMs at most.
std::unique_ptr<SocialCheck> MakeGraphSocialCheck(std::string graphBase, int timeoutMs);
// Accepts every link and every friendship: for the fuzzer only, which reaches every path without a network.
std::unique_ptr<SocialCheck> MakeUncheckedSocialCheck();
// Refuses every link and every gift (no social network configured).
std::unique_ptr<SocialCheck> MakeRefusingSocialCheck();
// The check the settings ask for: the network at server.api.socialGraphUrl, or none (every
// social sign-in refused).
std::unique_ptr<SocialCheck> SocialCheckFromSettings(const Settings& settings);

}  // namespace sicbo::server

/*
 * Decides whether a token proves an account or a friendship, either by asking a Graph service over
 * HTTP or with a fixed answer. Both network questions begin in Holder, which fetches the identity
 * behind the token and compares it with the id given; the friend lookup follows only when that
 * matches. FriendshipOf keeps a refused token apart from an unusable answer, while Confirms folds
 * both into false.
 */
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
        return Holder(kind, id, token) == Holding::Yes;
    }

    Friendship FriendshipOf(const std::string& id, const std::string& friendId, const std::string& token) override {
        // The token's owner is settled first because me/friends answers for whoever holds the
        // token: with another account's token the reply would describe that account's friends.
        switch (Holder(store::Identity::Social, id, token)) {
            case Holding::Yes: break;
            case Holding::No: return Friendship::TokenRefused;
            case Holding::NoAnswer: return Friendship::NoAnswer;
        }
        auto reply = Fetch("GET", base_ + "me/friends/" + webapi::PercentEncode(friendId), "",
                           {{"Authorization", "Bearer " + token}}, timeoutMs_);
        if (!reply.ok || reply.status != 200) {
            Failed("friendship check", reply);
            // Only a 401 blames the token here; other statuses, such as 403 or 500, leave the
            // question open and are not reported as NotFriends.
            return reply.ok && reply.status == 401 ? Friendship::TokenRefused : Friendship::NoAnswer;
        }
        auto j = json::Parse(reply.body);
        // A missing "data" key reads as null, which is not an array, so a malformed reply ends as
        // NoAnswer rather than as an empty list.
        if (!j || !j->is_object() || !(*j)["data"].is_array()) return Friendship::NoAnswer;
        // A non-empty list is not enough: an entry must carry the id asked for. An empty list
        // falls through to NotFriends.
        for (const auto& f : (*j)["data"])
            if (f.is_object() && IdText(f, "id") == friendId) return Friendship::Friends;
        return Friendship::NotFriends;
    }

private:
    static void Failed(const char* what, const FetchResult& reply) {
        std::cerr << "api: social " << what
                  << " failed: " << (reply.ok ? "status " + std::to_string(reply.status) : reply.error) << "\n";
    }
    // Some networks send numeric ids as numbers.
    static std::string IdText(const json::Json& object, const char* key) {
        auto it = object.find(key);
        if (it == object.end()) return "";
        // The number 42 becomes the text "42"; a fraction, null or a nested value gives "", which
        // Holder turns down.
        return it->is_string() ? it->get<std::string>() : it->is_number_integer() ? it->dump() : "";
    }
    enum class Holding { Yes, No, NoAnswer };
    // Whether the token is the account's (No: another's, none, or refused by the network).
    Holding Holder(store::Identity kind, const std::string& id, const std::string& token) {
        if (token.empty()) return Holding::No;
        auto reply =
            Fetch("GET", base_ + "me?fields=id,email&access_token=" + webapi::PercentEncode(token), "", {}, timeoutMs_);
        if (!reply.ok || reply.status != 200) {
            Failed("token check", reply);
            // A 400 or 401 means the network turned the token down (No); a 503 or a failed
            // connection says nothing about it (NoAnswer).
            return reply.ok && reply.status < 500 ? Holding::No : Holding::NoAnswer;
        }
        auto j = json::Parse(reply.body);
        if (!j || !j->is_object()) return Holding::NoAnswer;
        const std::string got = IdText(*j, kind == store::Identity::Social ? "id" : "email");
        // The emptiness test matters when the reply lacks the field: without it, an empty id would
        // match the empty text.
        return !got.empty() && got == id ? Holding::Yes : Holding::No;
    }

    std::string base_;
    // Applies to each request, and FriendshipOf can make two, so with 5000 it may wait about 10
    // seconds.
    int timeoutMs_;
};

class FixedSocialCheck final : public SocialCheck {
public:
    explicit FixedSocialCheck(bool answer) : answer_(answer) {}
    bool Confirms(store::Identity, const std::string&, const std::string&) override { return answer_; }
    Friendship FriendshipOf(const std::string&, const std::string&, const std::string&) override {
        // The refusing form says NoAnswer, not NotFriends, since nobody was asked.
        return answer_ ? Friendship::Friends : Friendship::NoAnswer;
    }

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

#include "single/profile_picture.h"

#include "player/game_var.h"

namespace sicbo {
namespace {
ProfilePictureFetcher& Fetcher() {
    static ProfilePictureFetcher fetcher;
    return fetcher;
}
}  // namespace

void SetProfilePictureFetcher(ProfilePictureFetcher fetcher) { Fetcher() = std::move(fetcher); }

void FetchSocialProfilePicture(const std::string& socialId, std::function<void(std::shared_ptr<engine::Sprite>)> done) {
    if (!done) return;
    if (!Fetcher() || socialId.empty()) {
        GameVar::LogString("Profile picture: no picture source; showing none");
        done(nullptr);
        return;
    }
    Fetcher()(socialId, std::move(done));
}

}  // namespace sicbo

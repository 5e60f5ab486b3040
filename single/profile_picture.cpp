/*
 * Sends picture requests to the registered fetcher and puts the answer into a UI image; with no
 * fetcher or an empty id, the callback gets nullptr before the call returns.
 */
#include "single/profile_picture.h"

#include "engine/ui.h"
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

void ShowSocialProfilePicture(engine::Image* image, const std::string& socialId) {
    if (!image) return;
    // The answer may come after the image is gone, so the callback holds an ObjectRef it can test
    // instead of the raw pointer.
    engine::ObjectRef<engine::Image> ref = image;
    FetchSocialProfilePicture(socialId, [ref](std::shared_ptr<engine::Sprite> sprite) {
        if (!ref || !sprite) return;
        ref->sprite = std::move(sprite);
        ref->color = engine::Color::white();
    });
}

}  // namespace sicbo

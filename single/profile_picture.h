#pragma once
// The social network's profile picture of a signed-in player, as the table's player panel
// shows it. The module that talks to the network registers a fetcher; without one (offline
// builds, tests) the picture is simply absent.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace sicbo {

// done(sprite) runs on the main thread once: with the picture, or with nullptr on any failure.
using ProfilePictureFetcher =
    std::function<void(const std::string& socialId, std::function<void(std::shared_ptr<engine::Sprite>)> done)>;

void SetProfilePictureFetcher(ProfilePictureFetcher fetcher);
void FetchSocialProfilePicture(const std::string& socialId, std::function<void(std::shared_ptr<engine::Sprite>)> done);
// The picture of `socialId` into `image`, opaque, once it arrives (if the image still exists); a
// failed download leaves the image as it is.
void ShowSocialProfilePicture(engine::Image* image, const std::string& socialId);

}  // namespace sicbo

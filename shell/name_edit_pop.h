#pragma once
// The pop-up that offers a new player, once, to choose a name and a picture (GeneralFX::
// ShowNameEditPop copies it onto the screen). The avatar changes the profile at once; the
// name only on submit, and only when it passes the name check.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/object.h"

namespace engine {
class Image;
class InputField;
class Sprite;
}  // namespace engine

namespace sicbo {

class NameEditPop : public engine::Behaviour {
public:
    static constexpr int kNoPictureCell = 5, kSocialCell = 6, kCells = 7;
    // The social network's picture of an id (set by the module that fetches it; done(nullptr)
    // on failure).
    static inline std::function<void(const std::string&, std::function<void(std::shared_ptr<engine::Sprite>)>)>
        FetchSocialPicture;
    // The home screen's refresh and the session upload (set by the home scene).
    static inline std::function<void()> RefreshHome, UploadSession;

    engine::InputField* NameInput = nullptr;
    engine::Image* PlayerImage = nullptr;
    std::array<engine::GameObject*, kCells> AvatarPos{};
    engine::GameObject* AvatrSelectPanel = nullptr;
    engine::GameObject* selector = nullptr;

    void Awake() override;

    void onImageEdit();
    void onAvatarClick(int index);
    void onSubmitClick();
    void onIgnoreClick();
    void LoadProfilePicture(const std::string& fbID);

private:
    void Close();
    void PlaceSelector(int cell);
    void Bind();
};

}  // namespace sicbo

/*
 * Lets the player pick a name and an avatar. Awake has Bind find the controls by object name, then
 * fills them from LocalPlayer. A click on an avatar cell changes LocalPlayer::avatarindex at once,
 * while the typed name is stored only by onSubmitClick. In avatarindex, 0 to 4 stand for the
 * numbered pictures, -1 for no picture and -2 for the social one. Submit with a valid name and
 * Ignore both end in Close.
 */
#include "shell/name_edit_pop.h"

#include <algorithm>

#include "engine/assets.h"
#include "engine/graphics.h"
#include "engine/ui.h"
#include "shell/popup_templates.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/player_name.h"
#include "shell/general_fx.h"

namespace sicbo {
namespace {

void Play(const char* clip) {
    if (auto* fx = GeneralFX::instance) fx->PlayClip(clip);
}

std::shared_ptr<engine::Sprite> Avatar(int index) {
    const std::string ref = "avatars/" + std::to_string(index);
    return engine::Assets::Exists(ref) ? engine::Assets::Get<engine::Sprite>(ref) : nullptr;
}

void Show(engine::Image* image, std::shared_ptr<engine::Sprite> sprite) {
    if (!image) return;
    image->sprite = std::move(sprite);
    // Clear leaves the image fully transparent, so without this reset a picture chosen after "no
    // picture" would stay invisible.
    image->color = engine::Color::white();
}

void Clear(engine::Image* image) {
    if (!image) return;
    image->sprite = nullptr;
    image->color = engine::Color(0, 0, 0, 0);
}

}  // namespace

void NameEditPop::Awake() {
    OnTopOfCanvas(gameObject());
    // Must run first: the control pointers used below are null until Bind fills them.
    Bind();
    if (NameInput) {
        if (NameInput->placeholder)
            if (auto* hint = dynamic_cast<engine::Text*>(NameInput->placeholder)) hint->text = "";
        NameInput->SetTextWithoutNotify(LocalPlayer::name);
    }
    if (static_cast<bool>(LocalPlayer::isLoggedIn))
        LoadProfilePicture(LocalPlayer::facebookID);
    else if (AvatarPos[kSocialCell])
        AvatarPos[kSocialCell]->SetActive(false);
    // An index of -2 matches neither branch, so PlayerImage is left alone here.
    if (LocalPlayer::avatarindex >= 0)
        Show(PlayerImage, Avatar(LocalPlayer::avatarindex));
    else if (LocalPlayer::avatarindex == -1)
        Clear(PlayerImage);
    if (AvatrSelectPanel) AvatrSelectPanel->SetActive(false);
}

// The copy's buttons find their handlers by name: "EditImage", "Submit", "Ignore", "Avatar0".."Avatar6".
void NameEditPop::Bind() {
    for (engine::Button* button : gameObject()->GetComponentsInChildren<engine::Button>(true)) {
        const std::string name = button->gameObject()->name;
        if (name == "EditImage") {
            button->onClick.Subscribe([this] { onImageEdit(); });
        } else if (name == "Submit") {
            button->onClick.Subscribe([this] { onSubmitClick(); });
        } else if (name == "Ignore") {
            // The bound '0' + kCells is '7', so "Avatar6" is accepted while "Avatar7" and
            // "Avatar12" are passed over.
            button->onClick.Subscribe([this] { onIgnoreClick(); });
        } else if (name.rfind("Avatar", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] < '0' + kCells) {
            const int cell = name[6] - '0';
            AvatarPos[static_cast<size_t>(cell)] = button->gameObject();
            // Cells 0 to 4 get their numbered picture; cells 5 and 6 keep the look they already
            // have.
            if (cell < kNoPictureCell)
                if (auto* image = button->gameObject()->GetComponent<engine::Image>()) Show(image, Avatar(cell));
            button->onClick.Subscribe([this, cell] { onAvatarClick(cell); });
        }
    }
    for (engine::InputField* field : gameObject()->GetComponentsInChildren<engine::InputField>(true))
        if (field->gameObject()->name == "NameInput") NameInput = field;
    // Only direct children are searched, so PlayerImage and AvatrSelectPanel must sit right under
    // the root.
    for (engine::Transform* child : gameObject()->transform()->children()) {
        const std::string& name = child->gameObject()->name;
        if (name == "PlayerImage") PlayerImage = child->gameObject()->GetComponent<engine::Image>();
        if (name == "AvatrSelectPanel") AvatrSelectPanel = child->gameObject();
    }
    if (AvatrSelectPanel)
        if (engine::Transform* s = AvatrSelectPanel->transform()->Find("selector")) selector = s->gameObject();
}

// One selector object is shared and moves under the chosen cell. The cell indexes AvatarPos
// unchecked, so callers must pass 0 to kCells - 1.
void NameEditPop::PlaceSelector(int cell) {
    engine::GameObject* target = AvatarPos[static_cast<size_t>(cell)];
    if (!selector || !target) return;
    selector->transform()->SetParent(target->transform(), false);
    selector->transform()->SetAsFirstSibling();
    selector->rectTransform()->anchoredPosition = {0.0f, 0.0f};
    selector->SetActive(true);
}

void NameEditPop::onImageEdit() {
    if (AvatrSelectPanel) AvatrSelectPanel->SetActive(true);
    GameVar::LogString("namedit :" + std::to_string(LocalPlayer::avatarindex));
    const int index = LocalPlayer::avatarindex;
    // Maps the stored index to a cell: -1 gives 5, -2 gives 6, and others are clamped to 0 to 4,
    // so a stored 9 marks cell 4.
    PlaceSelector(index == -1 ? kNoPictureCell : index == -2 ? kSocialCell : std::clamp(index, 0, kNoPictureCell - 1));
}

void NameEditPop::onAvatarClick(int index) {
    // Guards the array access in PlaceSelector, since this method is public.
    if (index < 0 || index >= kCells) return;
    PlaceSelector(index);
    if (index == kSocialCell) {
        LocalPlayer::avatarindex = -2;
        LoadProfilePicture(LocalPlayer::facebookID);
    } else if (index == kNoPictureCell) {
        LocalPlayer::avatarindex = -1;
        Clear(PlayerImage);
    } else {
        Show(PlayerImage, Avatar(index));
        LocalPlayer::avatarindex = index;
    }
    if (AvatrSelectPanel) AvatrSelectPanel->SetActive(false);
}

void NameEditPop::LoadProfilePicture(const std::string& fbID) {
    // An empty id or "0" counts as having no social picture, so the image is cleared without a
    // fetch.
    if (fbID.empty() || fbID == "0") return Clear(PlayerImage);
    if (!FetchSocialPicture) return;
    // The answer may arrive after the pop-up was destroyed; the reference then tests false and the
    // sprite is dropped.
    engine::ObjectRef<NameEditPop> self = this;
    FetchSocialPicture(fbID, [self](std::shared_ptr<engine::Sprite> sprite) {
        // A failed download leaves the picture as it was.
        if (self && sprite) Show(self->PlayerImage, std::move(sprite));
    });
}

void NameEditPop::onSubmitClick() {
    Play("buttonclick");
    const std::string name = NameInput ? NameInput->text() : std::string();
    // A refused name leaves the pop-up open and the profile's name unchanged.
    if (!IsValidPlayerName(name)) {
        if (auto* fx = GeneralFX::instance) fx->ShowToast(kInvalidNameToast, kInvalidNameSeconds, gameObject());
        return;
    }
    LocalPlayer::name = name;
    // Called after the name is stored, so the refresh can show the new one.
    if (RefreshHome) RefreshHome();
    Close();
}

void NameEditPop::onIgnoreClick() {
    Play("buttonclick");
    Close();
}

// The upload runs on Ignore too, because an avatar choice has already changed the profile by then.
void NameEditPop::Close() {
    if (UploadSession) UploadSession();
    engine::Destroy(gameObject());
}

}  // namespace sicbo

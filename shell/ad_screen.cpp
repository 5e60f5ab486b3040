/*
 * Builds a full-screen ad as a tree of UI objects and runs it until it ends. Open assembles
 * everything under an inactive root; after that Update counts the time down, and Refresh turns
 * remaining_ and completed_ into the texts and the state of the close button. The ad ends once,
 * through Close, OnDestroy or Dismiss: whichever comes first sets done_, and the others then do
 * nothing. The hooks tell the caller of the completed countdown, a followed store link and the
 * closing.
 */
#include "shell/ad_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/graphics.h"
#include "engine/time.h"

namespace sicbo::ads {
namespace {

using engine::Color;
using engine::GameObject;
using glm::vec2;

constexpr int kSortingOrder = 1000;  // above every screen and dialog
const vec2 kPictureBox{1400.0f, 720.0f};

// Both anchors sit on one point, so sizeDelta is the object's own size and does not follow the
// parent's.
GameObject* Rect(GameObject* parent, const std::string& name, vec2 anchor, vec2 offset, vec2 size) {
    GameObject* go = GameObject::CreateUI(name, parent);
    auto* rect = go->rectTransform();
    rect->anchorMin = rect->anchorMax = anchor;
    rect->anchoredPosition = offset;
    rect->sizeDelta = size;
    return go;
}

engine::Text* Words(GameObject* parent, const std::string& name, vec2 anchor, vec2 offset, vec2 size,
                    const std::string& text, int fontSize) {
    auto* label = Rect(parent, name, anchor, offset, size)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = engine::TextAnchor::MiddleCenter;
    return label;
}

// The label is handed back through `label`, which must not be null; Refresh rewrites the close
// button's text through it.
engine::Button* Tap(GameObject* parent, const std::string& name, vec2 anchor, vec2 offset, vec2 size, Color color,
                    const std::string& text, engine::Text** label) {
    GameObject* go = Rect(parent, name, anchor, offset, size);
    auto* image = go->AddComponent<engine::Image>();
    image->color = color;
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = image;
    *label = Words(go, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, size, text, 40);
    return button;
}

// The picture's size inside the box, its proportions kept.
vec2 Fit(const engine::Texture2D* picture) {
    // A missing or empty picture takes the whole box, which also keeps the divisions below from a
    // zero. Otherwise the tighter side decides, enlarging small pictures too: 800x800 gives
    // min(1.75, 0.9) = 0.9, so 720x720.
    if (!picture || picture->width < 1 || picture->height < 1) return kPictureBox;
    const float scale = std::min(kPictureBox.x / static_cast<float>(picture->width),
                                 kPictureBox.y / static_cast<float>(picture->height));
    return {static_cast<float>(picture->width) * scale, static_cast<float>(picture->height) * scale};
}

}  // namespace

AdScreen* AdScreen::Open(const Creative& creative, double seconds, Hooks hooks) {
    GameObject* root = GameObject::CreateUI("AdScreen");
    // Stays inactive until the last step, so the ad does not show half built.
    root->SetActive(false);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1920.0f, 1080.0f};
    scaler->matchWidthOrHeight = 0.5f;

    // A backdrop that swallows every touch behind the ad.
    GameObject* backdrop = GameObject::CreateUI("AdBackdrop", root);
    auto* full = backdrop->rectTransform();
    full->anchorMin = {0.0f, 0.0f};
    full->anchorMax = {1.0f, 1.0f};
    full->sizeDelta = {0.0f, 0.0f};
    backdrop->AddComponent<engine::Image>()->color = Color::Bytes(8, 10, 14);

    auto* picture = Rect(root, "AdPicture", {0.5f, 0.5f}, {0.0f, 70.0f}, Fit(creative.picture.get()))
                        ->AddComponent<engine::RawImage>();
    picture->texture = creative.picture;
    picture->raycastTarget = false;
    Words(root, "AdTitle", {0.5f, 0.5f}, {0.0f, -350.0f}, {1400.0f, 70.0f}, creative.title, 50)->color =
        Color::Bytes(240, 220, 150);
    engine::Text* installLabel = nullptr;
    auto* install = Tap(root, "AdInstall", {0.5f, 0.5f}, {0.0f, -460.0f}, {360.0f, 90.0f}, Color::Bytes(46, 140, 72),
                        "PLAY NOW", &installLabel);

    auto* screen = root->AddComponent<AdScreen>();
    screen->format_ = creative.format;
    screen->store_ = creative.store;
    screen->remaining_ = std::max(0.0, seconds);
    screen->hooks_ = std::move(hooks);
    screen->countdown_ = Words(root, "AdCountdown", {0.0f, 1.0f}, {260.0f, -60.0f}, {480.0f, 80.0f}, "", 40);
    screen->close_ = Tap(root, "AdClose", {1.0f, 1.0f}, {-110.0f, -60.0f}, {180.0f, 80.0f}, Color(0, 0, 0, 0.6f), "",
                         &screen->closeLabel_);
    // The button callbacks hold an ObjectRef and test it, so a tap arriving after the screen is
    // gone does nothing.
    engine::ObjectRef<AdScreen> self = screen;
    screen->close_->onClick.Subscribe([self] {
        if (self) self->Close();
    });
    install->onClick.Subscribe([self] {
        if (!self || self->done_) return;
        engine::Application::OpenURL(self->store_);
        if (self->hooks_.leaving) self->hooks_.leaving();
    });
    // Needs countdown_, close_ and closeLabel_ set, as it uses them unchecked. Run before the root
    // is activated, it hides an interstitial's close button from the start.
    screen->Refresh();
    root->SetActive(true);
    return screen;
}

bool AdScreen::closable() const { return format_ == AdFormat::Rewarded || completed_; }

void AdScreen::Update() {
    // Stopping once completed_ is set is what makes the completed hook run a single time.
    if (done_ || completed_) return;
    remaining_ = std::max(0.0, remaining_ - static_cast<double>(engine::Time::unscaledDeltaTime));
    if (remaining_ <= 0.0) {
        completed_ = true;
        if (hooks_.completed) hooks_.completed();
    }
    Refresh();
}

void AdScreen::Refresh() {
    // Rounded up, so 4.2 seconds left reads 5 and the last second reads 1, not 0.
    const int seconds = static_cast<int>(std::ceil(remaining_));
    if (format_ == AdFormat::Interstitial) {
        countdown_->text = completed_ ? "" : "Skip in " + std::to_string(seconds);
        closeLabel_->text = "SKIP";
        close_->gameObject()->SetActive(completed_);
    } else {
        countdown_->text = completed_ ? "Reward earned!" : "Reward in " + std::to_string(seconds) + " s";
        closeLabel_->text = completed_ ? "CLOSE" : "X";
    }
}

void AdScreen::OnBackKey() {
    if (closable()) Close();
}

void AdScreen::Close() {
    if (done_ || !closable()) return;
    done_ = true;
    // The hook is moved out first because hooks_ is cleared and the object destroyed before it
    // runs. With done_ already set, the OnDestroy that follows cannot call it again.
    auto closed = std::move(hooks_.closed);
    hooks_ = {};
    engine::Destroy(gameObject());
    if (closed) closed();
}

void AdScreen::OnDestroy() {
    if (done_) return;
    done_ = true;
    auto closed = std::move(hooks_.closed);
    hooks_ = {};
    if (closed) closed();
}

// Setting done_ and dropping the hooks before Destroy keeps OnDestroy from reporting a close.
void AdScreen::Dismiss() {
    if (done_) return;
    done_ = true;
    hooks_ = {};
    engine::Destroy(gameObject());
}

}  // namespace sicbo::ads

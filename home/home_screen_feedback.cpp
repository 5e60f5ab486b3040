#include "home/home_screen_feedback.h"

#include <memory>
#include <vector>

#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/general_fx.h"
#include "webapi/core_web_api.h"

namespace sicbo {
namespace {

size_t Characters(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A copy of a template at the top of the list. Player text is shown as it was written: the
// row's text never reads markup.
engine::GameObject* AtTop(engine::GameObject* templ, engine::GameObject* list, const std::string* text,
                          engine::TextAnchor side = engine::TextAnchor::MiddleLeft) {
    engine::GameObject* copy = engine::Instantiate(templ, list);
    copy->SetActive(true);
    copy->transform()->SetAsFirstSibling();
    if (text) {
        if (engine::Transform* first = copy->transform()->GetChild(0)) {
            if (auto* label = first->gameObject()->GetComponent<engine::Text>()) {
                label->richText = false;
                label->alignment = side;
                label->text = *text;
            }
        }
    }
    return copy;
}

}  // namespace

void HomeScreenFeedback::Awake() { instance = this; }

void HomeScreenFeedback::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void HomeScreenFeedback::Toast(const std::string& text, float seconds) {
    if (auto* fx = GeneralFX::instance) fx->ShowToast(text, seconds, toastPanel ? toastPanel : Root());
}

void HomeScreenFeedback::Display() {
    HomePanel::Display();
    if (feedbackText && !sending_) feedbackText->SetText("");
    StartCoroutine(GetChatMessage());
}

void HomeScreenFeedback::Hide() {
    isActive = false;
    PlayFx("close_button_sound");
    HomePanel::Hide();
}

engine::Routine HomeScreenFeedback::GetChatMessage() {
    const int opening = ++opening_;
    if (auto* api = CoreWebAPI::instance) co_await api->FeedbackAllMessage();
    co_await engine::WaitForSeconds{5};
    // A later opening builds the list itself (each record is shown once).
    if (opening == opening_) setChatMessages();
}

void HomeScreenFeedback::setChatMessages() {
    if (!RoomContainer) return;
    std::vector<engine::GameObject*> old;
    for (engine::Transform* child : RoomContainer->transform()->children()) old.push_back(child->gameObject());
    for (engine::GameObject* row : old) {
        GameVar::LogString("chat delete");
        // Out of the list at once, so the new rows are alone in it; gone at the frame's end.
        row->SetActive(false);
        row->transform()->SetParent(nullptr, false);
        engine::Destroy(row);
    }
    CoreWebAPI* api = CoreWebAPI::instance;
    if (!api) return;
    GameVar::LogString("panel chat msg" + std::to_string(api->chatlist.size()));
    for (const webapi::FeedbackPayload& record : api->chatlist) {
        if (record.messagetype == "1") {
            const std::string text = LocalPlayer::name + ": " + record.message;
            AtTop(TableObject, RoomContainer, &text);
            AtTop(emptyblock, RoomContainer, nullptr);
        } else if (record.messagetype == "2") {
            const std::string text = "Admin: " + record.message;
            AtTop(emptyblock, RoomContainer, nullptr);
            AtTop(TableObject, RoomContainer, &text, engine::TextAnchor::MiddleRight);
        } else {
            continue;
        }
        GameVar::LogString("chat added");
    }
    api->chatlist.clear();
    GameVar::LogString("generating chat msg");
}

void HomeScreenFeedback::OnUIButtonClick(const std::string& btnName) {
    PlayFx("buttonclick");
    if (btnName == "feedback") {
        if (sending_) return;
        const std::string text = feedbackText ? feedbackText->text() : std::string();
        const size_t n = Characters(text);
        if (text.empty())
            Toast(kEmpty, 2.0f);
        else if (n >= kMinLength && n <= kMaxLength)
            StartCoroutine(SubmittingFeedbackProcess());
        else
            Toast(kLength, 2.0f);
    } else if (btnName == "back") {
        HomePanel::Hide();
    }
}

engine::Routine HomeScreenFeedback::SubmittingFeedbackProcess() {
    CoreWebAPI* api = CoreWebAPI::instance;
    if (!api || !feedbackText) co_return;
    sending_ = true;
    auto sent = std::make_shared<bool>(false);
    // Named, not made inside the co_await: GCC 12 destroys such a temporary std::function twice.
    std::function<void(bool)> onAnswer = [sent](bool ok) { *sent = ok; };
    co_await api->SubmitFeekback(feedbackText->text(), onAnswer);
    sending_ = false;
    // Only a message the server took is reported as sent; a refused one stays in the box.
    if (!*sent) {
        Toast(kNotSent, 2.0f);
        co_return;
    }
    Toast(kSubmitted, 5.0f);
    co_await engine::WaitForSecondsRealtime{1};
    feedbackText->SetText("");
}

}  // namespace sicbo

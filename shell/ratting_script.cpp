/*
 * Handles the rating prompt's clicks: choosing a face only repaints the row, while each of the
 * three answers plays the click and hides the prompt.
 */
#include "shell/ratting_script.h"

#include "engine/application.h"
#include "player/local_player.h"
#include "shell/general_fx.h"
#include "shell/store_links.h"

namespace sicbo {
namespace {

void ClickSound() {
    if (GeneralFX::instance) GeneralFX::instance->PlayClip("click_button_sound");
}

}  // namespace

void RattingScript::onEmojiClick(int EmojiIndex) {
    for (size_t i = 0; i < emojiObject.size(); ++i) {
        if (!emojiObject[i]) continue;
        // Faces up to and including the index light up: 2 lights 0, 1 and 2, and -1 lights none. A
        // position without a sprite keeps its current picture.
        const auto& sprites = static_cast<int>(i) <= EmojiIndex ? emojiSpriteset : emojiSpriteoff;
        if (i < sprites.size()) emojiObject[i]->sprite = sprites[i];
    }
}

void RattingScript::onYesClick() {
    ClickSound();
    gameObject()->SetActive(false);
    engine::Application::OpenURL(store_links::OwnStorePage());
}

void RattingScript::onNoClick() {
    ClickSound();
    gameObject()->SetActive(false);
}

void RattingScript::onDontAskAgain() {
    ClickSound();
    LocalPlayer::willnotRate = true;
    LocalPlayer::SaveLocalPlayer();  // writes the flag and flushes the store
    gameObject()->SetActive(false);
}

}  // namespace sicbo

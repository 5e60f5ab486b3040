#pragma once
// The rating prompt: faces that light up to the one chosen, and the three answers.
#include <memory>
#include <vector>

#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace sicbo {

class RattingScript : public engine::Behaviour {
public:
    std::vector<engine::Image*> emojiObject;
    std::vector<std::shared_ptr<engine::Sprite>> emojiSpriteset;  // selected, per position
    std::vector<std::shared_ptr<engine::Sprite>> emojiSpriteoff;  // unselected, per position

    void onEmojiClick(int EmojiIndex);
    void onYesClick();      // opens the app's store page
    void onNoClick();       // asks again at the next prompt level
    void onDontAskAgain();  // never asks again
};

}  // namespace sicbo

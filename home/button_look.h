#pragma once
// One look of a home-screen picture: a sprite (painted by the front end; absent headless) and
// its tint, applied together.
#include <memory>

#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/ui.h"

namespace sicbo {

struct ButtonLook {
    std::shared_ptr<engine::Sprite> sprite;
    engine::Color color = engine::Color::white();

    void ApplyTo(engine::Image* image) const {
        if (!image) return;
        image->sprite = sprite;
        image->color = color;
    }
};

}  // namespace sicbo

#include "scenes/reward_panels.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/graphics.h"
#include "engine/ui.h"
#include "rewards/home_screen_bouns.h"
#include "scenes/home_assets.h"
#include "scenes/ui_kit.h"
#include "shell/screen_panel.h"

namespace sicbo::scenes {
namespace {

using engine::Color;
using engine::GameObject;
namespace art = home_art;

constexpr float kPi = 3.14159265f;

engine::Button* RewardButton(GameObject* parent, const std::string& name, const ui::Place& place,
                             const std::string& text, Color fill, int fontSize = 34) {
    engine::Button* button = ui::Button(parent, name, place, text, Color::white(), fontSize);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::GlossButton(fill);
    image->type = engine::Image::Type::Sliced;
    return button;
}

engine::Image* Inset(GameObject* parent, const std::string& name, const ui::Place& place, Color fill) {
    engine::Image* image = ui::Panel(parent, name, place, Color::white());
    image->sprite = art::FramedPanel(fill, art::kGold);
    image->type = engine::Image::Type::Sliced;
    return image;
}

std::shared_ptr<engine::Sprite> Painted(int w, int h, const auto& pixel) {
    auto t = std::make_shared<engine::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, pixel(x + 0.5f, y + 0.5f));
    return engine::Sprite::Create(t, {}, {0.5f, 0.5f}, "rewards/painted");
}

// The slot machine's lever, its knob at `t` (0 up, 1 pulled down).
std::shared_ptr<engine::Sprite> Lever(float t) {
    constexpr int w = 64, h = 200;
    const float knobY = 170.0f - 130.0f * t;
    return Painted(w, h, [=](float x, float y) {
        const float dx = x - 32.0f, dy = y - knobY;
        if (dx * dx + dy * dy < 22.0f * 22.0f) return Color::Bytes(200, 30, 40);
        const bool rod = std::abs(x - 32.0f) < 5.0f && y > 20.0f && y < knobY;
        if (rod) return Color::Bytes(200, 200, 210);
        if (y < 24.0f && std::abs(x - 32.0f) < 26.0f) return Color::Bytes(90, 70, 40);
        return Color(0, 0, 0, 0);
    });
}

}  // namespace

void BuildBonusPanel(HomeScreenBouns* bonus) {
    GameObject* visual = bonus->panel;
    visual->name = "BonusPanel";
    bonus->BalanceText = ui::Label(visual, "BonusBalance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {250.0f, -60.0f}, {380.0f, 60.0f}},
                                   "", 40, engine::TextAnchor::MiddleCenter, art::kGold);
    // The reel window: five amounts, the middle one is the prize line.
    const float entry = 100.0f;
    Inset(visual, "ReelFrame", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-60.0f, -20.0f}, {620.0f, 560.0f}}, Color::Bytes(20, 16, 12));
    GameObject* window = ui::Node(visual, "ReelWindow", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-60.0f, -20.0f}, {560.0f, 5 * entry}});
    window->AddComponent<engine::RectMask2D>();
    ui::Panel(window, "PrizeLine", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, entry}}, Color(0.9f, 0.72f, 0.3f, 0.25f));
    GameObject* reel = ui::Node(window, "Reel", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {560.0f, 0.0f}});
    engine::Text* templ = ui::Label(reel, "ReelEntry", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {540.0f, entry}}, "$0",
                                    64, engine::TextAnchor::MiddleCenter, art::kGold);
    templ->gameObject()->rectTransform()->pivot = {0.5f, 1.0f};
    templ->gameObject()->SetActive(false);
    bonus->contentPage = reel;
    bonus->reelEnd = 41.0f * entry;
    // The lever and the pull button.
    bonus->SlotImage =
        ui::Panel(visual, "Lever", {{0.5f, 0.5f}, {0.5f, 0.5f}, {360.0f, 40.0f}, {96.0f, 300.0f}}, Color::white());
    for (int i = 0; i <= 6; ++i) bonus->frames.push_back(Lever(static_cast<float>(i < 4 ? i : 6 - i) / 3.0f));
    bonus->frames.push_back(bonus->frames.front());
    bonus->SlotImage->sprite = bonus->frames.front();
    engine::ObjectRef<HomeScreenBouns> ref = bonus;
    RewardButton(visual, "BonusPull", {{0.5f, 0.0f}, {0.5f, 0.0f}, {360.0f, 110.0f}, {240.0f, 90.0f}}, "PULL", art::kDeepRed)
        ->onClick.Subscribe([ref] {
            if (ref) ref->OnUIButtonClick("bouns");
        });
}

}  // namespace sicbo::scenes

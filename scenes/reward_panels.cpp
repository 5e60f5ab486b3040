/*
 * Builds the node trees of the reward screens in code: the bonus reel, the gifts panel with its
 * wheel and chest tabs, a second wheel, the pop-out chest and the daily tasks. Each builder hangs
 * widgets under a node that already exists and stores pointers to them in the fields of the
 * component that runs the screen, so that component and its panel must be set beforehand. The
 * lever, wheel, pointer and chest pictures are computed pixel by pixel at build time. Control
 * returns through button handlers, which hold an object reference and test it before calling the
 * component. Parts that share a spot or belong to another tab start inactive.
 */
#include "scenes/reward_panels.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "rewards/daily_task.h"
#include "rewards/gifts_panel.h"
#include "rewards/home_scene_rewards.h"
#include "rewards/home_screen_bouns.h"
#include "rewards/mystery_gift.h"
#include "rewards/spin_wheel.h"
#include "scenes/home_assets.h"
#include "scenes/ui_kit.h"
#include "shell/screen_panel.h"

namespace sicbo::scenes {
namespace {

using engine::Color;
using engine::GameObject;
namespace art = home_art;

constexpr float kPi = 3.14159265f;

// Replaces the look of a plain ui::Button with a glossy sprite in the given colour. It reads the
// Image from the button's own object without a null check, so ui::Button has to put one there. The
// button is returned so that the caller can subscribe to its click.
engine::Button* RewardButton(GameObject* parent, const std::string& name, const ui::Place& place,
                             const std::string& text, Color fill, int fontSize = 34) {
    engine::Button* button = ui::Button(parent, name, place, text, Color::white(), fontSize);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::GlossButton(fill);
    // Sliced stretches the middle of the sprite and keeps its corners, so one sprite serves
    // buttons of very different sizes.
    image->type = engine::Image::Type::Sliced;
    return button;
}

using ui::Inset;

// Calls `pixel` once for each texel, at the texel's centre. The half-pixel shift keeps shapes
// symmetrical: in a 64-wide picture, columns 31 and 32 are sampled at 31.5 and 32.5, equally far
// from the middle at 32. Here y grows upwards, as the lever's raised knob at y 170 shows.
std::shared_ptr<engine::Sprite> Painted(int w, int h, const auto& pixel) {
    auto t = std::make_shared<engine::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, pixel(x + 0.5f, y + 0.5f));
    return engine::Sprite::Create(t, {}, {0.5f, 0.5f}, "rewards/painted");
}

// The slot machine's lever, its knob at `t` (0 up, 1 pulled down).
std::shared_ptr<engine::Sprite> Lever(float t) {
    constexpr int w = 64, h = 200;
    // The knob's centre goes from y 170 at t = 0 to y 40 at t = 1. With its radius of 22 it covers
    // 148 to 192 and 18 to 62, so it stays inside the 200-high picture at both ends.
    const float knobY = 170.0f - 130.0f * t;
    return Painted(w, h, [=](float x, float y) {
        const float dx = x - 32.0f, dy = y - knobY;
        // The tests run from front to back, as the first match gives the colour: the knob hides
        // the rod, and the rod hides the base where they overlap.
        if (dx * dx + dy * dy < 22.0f * 22.0f) return Color::Bytes(200, 30, 40);
        // The rod ends at the knob's centre, so it shortens as the lever comes down.
        const bool rod = std::abs(x - 32.0f) < 5.0f && y > 20.0f && y < knobY;
        if (rod) return Color::Bytes(200, 200, 210);
        if (y < 24.0f && std::abs(x - 32.0f) < 26.0f) return Color::Bytes(90, 70, 40);
        return Color(0, 0, 0, 0);
    });
}

// The wheel's disc: twelve segments, segment k centred 30k degrees clockwise from the top.
std::shared_ptr<engine::Sprite> WheelDisc() {
    constexpr int n = 256;
    const Color colours[] = {art::kDeepRed, Color::Bytes(20, 20, 20), Color::Bytes(20, 110, 60),
                             Color::Bytes(30, 60, 160)};
    // The lambda captures by reference, which holds because Painted has finished calling it before
    // `colours` and `n` go out of scope.
    return Painted(n, n, [&](float x, float y) {
        const float dx = x - n / 2.0f, dy = y - n / 2.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > n / 2.0f - 1.0f) return Color(0, 0, 0, 0);
        // With n = 256 the disc's edge is at radius 127, so this gives a gold rim 8 pixels wide
        // and a gold hub of radius 18.
        if (r > n / 2.0f - 9.0f || r < 18.0f) return art::kGold;
        // Passing dx before dy makes the angle zero at the top and growing clockwise. The 15
        // degrees are half a segment, so that segment 0 straddles the top. A point straight to the
        // right gives 90 + 15 = 105, which falls in segment 3, centred at 90.
        float a = std::atan2(dx, dy) * 180.0f / kPi + 15.0f;  // clockwise from the top
        // Most of the left half comes out negative: straight left is -90 + 15 = -75, which becomes
        // 285 and falls in segment 9.
        if (a < 0.0f) a += 360.0f;
        // The modulo catches a tiny negative angle that rounds to exactly 360 after the addition
        // above, which would otherwise give segment 12.
        const int k = static_cast<int>(a / 30.0f) % 12;
        const float edge = std::fmod(a, 30.0f);
        // A thin gold spoke covers the first 0.8 degrees of each segment and so marks the border
        // with the one before it.
        if (edge < 0.8f) return art::kGold;
        // Twelve is a multiple of four, so the colours also differ where the circle closes:
        // segment 11 takes colour 3 and segment 0 takes colour 0.
        return colours[k % 4];
    });
}

// The wheel with its twelve labels and the pointer above it.
void WheelNode(GameObject* parent, ui::Place place, WheelSpinner& spinner, std::array<engine::Text*, 12>& labels) {
    // The disc and the labels are children of this node, so turning it turns them together. The
    // pointer is made under `parent` instead and therefore stands still.
    GameObject* wheel = ui::Node(parent, "Wheel", place);
    engine::Image* disc =
        ui::Panel(wheel, "Disc", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, place.size}, Color::white());
    disc->sprite = WheelDisc();
    const float radius = place.size.x * 0.34f;
    for (int k = 0; k < 12; ++k) {
        // The same clockwise-from-the-top angle as in WheelDisc, hence sine for x and cosine for
        // y. Label 3 lands at (radius, 0), on the middle of segment 3. If the numbering changes in
        // one place, it must change in the other.
        const float a = 30.0f * static_cast<float>(k) * kPi / 180.0f;
        engine::Text* label =
            ui::Label(wheel, "Segment" + std::to_string(k),
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {radius * std::sin(a), radius * std::cos(a)}, {150.0f, 40.0f}}, "",
                      28, engine::TextAnchor::MiddleCenter, Color::white());
        // Turns each label to read outwards along its radius: label 0 at the top is turned by 90
        // degrees, label 3 on the right by 0, and label 9 on the left by -180, so it stands upside
        // down.
        label->gameObject()->transform()->SetLocalEulerAngles({0.0f, 0.0f, 90.0f - 30.0f * static_cast<float>(k)});
        labels[static_cast<size_t>(k)] = label;
    }
    spinner.spinWheel = wheel->transform();
    // The pointer is centred on the wheel's top edge. For the 420-high wheel at y -20 that is y
    // 190, and half of the pointer's 64 units reach down over the rim.
    engine::Image* pointer =
        ui::Panel(parent, "Pointer",
                  {{0.5f, 0.5f}, {0.5f, 0.5f}, place.offset + glm::vec2(0.0f, place.size.y / 2.0f), {48.0f, 64.0f}},
                  Color::white());
    pointer->sprite = Painted(48, 64, [](float x, float y) {
        // The half-width grows from 0 at the bottom to 24 at the top, which makes a triangle with
        // its tip pointing down at the wheel.
        return std::abs(x - 24.0f) < y * 24.0f / 64.0f ? art::kGold : Color(0, 0, 0, 0);
    });
}

// The chest, its lid opened by `open` (0 shut, 1 wide), a glow of chips inside once open.
std::shared_ptr<engine::Sprite> Chest(float open) {
    constexpr int w = 160, h = 150;
    const Color wood = Color::Bytes(120, 66, 28), dark = Color::Bytes(70, 36, 14);
    return Painted(w, h, [=](float x, float y) {
        const bool body = x > 12.0f && x < 148.0f && y > 8.0f && y < 78.0f;
        // The gold bands are two upright straps around x 40 and x 120, and a trim along the top of
        // the body above y 70.
        const bool band = body && (std::abs(x - 40.0f) < 6.0f || std::abs(x - 120.0f) < 6.0f || y > 70.0f);
        const bool lock = std::abs(x - 80.0f) < 10.0f && y > 52.0f && y < 76.0f;
        // The lid tilts back about the hinge at the top of the body.
        const float lift = open * 55.0f;
        // Opening moves the lid's top edge up faster than its lower edge, and the last condition
        // lowers the top towards the sides. At open = 0.5 the lift is 27.5: the lid starts at y 89
        // and reaches 145.5 in the middle but about 135 at the edges.
        const bool lid = x > 10.0f && x < 150.0f && y > 78.0f + lift * 0.4f && y < 118.0f + lift &&
                         (y - 78.0f) < 40.0f + lift - std::abs(x - 80.0f) * open * 0.3f;
        // The glow fills the gap between body and lid. It needs `open` above 0.2, so in
        // ChestFrames it is missing at 1/6 and first appears at 2/6.
        const bool inside = open > 0.2f && x > 20.0f && x < 140.0f && y > 72.0f && y < 78.0f + lift * 0.4f;
        // The order of these tests is the drawing order, front first. The lock is drawn only when
        // `open` is exactly 0, so it vanishes with the first step of opening.
        if (lock && !open) return art::kGold;
        if (inside) return Color::Bytes(250, 220, 110);
        if (lid) return (std::abs(x - 40.0f) < 6.0f || std::abs(x - 120.0f) < 6.0f) ? art::kGold : wood;
        if (band) return art::kGold;
        if (body) return y < 14.0f ? dark : wood;
        return Color(0, 0, 0, 0);
    });
}

std::vector<std::shared_ptr<engine::Sprite>> ChestFrames() {
    std::vector<std::shared_ptr<engine::Sprite>> frames;
    // Gives nine frames. Frames 0 to 6 open the lid in sixths, and the clamp makes 7 and 8 repeat
    // the wide-open chest of frame 6. Frame 0 is the shut chest, which the builders show at first
    // through front().
    for (int i = 0; i <= 8; ++i) frames.push_back(Chest(std::min(1.0f, static_cast<float>(i) / 6.0f)));
    return frames;
}

// Three countdown labels "00 : 00 : 00" under a caption; fills the three pointers.
void Countdown(GameObject* parent, const std::string& prefix, const std::string& caption,
               std::array<engine::Text**, 3> parts) {
    ui::Label(parent, prefix + "Caption", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 80.0f}, {420.0f, 60.0f}}, caption, 34,
              engine::TextAnchor::MiddleCenter, art::kGold);
    // The order here fixes the order of `parts`: hours, minutes, seconds. Each part is the address
    // of a pointer field in the caller's component, so the new label is written straight into that
    // component.
    const char* names[] = {"Hours", "Minutes", "Seconds"};
    // The numbers sit at x -120, 0 and 120, with the colons halfway between them at -60 and 60.
    for (int i = 0; i < 3; ++i) {
        *parts[static_cast<size_t>(i)] = ui::Label(
            parent, prefix + names[i],
            {{0.5f, 0.5f}, {0.5f, 0.5f}, {-120.0f + 120.0f * static_cast<float>(i), 0.0f}, {100.0f, 70.0f}}, "00", 56);
        if (i < 2)
            ui::Label(parent, prefix + "Colon" + std::to_string(i),
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {-60.0f + 120.0f * static_cast<float>(i), 0.0f}, {20.0f, 70.0f}},
                      ":", 56);
    }
}

// The result pop-up: a caption, the prize label, an OK button calling close.
engine::Text* Congrats(GameObject* parent, const std::string& name, const std::function<void()>& close) {
    engine::Image* pop =
        Inset(parent, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {300.0f, 0.0f}, {460.0f, 300.0f}}, art::kDeepRed);
    ui::Label(pop->gameObject(), "Caption", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 80.0f}, {420.0f, 60.0f}}, "YOU WON", 40,
              engine::TextAnchor::MiddleCenter, art::kGold);
    // The prize label must stay a direct child of the pop-up: only the label is returned, and
    // callers reach the pop-up itself as the label's parent.
    engine::Text* prize = ui::Label(pop->gameObject(), name + "Prize",
                                    {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 10.0f}, {420.0f, 60.0f}}, "", 44);
    RewardButton(pop->gameObject(), name + "Close", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -90.0f}, {200.0f, 76.0f}}, "OK",
                 art::kGold, 32)
        ->onClick.Subscribe(close);
    // Hidden only after its children are in place. The button calls nothing but `close`, so hiding
    // the pop-up again is left to the callback.
    pop->gameObject()->SetActive(false);
    return prize;
}

}  // namespace

// Builds the slot reel, the lever picture and the pull button on the bonus panel. The entry height
// below sets the window, the prize line, the template and the reel's end, so these stay in step
// when it changes.
void BuildBonusPanel(HomeScreenBouns* bonus) {
    GameObject* visual = bonus->panel;
    visual->name = "BonusPanel";
    bonus->BalanceText =
        ui::Label(visual, "BonusBalance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {250.0f, -60.0f}, {380.0f, 60.0f}}, "", 40,
                  engine::TextAnchor::MiddleCenter, art::kGold);
    // The reel window: five amounts, the middle one is the prize line.
    const float entry = 100.0f;
    Inset(visual, "ReelFrame", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-60.0f, -20.0f}, {620.0f, 560.0f}},
          Color::Bytes(20, 16, 12));
    GameObject* window =
        ui::Node(visual, "ReelWindow", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-60.0f, -20.0f}, {560.0f, 5 * entry}});
    // Clips the reel to the window, which is 5 * 100 = 500 units high. Entries above or below it
    // would otherwise show over the rest of the panel.
    window->AddComponent<engine::RectMask2D>();
    ui::Panel(window, "PrizeLine", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, entry}},
              Color(0.9f, 0.72f, 0.3f, 0.25f));
    // The reel hangs from the window's top edge and has no height of its own.
    GameObject* reel = ui::Node(window, "Reel", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {560.0f, 0.0f}});
    engine::Text* templ = ui::Label(reel, "ReelEntry", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {540.0f, entry}},
                                    "$0", 64, engine::TextAnchor::MiddleCenter, art::kGold);
    // With the pivot on its top edge, an entry's offset gives where it begins, and it extends
    // downwards from there.
    templ->gameObject()->rectTransform()->pivot = {0.5f, 1.0f};
    // The template stays inactive so that its own "$0" never shows in the window.
    templ->gameObject()->SetActive(false);
    bonus->contentPage = reel;
    // 41 entries of 100 units each, so 4100.
    bonus->reelEnd = 41.0f * entry;
    // The lever and the pull button.
    bonus->SlotImage =
        ui::Panel(visual, "Lever", {{0.5f, 0.5f}, {0.5f, 0.5f}, {360.0f, 40.0f}, {96.0f, 300.0f}}, Color::white());
    // Seven frames take the lever down and back up: t is 0, 1/3, 2/3, 1, 2/3, 1/3, 0. For i = 4
    // the mirrored index is 6 - 4 = 2, hence 2/3.
    for (int i = 0; i <= 6; ++i) bonus->frames.push_back(Lever(static_cast<float>(i < 4 ? i : 6 - i) / 3.0f));
    // An eighth frame repeats the raised lever, so the sequence both starts and ends at rest.
    bonus->frames.push_back(bonus->frames.front());
    bonus->SlotImage->sprite = bonus->frames.front();
    engine::ObjectRef<HomeScreenBouns> ref = bonus;
    RewardButton(visual, "BonusPull", {{0.5f, 0.0f}, {0.5f, 0.0f}, {360.0f, 110.0f}, {240.0f, 90.0f}}, "PULL",
                 art::kDeepRed)
        ->onClick.Subscribe([ref] {
            if (ref) ref->OnUIButtonClick("bouns");
        });
}

// Builds both tabs of the gifts panel at the same place, with the wheel showing and the chest
// hidden. The tab buttons go by `spinActive`, so that flag has to agree with this starting state
// or the first tap on a tab is ignored.
void BuildGiftsPanel(GiftsPanel* gifts) {
    GameObject* visual = gifts->panel;
    gifts->balance = ui::Label(visual, "GiftsBalance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {170.0f, -60.0f}, {260.0f, 60.0f}},
                               "", 40, engine::TextAnchor::MiddleCenter, art::kGold);
    engine::ObjectRef<GiftsPanel> ref = gifts;
    RewardButton(visual, "WheelTab", {{0.5f, 1.0f}, {0.5f, 1.0f}, {-170.0f, -150.0f}, {300.0f, 76.0f}}, "DAILY SPIN",
                 Color::Bytes(40, 62, 84), 28)
        ->onClick.Subscribe([ref] {
            // Toggle switches to the other tab, whichever is showing. The test on `spinActive`
            // makes a tap on the tab already open do nothing instead of leaving it.
            if (ref && !ref->spinActive) ref->Toggle();
        });
    RewardButton(visual, "MysteryTab", {{0.5f, 1.0f}, {0.5f, 1.0f}, {170.0f, -150.0f}, {300.0f, 76.0f}}, "MYSTERY GIFT",
                 Color::Bytes(40, 62, 84), 28)
        ->onClick.Subscribe([ref] {
            if (ref && ref->spinActive) ref->Toggle();
        });

    // The wheel tab.
    GameObject* spin = ui::Node(visual, "SpinTab", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -90.0f}, {1200.0f, 520.0f}});
    gifts->SpinPanel = spin;
    auto* wheel = spin->AddComponent<SpinWheelAnimation>();
    WheelNode(spin, {{0.5f, 0.5f}, {0.5f, 0.5f}, {-240.0f, -20.0f}, {420.0f, 420.0f}}, wheel->spinWheel,
              wheel->SpinWheelText);
    engine::ObjectRef<SpinWheelAnimation> wref = wheel;
    GameObject* available =
        ui::Node(spin, "WheelAvailable", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300.0f, 0.0f}, {420.0f, 300.0f}});
    // Despite the field's name this is the glow, not the button. It is made before the button and
    // is larger, 300 by 130 against 260 by 100, so it shows as a border behind it.
    wheel->SpinWheelButtonEnable =
        ui::Panel(available, "SpinGlow", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -20.0f}, {300.0f, 130.0f}},
                  Color(0.9f, 0.72f, 0.3f, 0.35f))
            ->gameObject();
    ui::Label(available, "SpinCaption", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 100.0f}, {420.0f, 60.0f}},
              "SPIN ONCE A DAY", 34, engine::TextAnchor::MiddleCenter, art::kGold);
    RewardButton(available, "SpinButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -20.0f}, {260.0f, 100.0f}}, "SPIN",
                 art::kDeepRed, 44)
        ->onClick.Subscribe([wref] {
            if (wref) wref->OnSpinButtonClicked();
        });
    wheel->availablePanel = available;
    // Takes the same spot and size as the available node, so only one of the two should be active
    // at a time. This one starts hidden.
    GameObject* waiting =
        ui::Node(spin, "WheelWaiting", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300.0f, 0.0f}, {420.0f, 300.0f}});
    Countdown(waiting, "Wheel", "NEXT SPIN IN",
              {&wheel->timeLeftHoursText, &wheel->timeLeftMinutesText, &wheel->timeLeftSecondsText});
    waiting->SetActive(false);
    wheel->notAvailablePanel = waiting;
    // Made after both nodes it covers, so it is drawn over them while it is active.
    wheel->congratsText = Congrats(spin, "WheelCongrats", [wref] {
        if (wref) wref->HideCongratsPanel();
    });
    wheel->congratsPanel = wheel->congratsText->gameObject()->transform()->parent()->gameObject();

    // The mystery tab: the chest, its open button or its lock, the result.
    GameObject* mystery =
        ui::Node(visual, "MysteryTabContent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -90.0f}, {1200.0f, 520.0f}});
    auto* chest = mystery->AddComponent<MysteryGiftAnimation>();
    chest->MystryGift = ChestFrames();
    chest->MystryGiftSingleFrame =
        ui::Panel(mystery, "Chest", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-240.0f, -20.0f}, {400.0f, 375.0f}}, Color::white());
    chest->MystryGiftSingleFrame->sprite = chest->MystryGift.front();
    engine::ObjectRef<MysteryGiftAnimation> cref = chest;
    GameObject* open =
        ui::Node(mystery, "ChestAvailable", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300.0f, 0.0f}, {420.0f, 300.0f}});
    ui::Label(open, "ChestCaption", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 100.0f}, {420.0f, 60.0f}}, "A GIFT AWAITS", 34,
              engine::TextAnchor::MiddleCenter, art::kGold);
    chest->MystryGiftButton =
        RewardButton(open, "OpenChest", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -20.0f}, {260.0f, 100.0f}}, "OPEN",
                     art::kDeepRed, 44)
            ->gameObject();
    // The field holds the game object, not the button, so the Button component has to be fetched
    // again to subscribe.
    chest->MystryGiftButton->GetComponent<engine::Button>()->onClick.Subscribe([cref] {
        if (cref) cref->Display();
    });
    chest->availablePanel = open;
    GameObject* locked =
        ui::Node(mystery, "ChestLocked", {{0.5f, 0.5f}, {0.5f, 0.5f}, {300.0f, 0.0f}, {420.0f, 300.0f}});
    Countdown(locked, "Chest", "NEXT GIFT IN",
              {&chest->timeLeftHoursText, &chest->timeLeftMinutesText, &chest->timeLeftSecondsText});
    locked->SetActive(false);
    chest->notAvailablePanel = locked;
    chest->amount = Congrats(mystery, "ChestCongrats", [cref] {
        if (cref) cref->HideCongratsPanel();
    });
    chest->congratsPanel = chest->amount->gameObject()->transform()->parent()->gameObject();
    mystery->SetActive(false);
    gifts->MysteryPanel = mystery;
    // Comes last because the wheel's labels, panels and countdown pointers must all be filled in
    // before the component is asked to display itself.
    wheel->Display();
}

// Uses the same wheel drawing as the gifts panel, at 500 units instead of 420. It has no countdown
// or result pop-up of its own, but adds a button to put the spin off.
void BuildSecondWheelPanel(SpiningWheel* wheel) {
    GameObject* visual = wheel->panel;
    WheelNode(visual, {{0.5f, 0.5f}, {0.5f, 0.5f}, {-220.0f, -60.0f}, {500.0f, 500.0f}}, wheel->spinWheel,
              wheel->SpinWheelText);
    engine::ObjectRef<SpiningWheel> ref = wheel;
    wheel->SpinWheelButtonEnable =
        ui::Panel(visual, "SpinGlow", {{0.5f, 0.5f}, {0.5f, 0.5f}, {320.0f, 0.0f}, {300.0f, 130.0f}},
                  Color(0.9f, 0.72f, 0.3f, 0.35f))
            ->gameObject();
    RewardButton(visual, "SecondSpinButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {320.0f, 0.0f}, {260.0f, 100.0f}}, "SPIN",
                 art::kDeepRed, 44)
        ->onClick.Subscribe([ref] {
            if (ref) ref->OnSpinButtonClicked();
        });
    wheel->SpinWheelCancelButton =
        RewardButton(visual, "SpinCancel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {320.0f, -150.0f}, {260.0f, 80.0f}}, "LATER",
                     Color::Bytes(40, 62, 84), 32)
            ->gameObject();
    wheel->SpinWheelCancelButton->GetComponent<engine::Button>()->onClick.Subscribe([ref] {
        if (ref) ref->OnCancelButtonClicked();
    });
}

void BuildPopOutChest(GameObject* canvas, HomeSceneUIHandler* home) {
    GameObject* pane =
        ui::Node(canvas, "MysteryChestPane", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1920.0f, 1080.0f}});
    // Wider and taller than the 1920 by 1080 pane, so the shade still reaches the edges on a wider
    // screen.
    ui::Panel(pane, "Shade", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {3000.0f, 1200.0f}}, Color(0, 0, 0, 0.5f),
              true);
    pane->AddComponent<ScreenPanel>();
    auto* chest = pane->AddComponent<MystryGiftAnimation>();
    chest->MystryGiftPane = pane;
    chest->MystryGift = ChestFrames();
    chest->MystryGiftSingleFrame =
        ui::Panel(pane, "PopOutChest", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {480.0f, 450.0f}}, Color::white());
    chest->MystryGiftSingleFrame->sprite = chest->MystryGift.front();
    // The chest and the chips ignore the pointer, so a click on them goes to whatever lies
    // beneath.
    chest->MystryGiftSingleFrame->raycastTarget = false;
    const Color chips[] = {art::kDeepRed, Color::Bytes(30, 60, 160), Color::Bytes(20, 20, 20), art::kGold};
    // Eight chips, two of each colour, all waiting hidden at the pane's centre. The component
    // finds them through `Coins`.
    for (int i = 0; i < 8; ++i) {
        engine::Image* coin = ui::Panel(pane, "FlyingChip" + std::to_string(i),
                                        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {90.0f, 90.0f}}, Color::white());
        coin->sprite = art::Chip(chips[i % 4]);
        coin->raycastTarget = false;
        coin->gameObject()->SetActive(false);
        chest->Coins.push_back(coin);
    }
    // The home scene's money label has to exist before this runs. Without it the destination is
    // null and is not set again here.
    chest->ChipDestination = home->playerMoneyText ? home->playerMoneyText->gameObject() : nullptr;
    chest->maxSpriteHeightAndWidth = 1.0f;
    chest->ScalingRate = 0.2f;
    pane->SetActive(false);
    // The button is a child of the canvas, not of the pane, so it stays visible while the pane is
    // hidden and can open it.
    engine::Button* button =
        RewardButton(canvas, "MysteryChestButton", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -200.0f}, {240.0f, 80.0f}},
                     "FREE CHEST", art::kDeepRed, 28);
    home->MystryGiftButton = button->gameObject();
    engine::ObjectRef<MystryGiftAnimation> ref = chest;
    // A plain pointer is enough here, as it names the object of the very button that holds the
    // handler.
    GameObject* go = button->gameObject();
    button->onClick.Subscribe([ref, go] {
        if (ref) ref->DisplayPanel(go);
    });
}

// Builds the three tabs of the tasks panel. Index 0 is the daily tasks, 1 the rewards track and 2
// the badges; the strip's looks, the tab names, their texts and the argument of ChoseTab all
// follow that order.
void BuildDailyTaskPanel(HomeSceneDailyTask* tasks) {
    GameObject* visual = tasks->panel;
    tasks->Balance = ui::Label(visual, "TasksBalance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {170.0f, -60.0f}, {260.0f, 60.0f}},
                               "", 40, engine::TextAnchor::MiddleCenter, art::kGold);
    // The tab bar: a strip under the three tabs that takes the chosen tab's look.
    tasks->RewardsTabs = ui::Panel(visual, "RewardsTabs",
                                   {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -150.0f}, {1060.0f, 84.0f}}, Color::white());
    const Color lit = art::kGold, dim = Color(0.25f, 0.32f, 0.4f, 1.0f);
    for (int i = 0; i < 3; ++i)
        tasks->TabsSprite[static_cast<size_t>(i)] =
            ButtonLook{art::FramedPanel(Color::Bytes(20, 16, 12), i == 0   ? lit
                                                                  : i == 1 ? Color::Bytes(90, 200, 120)
                                                                           : Color::Bytes(150, 110, 200)),
                       Color::white()};
    // Starts the strip with the look of tab 0, matching the list left active at the end of this
    // function.
    tasks->TabsSprite[0].ApplyTo(tasks->RewardsTabs);
    tasks->RewardsTabs->type = engine::Image::Type::Sliced;
    engine::ObjectRef<HomeSceneDailyTask> ref = tasks;
    const char* tabNames[] = {"DailyTasksTab", "RewardsTrackTab", "BadgesTab"};
    const char* tabTexts[] = {"DAILY TASKS", "REWARDS", "BADGES"};
    // The tabs sit at x -350, 0 and 350 and span 1020 units. The 1060-wide strip made before them
    // lies behind and shows 20 units at each end.
    for (int i = 0; i < 3; ++i)
        RewardButton(visual, tabNames[i],
                     {{0.5f, 1.0f}, {0.5f, 1.0f}, {-350.0f + 350.0f * static_cast<float>(i), -150.0f}, {320.0f, 70.0f}},
                     tabTexts[i], i == 0 ? Color::Bytes(40, 62, 84) : dim, 28)
            ->onClick.Subscribe([ref, i] {
                if (ref) ref->ChoseTab(i);
            });

    // The four slots.
    GameObject* daily =
        ui::Node(visual, "DailyTaskList", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -90.0f}, {1200.0f, 500.0f}});
    tasks->DailytaskTab = daily;
    // Index 0 is the grey look and index 1 the green one.
    tasks->collect = {ButtonLook{art::GlossButton(Color::Bytes(90, 90, 90)), Color::white()},
                      ButtonLook{art::GlossButton(Color::Bytes(30, 150, 70)), Color::white()}};
    for (int i = 0; i < 4; ++i) {
        const auto s = static_cast<size_t>(i);
        // Rows are centred at y 165, 60, -45 and -150. A step of 105 for rows 96 high leaves a gap
        // of 9.
        const float y = 165.0f - 105.0f * static_cast<float>(i);
        GameObject* row = Inset(daily, "TaskRow" + std::to_string(i + 1),
                                {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, y}, {1160.0f, 96.0f}}, art::kFelt)
                              ->gameObject();
        // The fourth row's text is raised by 14 to make room for the progress bar below it.
        tasks->Task[s] =
            ui::Label(row, "TaskText", {{0.0f, 0.5f}, {0.0f, 0.5f}, {30.0f, i == 3 ? 14.0f : 0.0f}, {620.0f, 50.0f}},
                      "", 30, engine::TextAnchor::MiddleLeft);
        // The pivot on the left edge makes the offset of 30 the place where the text begins; with
        // a centred pivot it would be the middle of the label.
        tasks->Task[s]->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
        tasks->Reward[s] = ui::Label(row, "TaskReward", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200.0f, 0.0f}, {300.0f, 50.0f}},
                                     "", 32, engine::TextAnchor::MiddleCenter, art::kGold);
        engine::Button* button =
            RewardButton(row, "CollectTask" + std::to_string(i + 1),
                         {{1.0f, 0.5f}, {1.0f, 0.5f}, {-120.0f, 0.0f}, {200.0f, 72.0f}}, "COLLECT", Color::white(), 28);
        button->onClick.Subscribe([ref, i] {
            if (ref) ref->onCollectButton(i);
        });
        tasks->collectbutton[s] = button;
        // The mark lies on the same spot as the collect button, so the two should not be shown
        // together. It starts hidden.
        engine::Text* mark = ui::Label(row, "CollectedMark" + std::to_string(i + 1),
                                       {{1.0f, 0.5f}, {1.0f, 0.5f}, {-120.0f, 0.0f}, {220.0f, 60.0f}}, "COLLECTED", 28,
                                       engine::TextAnchor::MiddleCenter, Color::Bytes(120, 230, 140));
        mark->gameObject()->SetActive(false);
        tasks->collectedMark[s] = mark->gameObject();
        if (i == 3) {
            ui::Panel(row, "Task4Track", {{0.0f, 0.5f}, {0.0f, 0.5f}, {230.0f, -26.0f}, {400.0f, 14.0f}},
                      Color(0, 0, 0, 0.6f));
            // Same rectangle as the dark track, drawn over it. A horizontal fill uncovers the
            // track as the amount drops. Both run from x 30 to 430, so they line up with the start
            // of the row's text.
            tasks->ProgressImageFilltask4 = ui::Panel(
                row, "Task4Progress", {{0.0f, 0.5f}, {0.0f, 0.5f}, {230.0f, -26.0f}, {400.0f, 14.0f}}, art::kGold);
            tasks->ProgressImageFilltask4->type = engine::Image::Type::Filled;
            tasks->ProgressImageFilltask4->fillMethod = engine::Image::FillMethod::Horizontal;
            tasks->ProgressTextTask4 = ui::Label(
                row, "Task4ProgressText", {{0.0f, 0.5f}, {0.0f, 0.5f}, {520.0f, -26.0f}, {200.0f, 30.0f}}, "", 22);
        }
    }
    ui::Label(daily, "NewTasksIn", {{0.5f, 0.0f}, {0.5f, 0.0f}, {-150.0f, 10.0f}, {340.0f, 50.0f}}, "NEW TASKS IN", 30,
              engine::TextAnchor::MiddleCenter, art::kGold);
    engine::Text** parts[] = {&tasks->DailyTaskTimeleftHR, &tasks->DailyTaskTimeleftMIN, &tasks->DailyTaskTimeleftSEC};
    const char* partNames[] = {"DailyTaskLeftH", "DailyTaskLeftM", "DailyTaskLeftS"};
    for (int i = 0; i < 3; ++i) {
        // The numbers are centred at x 60, 140 and 220, and each colon stands 40 further on,
        // halfway to the next number.
        const float x = 60.0f + 80.0f * static_cast<float>(i);
        *parts[i] = ui::Label(daily, partNames[i], {{0.5f, 0.0f}, {0.5f, 0.0f}, {x, 10.0f}, {70.0f, 50.0f}}, "00", 36);
        if (i < 2)
            ui::Label(daily, "DailyTaskColon" + std::to_string(i),
                      {{0.5f, 0.0f}, {0.5f, 0.0f}, {x + 40.0f, 10.0f}, {20.0f, 50.0f}}, ":", 36);
    }

    // The rewards track's tab: eleven bars in two columns.
    tasks->RewardTab =
        ui::Node(visual, "RewardsTrackList", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -90.0f}, {1200.0f, 500.0f}});
    // On the panel's holder, which stays active: the home scene reaches it from its start.
    auto* track = tasks->gameObject()->AddComponent<HomeSceneRewards>();
    const std::array<ButtonLook, 3> looks = {ButtonLook{art::GlossButton(Color::Bytes(90, 90, 90)), Color::white()},
                                             ButtonLook{art::GlossButton(Color::Bytes(30, 150, 70)), Color::white()},
                                             ButtonLook{art::GlossButton(Color::Bytes(40, 62, 84)), Color::white()}};
    engine::ObjectRef<HomeSceneRewards> tref = track;
    for (int k = 0; k < 11; ++k) {
        // Bars 0 to 5 fill the left column and 6 to 10 the right one. Bar 8, for example, is row 2
        // on the right: x 298, y 210 - 84 * 2 = 42. Bars 586 wide at these positions leave 10
        // units between the columns.
        const float x = k < 6 ? -298.0f : 298.0f;
        const float y = 210.0f - 84.0f * static_cast<float>(k < 6 ? k : k - 6);
        GameObject* row = Inset(tasks->RewardTab, "RewardBar" + std::to_string(k),
                                {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {586.0f, 78.0f}}, art::kFelt)
                              ->gameObject();
        auto* bar = row->AddComponent<RewardBar>();
        bar->CollectBtnSprite = looks;
        bar->TaskName = ui::Label(row, "GoalText", {{0.0f, 0.5f}, {0.0f, 0.5f}, {18.0f, 12.0f}, {300.0f, 44.0f}}, "",
                                  17, engine::TextAnchor::MiddleLeft);
        bar->TaskName->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
        bar->Track = ui::Panel(row, "GoalTrack", {{0.0f, 0.5f}, {0.0f, 0.5f}, {120.0f, -22.0f}, {200.0f, 10.0f}},
                               Color(0, 0, 0, 0.6f))
                         ->gameObject();
        bar->Fill =
            ui::Panel(row, "GoalFill", {{0.0f, 0.5f}, {0.0f, 0.5f}, {120.0f, -16.0f}, {200.0f, 12.0f}}, art::kGold);
        bar->Fill->type = engine::Image::Type::Filled;
        bar->Fill->fillMethod = engine::Image::FillMethod::Horizontal;
        bar->Progress =
            ui::Label(row, "GoalProgress", {{0.0f, 0.5f}, {0.0f, 0.5f}, {272.0f, -16.0f}, {90.0f, 24.0f}}, "", 15);
        bar->AmountBack =
            ui::Panel(row, "GoalAmountBack", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-205.0f, 0.0f}, {120.0f, 44.0f}},
                      Color(0, 0, 0, 0.35f))
                ->gameObject();
        bar->Amount = ui::Label(row, "GoalReward", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-205.0f, 0.0f}, {120.0f, 40.0f}}, "",
                                20, engine::TextAnchor::MiddleCenter, art::kGold);
        engine::Button* button =
            RewardButton(row, "CollectReward" + std::to_string(k),
                         {{1.0f, 0.5f}, {1.0f, 0.5f}, {-70.0f, 0.0f}, {130.0f, 56.0f}}, "COLLECT", Color::white(), 20);
        bar->CollectButton = button;
        // Relies on the text being the button's first child. Anything inserted before it would
        // make this lookup return the wrong object's component, or null.
        bar->CollectLabel =
            button->gameObject()->transform()->children().front()->gameObject()->GetComponent<engine::Text>();
        engine::ObjectRef<RewardBar> bref = bar;
        button->onClick.Subscribe([tref, bref] {
            // The index and amount are read from the bar at the moment of the click, so values set
            // on it after this build are the ones used.
            if (tref && bref) tref->onRewardsCollectClick(bref->RewardIndex, bref->RewardAmount);
        });
        // Bars are added in the order of k, so a bar's position in the list matches the number in
        // its node's name.
        track->bars.push_back(bar);
    }
    // This callback is the one link set up here from the tasks component to the rewards track.
    tasks->onRewardsTab = [tref] {
        if (tref) tref->showReward();
    };
    tasks->RewardTab->SetActive(false);
    tasks->BadgesTab = ui::Node(visual, "BadgesList", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -90.0f}, {1200.0f, 500.0f}});
    ui::Label(tasks->BadgesTab, "NoBadges", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 80.0f}},
              "BADGES ARE ON THEIR WAY", 40, engine::TextAnchor::MiddleCenter, art::kGold);
    tasks->BadgesTab->SetActive(false);

    // The home's tasks button carries the badge of done tasks.
    if (GameObject* button = GameObject::Find("RewardsButton")) {
        GameObject* badge =
            ui::Node(button, "TaskBadge", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -12.0f}, {60.0f, 30.0f}});
        ui::Label(badge, "TaskBadgeCount", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {60.0f, 30.0f}}, "0/3", 20,
                  engine::TextAnchor::MiddleCenter, art::kGold);
        tasks->blinkobject = badge;
    }
}

}  // namespace sicbo::scenes

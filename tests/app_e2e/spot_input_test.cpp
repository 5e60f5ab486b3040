// Real window events on the drawn table: offscreen (at five window sizes, opened at the size
// or resized to it at the table), the betting view of the single-player
// table is drawn, and for each of the 50 bet spots a mouse press and release are pushed into
// SDL's queue at the window point where the spot's centre (from the layout file) appears
// through the camera. The front end's event pump carries them into the game, and the stake
// must land on exactly that spot. The painted felt is checked against the same rectangles:
// the gold border of every spot lies where the layout puts its edges.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>
#include <map>
#include <string>

#include <unistd.h>

#include "app/desktop_internal.h"
#include "app/first_scene.h"
#include "engine/animator.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/engine_loop.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "render/canvas_renderer.h"
#include "render/felt_layout_file.h"
#include "render/front_end.h"
#include "rules/bet_key.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "single/offline_scene_dealer_3d.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/single_player_history_3d.h"
#include "tablegui/felt_pose.h"
#include "tablegui/layout_loader.h"
#include "tablegui/table_gui.h"
#include "window_game.h"

namespace {

namespace fs = std::filesystem;
using render::Rgba;

class SpotInput : public sicbo::e2e::WindowGame {
protected:
    SpotInput() : WindowGame("spots") {}
};

// The window sizes the table is tried at: 4:3, 5:4-ish, 16:9 small and large, and a wide
// screen (width over twice the height: the canvas matches the height there).
struct WindowSize {
    int width, height;
    bool resized;  // opened at 1280 x 720 and resized to this at the table
};
std::ostream& operator<<(std::ostream& os, const WindowSize& s) {
    return os << s.width << "x" << s.height << (s.resized ? " resized" : "");
}
const WindowSize kSizes[] = {{960, 720, false},   {1024, 768, false},  {1280, 720, false},
                             {1920, 1080, false}, {2560, 1080, false}, {960, 720, true},
                             {1024, 768, true},   {1920, 1080, true},  {2560, 1080, true}};

class SpotInputAtSize : public sicbo::e2e::WindowGame, public ::testing::WithParamInterface<WindowSize> {
protected:
    SpotInputAtSize()
        : WindowGame("spots-size", 11, GetParam().resized ? kWidth : GetParam().width,
                     GetParam().resized ? kHeight : GetParam().height) {}

    // At the table in the betting view, at the size asked for (resized there when asked).
    void SitAtTheTable() {
        player_ = std::make_unique<sicbo::scenes::ScriptedPlayer>(*harness_, 11, 40.0);
        ASSERT_TRUE(player_->EnterTable(0)) << player_->lastError();
        if (GetParam().resized) {
            fe_->context().Resize(GetParam().width, GetParam().height);
            for (int i = 0; i < 3; ++i) Frame();
        }
        ASSERT_EQ(engine::Screen::width, GetParam().width);
        ASSERT_EQ(engine::Screen::height, GetParam().height);
        ASSERT_EQ(fe_->context().width(), GetParam().width);
        ASSERT_NE(sicbo::OfflineSicBoTable3D::instance, nullptr);
        ReadTheFelt(*sicbo::OfflineSicBoTable3D::instance);
    }

    // The felt's layout file, its pose and the camera it is seen through.
    void ReadTheFelt(const sicbo::OfflineSicBoTable3D& table) {
        layout_ = render::LoadFeltLayout(Zarnix::Scripts::DefaultLayoutsDir() + "/singleplayer.json");
        ASSERT_TRUE(layout_.has_value());
        reference_ = {layout_->referenceWidth, layout_->referenceHeight};
        ASSERT_NE(table.tableGUI, nullptr);
        pose_ = table.tableGUI->ReferencePose();
        camera_ = engine::Camera::main();
        ASSERT_NE(camera_, nullptr);
    }

    std::optional<render::FeltLayout> layout_;
    glm::vec2 reference_{0.0f};
    Zarnix::Scripts::FeltPose pose_;
    const engine::Camera* camera_ = nullptr;
};

// Where a point of the felt's layout file appears on the screen (engine screen points, y up).
glm::vec2 ScreenPointOf(glm::vec2 file, glm::vec2 reference, const Zarnix::Scripts::FeltPose& pose,
                        const engine::Camera& camera) {
    const glm::vec3 world = pose.LocalToWorld(Zarnix::Scripts::FileToLocal(file, reference));
    return glm::vec2(camera.WorldToScreenPoint(world));
}

// Whether a convex quad (four corners in order) and an axis-aligned rectangle share area
// (separating axes: the rectangle's two and the quad's four edge normals).
bool Overlap(const std::array<glm::vec2, 4>& quad, const engine::Rect& r) {
    const std::array<glm::vec2, 4> box = {glm::vec2(r.xMin(), r.yMin()), glm::vec2(r.xMin(), r.yMax()),
                                          glm::vec2(r.xMax(), r.yMax()), glm::vec2(r.xMax(), r.yMin())};
    std::vector<glm::vec2> axes = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec2 e = quad[(i + 1) % 4] - quad[i];
        axes.emplace_back(-e.y, e.x);
    }
    for (const glm::vec2& axis : axes) {
        float qa = 1e9f, qb = -1e9f, ba = 1e9f, bb = -1e9f;
        for (const glm::vec2& p : quad) {
            qa = std::min(qa, glm::dot(p, axis));
            qb = std::max(qb, glm::dot(p, axis));
        }
        for (const glm::vec2& p : box) {
            ba = std::min(ba, glm::dot(p, axis));
            bb = std::max(bb, glm::dot(p, axis));
        }
        if (qb <= ba + 0.5f || bb <= qa + 0.5f) return false;  // half a pixel of touching is apart
    }
    return true;
}

// Lit gold of the felt's lines, against the green cloth (the labels are never on an edge).
bool Gold(const Rgba& c) { return c.r > 0.4f && c.r > c.b + 0.2f && c.g > c.b + 0.1f; }

bool GoldNear(const render::Image& img, glm::vec2 p) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = static_cast<int>(std::lround(p.x)) + dx, y = static_cast<int>(std::lround(p.y)) + dy;
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && Gold(img.At(x, y))) return true;
        }
    return false;
}

TEST_P(SpotInputAtSize, EverySpotTakesTheStakeWhereItIsDrawn) {
    SitAtTheTable();
    if (HasFatalFailure()) return;
    const int width = engine::Screen::width, height = engine::Screen::height;
    sicbo::OfflineSicBoTable3D* table = sicbo::OfflineSicBoTable3D::instance;
    const int64_t chip = table->chipValue1;
    ASSERT_EQ(table->selectedChipValue, chip);

    // Layout file point -> window point (top-left origin, as SDL reports the mouse).
    auto toWindow = [&](glm::vec2 file) { return WindowPointOf(file, reference_, pose_, *camera_); };

    std::map<std::string, render::FeltSpot> spots;
    for (const render::FeltSpot& s : layout_->spots) spots[s.name] = s;

    // The empty felt as drawn: each spot's border where the layout has its edges.
    Frame();
    const render::Image felt = fe_->Screenshot();
    int edgesSeen = 0, edgesTried = 0;
    for (std::string_view keyView : sicbo::rules::kBetKeys) {
        const std::string key(keyView);
        ASSERT_TRUE(spots.count(key)) << key;
        const render::FeltSpot& s = spots[key];
        const glm::vec2 mids[4] = {
            {s.x + s.w / 2, s.y}, {s.x + s.w / 2, s.y + s.h}, {s.x, s.y + s.h / 2}, {s.x + s.w, s.y + s.h / 2}};
        int seen = 0;
        for (const glm::vec2& m : mids) seen += GoldNear(felt, toWindow(m));
        EXPECT_GE(seen, 3) << "the painted border of \"" << key << "\" is not where the layout puts it";
        edgesSeen += seen;
        edgesTried += 4;
    }
    EXPECT_GE(edgesSeen, edgesTried * 95 / 100);

    // A press and release at each spot's centre, through SDL's event queue.
    int64_t expectedTotal = 0;
    for (std::string_view keyView : sicbo::rules::kBetKeys) {
        const std::string key(keyView);
        const render::FeltSpot& s = spots[key];
        const glm::vec2 point = toWindow({s.x + s.w / 2, s.y + s.h / 2});
        ASSERT_GE(point.x, 0.0f);
        ASSERT_LT(point.x, static_cast<float>(width));
        ASSERT_GE(point.y, 0.0f);
        ASSERT_LT(point.y, static_cast<float>(height));
        ASSERT_FALSE(engine::UI::IsPointerOverUI({point.x, height - point.y})) << key << " lies under the screen UI";
        std::map<std::string, int64_t> before;
        for (const std::string& name : table->tableBetNames) before[name] = table->GetBetValue(name);
        PushButton(SDL_MOUSEBUTTONDOWN, point);
        PushButton(SDL_MOUSEBUTTONUP, point);
        Frame();
        Frame();
        expectedTotal += chip;
        EXPECT_EQ(table->GetBetValue(key), before[key] + chip) << "the press at \"" << key << "\" did not stake it";
        for (const std::string& name : table->tableBetNames)
            if (name != key) {
                EXPECT_EQ(table->GetBetValue(name), before[name])
                    << "the press at \"" << key << "\" staked \"" << name << "\"";
            }
    }
    EXPECT_EQ(table->totalbetvalue, expectedTotal);
    for (int i = 0; i < 200 && table->chipsInFlight(); ++i) Frame();
    EXPECT_FALSE(table->chipsInFlight());
}

// The active controls of the screen canvases (not the felt's own, which lie in the world).
std::vector<const engine::Selectable*> ScreenControls() {
    std::vector<const engine::Selectable*> out;
    for (const engine::Selectable* control : engine::FindObjectsOfType<engine::Selectable>()) {
        if (!control->isActiveAndEnabled()) continue;
        const engine::RectTransform* rect = control->gameObject()->rectTransform();
        const engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
        if (canvas && canvas->renderMode != engine::Canvas::RenderMode::WorldSpace) out.push_back(control);
    }
    return out;
}

// Every control on the screen canvases lies inside the screen's safe area.
void ExpectControlsInsideTheSafeArea() {
    const engine::Rect safe = engine::Screen::safeArea;
    const auto controls = ScreenControls();
    for (const engine::Selectable* control : controls) {
        const engine::Rect r = control->gameObject()->rectTransform()->ScreenRect();
        EXPECT_TRUE(r.xMin() >= safe.xMin() - 0.5f && r.xMax() <= safe.xMax() + 0.5f &&
                    r.yMin() >= safe.yMin() - 0.5f && r.yMax() <= safe.yMax() + 0.5f)
            << control->gameObject()->name << " leaves the safe area: " << r.xMin() << "," << r.yMin() << " - "
            << r.xMax() << "," << r.yMax();
    }
    EXPECT_GE(controls.size(), 10u);  // at a table: the chips, the bar's buttons, ROLL, BACK, the history arrow
}

// What the screen canvases draw over the scene (not the felt's own, which lies in the world):
// every visible picture, from the chip bar's and the rolls' panels to the buttons' faces.
std::vector<const engine::Graphic*> ScreenPanels() {
    std::vector<const engine::Graphic*> out;
    for (const engine::Canvas* canvas : engine::UI::CanvasesInDrawOrder()) {
        if (canvas->renderMode == engine::Canvas::RenderMode::WorldSpace) continue;
        for (const engine::Graphic* g : engine::UI::DrawOrder(canvas)) {
            if (dynamic_cast<const engine::Text*>(g) || g->EffectiveColor().a < 0.02f) continue;
            if (g->gameObject()->rectTransform()) out.push_back(g);
        }
    }
    return out;
}

// The four screen corners (engine screen points, y up) of a rectangle of the layout file.
std::array<glm::vec2, 4> ScreenQuadOf(const render::FeltSpot& s, glm::vec2 reference,
                                      const Zarnix::Scripts::FeltPose& pose, const engine::Camera& camera) {
    return {ScreenPointOf({s.x, s.y}, reference, pose, camera),
            ScreenPointOf({s.x, s.y + s.h}, reference, pose, camera),
            ScreenPointOf({s.x + s.w, s.y + s.h}, reference, pose, camera),
            ScreenPointOf({s.x + s.w, s.y}, reference, pose, camera)};
}

bool InsideRect(glm::vec2 p, const engine::Rect& r) {
    return p.x >= r.xMin() - 0.5f && p.x <= r.xMax() + 0.5f && p.y >= r.yMin() - 0.5f && p.y <= r.yMax() + 0.5f;
}

// Every bet spot a player can stake on lies inside the safe area as the camera shows it, and
// nothing the screen canvases draw covers any part of it.
void ExpectEverySpotInSightAndUncovered(const render::FeltLayout& layout, glm::vec2 reference,
                                        const Zarnix::Scripts::FeltPose& pose, const engine::Camera& camera,
                                        const char* view) {
    int spots = 0;
    const auto panels = ScreenPanels();
    for (const render::FeltSpot& s : layout.spots) {
        if (std::find(sicbo::rules::kBetKeys.begin(), sicbo::rules::kBetKeys.end(), s.name) ==
            sicbo::rules::kBetKeys.end())
            continue;
        ++spots;
        const auto quad = ScreenQuadOf(s, reference, pose, camera);
        for (const glm::vec2& corner : quad)
            EXPECT_TRUE(InsideRect(corner, engine::Screen::safeArea))
                << "the spot " << s.name << " leaves the screen in the " << view << " view at " << corner.x << ","
                << corner.y;
        for (const engine::Graphic* g : panels)
            EXPECT_FALSE(Overlap(quad, g->gameObject()->rectTransform()->ScreenRect()))
                << g->gameObject()->name << " covers the spot " << s.name << " in the " << view << " view";
    }
    EXPECT_EQ(spots, static_cast<int>(sicbo::rules::kBetCount));
}

// The betting view's layout at each size, through the scaled canvas and the camera: every
// control of the screen UI lies inside the screen's safe area, and no control nor panel (the
// chip bar, the player's panel, the rolls' bar, the upper bar, the history panel once opened)
// covers any part of a spot a player can stake on.
TEST_P(SpotInputAtSize, NoControlCoversASpotAndEveryControlIsOnScreen) {
    SitAtTheTable();
    if (HasFatalFailure()) return;
    ExpectControlsInsideTheSafeArea();
    for (const engine::Graphic* g : ScreenPanels()) {
        const engine::Rect r = g->gameObject()->rectTransform()->ScreenRect();
        EXPECT_TRUE(InsideRect({r.xMin(), r.yMin()}, engine::Screen::safeArea) &&
                    InsideRect({r.xMax(), r.yMax()}, engine::Screen::safeArea))
            << g->gameObject()->name << " leaves the safe area";
    }
    ExpectEverySpotInSightAndUncovered(*layout_, reference_, pose_, *camera_, "betting");

    // The history panel open beside the felt covers none of it either.
    ASSERT_TRUE(player_->Click("HistoryOpen")) << player_->lastError();
    for (int i = 0; i < 20; ++i) Frame();
    const sicbo::SinglePlayerHistory3D* history = sicbo::SinglePlayerHistory3D::Instance;
    ASSERT_TRUE(history && history->panel && history->panel->activeInHierarchy());
    ExpectControlsInsideTheSafeArea();
    ExpectEverySpotInSightAndUncovered(*layout_, reference_, pose_, *camera_, "betting (history open)");
}

// The screen rectangle (engine points, y up) that a die covers: the box round its cube's
// eight corners as the camera shows them.
engine::Rect ScreenBoxOfDie(const engine::Transform& die, const engine::Camera& camera) {
    constexpr float kHalf = 0.015f;  // the dice are 3 cm cubes
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local((corner & 1) ? kHalf : -kHalf, (corner & 2) ? kHalf : -kHalf,
                              (corner & 4) ? kHalf : -kHalf);
        const glm::vec3 p = camera.WorldToScreenPoint(die.TransformPoint(local));
        EXPECT_GT(p.z, 0.0f);
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    return engine::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// The dice as they lie: each in sight, under no screen panel, and covering none of the
// felt's printing (the words, payouts and dice pictures of every spot) as the camera sees it.
void ExpectTheDiceInSightOverPlainCloth(const render::FeltLayout& layout, glm::vec2 reference,
                                        const Zarnix::Scripts::FeltPose& pose, const engine::Camera& camera,
                                        const char* view) {
    const sicbo::OfflineSceneManager3D* manager = sicbo::OfflineSceneManager3D::instance;
    ASSERT_NE(manager, nullptr);
    const auto panels = ScreenPanels();
    const auto labels = render::FeltLabelBoxes(layout);
    ASSERT_GT(labels.size(), 100u);
    for (const engine::Animator* die : manager->diceAnimators) {
        ASSERT_NE(die, nullptr);
        const std::string& name = die->gameObject()->name;
        const engine::Rect box = ScreenBoxOfDie(*die->transform(), camera);
        EXPECT_TRUE(InsideRect({box.xMin(), box.yMin()}, engine::Screen::safeArea) &&
                    InsideRect({box.xMax(), box.yMax()}, engine::Screen::safeArea))
            << name << " out of sight in the " << view << " view";
        for (const engine::Graphic* g : panels) {
            EXPECT_FALSE(g->gameObject()->rectTransform()->ScreenRect().Overlaps(box))
                << g->gameObject()->name << " covers " << name << " in the " << view << " view";
        }
        for (const render::FeltLabelBox& label : labels) {
            const render::FeltSpot area{label.spot, label.x, label.y, label.w, label.h};
            EXPECT_FALSE(Overlap(ScreenQuadOf(area, reference, pose, camera), box))
                << name << " hides \"" << label.what << "\" of the spot " << label.spot << " in the " << view
                << " view";
        }
    }
}

// A round at each size: when the dice have landed (the dice view) and once the camera has
// moved to the chips for the payout, the three dice are in sight over plain cloth; at the
// payout every spot a roll can win is in sight too, under no panel or control of the screen.
TEST_P(SpotInputAtSize, ThePayoutViewShowsTheDiceAndEverySpot) {
    SitAtTheTable();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(player_->Click("chipLow")) << player_->lastError();
    ASSERT_TRUE(player_->TouchSpot("small")) << player_->lastError();
    ASSERT_TRUE(player_->WaitUntil([] { return sicbo::OfflineSicBoTable3D::instance->canRollDice; }, 10.0));
    ASSERT_TRUE(player_->Click("RollButton")) << player_->lastError();
    const sicbo::OfflineSceneUI3D* ui = sicbo::OfflineSceneUI3D::instance;
    const sicbo::OfflineSceneDealer3D* dealer = sicbo::OfflineSceneDealer3D::instance;
    const sicbo::OfflineSceneManager3D* manager = sicbo::OfflineSceneManager3D::instance;
    ASSERT_TRUE(ui && dealer && manager);

    // The round runs undrawn between the two moments (its frames are no matter here).
    engine::Engine::SetRenderCallback(nullptr);
    const bool landed = player_->WaitUntil(
        [&] {
            if (ui->currentView != "dice" || camera_->transform()->position() != ui->diceViewPos) return false;
            for (const engine::Animator* die : manager->diceAnimators)
                if (die->currentState().rfind("Result", 0) != 0 ||
                    die->GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f)
                    return false;
            return true;
        },
        20.0);
    ASSERT_TRUE(landed) << "the dice did not land in the dice view within 20 s of the roll";
    ExpectTheDiceInSightOverPlainCloth(*layout_, reference_, pose_, *camera_, "dice");
    const bool paid = player_->WaitUntil([&] { return dealer->netGain && dealer->netGain->activeSelf(); }, 40.0);
    sicbo::e2e::DrawEveryEngineFrame(*fe_);
    ASSERT_TRUE(paid) << "no payout within 40 s of the roll";
    Frame();
    ASSERT_EQ(ui->currentView, "animation");
    ASSERT_EQ(camera_->transform()->position(), ui->animationViewPos);
    ExpectTheDiceInSightOverPlainCloth(*layout_, reference_, pose_, *camera_, "payout");
    ExpectEverySpotInSightAndUncovered(*layout_, reference_, pose_, *camera_, "payout");
}

// The home screen at each size (and after a resize to it): its header's buttons and its
// menu stay on screen.
TEST_P(SpotInputAtSize, TheHomeScreenKeepsEveryControlOnScreen) {
    for (int i = 0; i < 10; ++i) Frame();
    if (GetParam().resized) {
        fe_->context().Resize(GetParam().width, GetParam().height);
        for (int i = 0; i < 3; ++i) Frame();
    }
    ASSERT_EQ(engine::Screen::width, GetParam().width);
    ExpectControlsInsideTheSafeArea();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, SpotInputAtSize, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    (info.param.resized ? "Resized" : "");
                         });

// The chips on the felt show their value: each pile's chips wear the painted chip of the
// table's chip that was staked, and the pile's stake label leaves the middle of the top chip,
// where the value is painted, uncovered.
TEST_F(SpotInput, ChipsOnTheFeltShowTheirValue) {
    player_ = std::make_unique<sicbo::scenes::ScriptedPlayer>(*harness_, 11, 40.0);
    ASSERT_TRUE(player_->EnterTable(0)) << player_->lastError();
    sicbo::OfflineSicBoTable3D* table = sicbo::OfflineSicBoTable3D::instance;
    ASSERT_NE(table, nullptr);
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const struct {
        const char* chipButton;
        int64_t value;
        const char* spot;
    } cases[] = {
        {"chipLow", 10, "small"}, {"chipMid", 20, "total8"}, {"chipHigh", 50, "double3"}, {"chip777", 100, "big"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(player_->Click(c.chipButton)) << player_->lastError();
        ASSERT_EQ(table->selectedChipValue, c.value);
        ASSERT_TRUE(player_->TouchSpot(c.spot)) << player_->lastError();
        ASSERT_TRUE(player_->TouchSpot(c.spot)) << player_->lastError();
    }
    for (int i = 0; i < 200 && table->chipsInFlight(); ++i) Frame();
    ASSERT_FALSE(table->chipsInFlight());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.spot);
        ASSERT_TRUE(table->tableBets.count(c.spot));
        const sicbo::OfflineSicbo3DBetStruct* pile = &table->tableBets.at(c.spot);
        ASSERT_EQ(pile->chips.size(), 2u);
        const auto picture = engine::Assets::Get<engine::Sprite>("chips/" + std::to_string(c.value));
        ASSERT_TRUE(picture && picture->texture);
        for (const auto& chip : pile->chips) {
            const auto* renderer = chip ? chip->GetComponent<engine::MeshRenderer>() : nullptr;
            ASSERT_TRUE(renderer && renderer->material);
            EXPECT_EQ(renderer->material->mainTexture, picture->texture) << "a chip not painted with its value";
        }
        const engine::GameObject* label = pile->betDisplayBox.get();
        ASSERT_TRUE(label && label->activeInHierarchy());
        const glm::vec3 top = pile->chips.back()->transform()->position();
        const glm::vec3 middle = camera->WorldToScreenPoint(top);
        for (const engine::Graphic* g : label->GetComponentsInChildren<engine::Graphic>()) {
            const engine::Rect r = g->gameObject()->rectTransform()->ScreenRect();
            EXPECT_FALSE(r.Contains({middle.x, middle.y})) << "the stake label covers the top chip's value";
        }
    }
}

// Where a screen text's letters lie (engine screen points, y up), as the game lays it out in
// its box: none when it is empty; `lines` says how many lines it took.
std::optional<engine::Rect> InkOf(render::TextRenderer& renderer, const engine::Text& text, size_t& lines) {
    const engine::RectTransform* rt = text.gameObject()->rectTransform();
    const engine::Rect box = rt->ScreenRect();
    lines = 0;
    if (text.text.empty() || rt->rect().height <= 0.0f) return std::nullopt;
    const float ppu = box.height / rt->rect().height;
    const render::TextStyle style = render::CanvasTextStyle(text, ppu);
    const render::TextLayout& layout = renderer.Layout(text.text, {box.width, box.height}, style);
    lines = layout.lineWidths.size();
    const float w = layout.size.x, h = layout.size.y;
    const float x = style.halign == render::HAlign::Left     ? box.xMin()
                    : style.halign == render::HAlign::Centre ? box.xMin() + (box.width - w) * 0.5f
                                                             : box.xMax() - w;
    const float y = style.valign == render::VAlign::Bottom   ? box.yMin()
                    : style.valign == render::VAlign::Middle ? box.yMin() + (box.height - h) * 0.5f
                                                             : box.yMax() - h;
    return engine::Rect(x, y, w, h);
}

// The history panel after three rounds, opened with its arrow: every text of it on one line
// inside its box; the hot and the cold number each on its label's line, right of its label;
// each roll's row ("Round 3 :", three dice, the total) side by side, nothing over anything
// else; and the panel itself clear of ROLL, BACK and the chip bar.
TEST_F(SpotInput, TheHistoryPanelKeepsItsLinesApartAndRollClear) {
    player_ = std::make_unique<sicbo::scenes::ScriptedPlayer>(*harness_, 11, 40.0);
    ASSERT_TRUE(player_->EnterTable(0)) << player_->lastError();
    engine::Engine::SetRenderCallback(nullptr);  // the rounds run undrawn
    for (int round = 0; round < 3; ++round) ASSERT_TRUE(player_->PlayRound(round)) << player_->lastError();
    sicbo::e2e::DrawEveryEngineFrame(*fe_);
    ASSERT_TRUE(player_->Click("HistoryOpen")) << player_->lastError();
    for (int i = 0; i < 20; ++i) Frame();
    const sicbo::SinglePlayerHistory3D* history = sicbo::SinglePlayerHistory3D::Instance;
    ASSERT_NE(history, nullptr);
    engine::GameObject* panel = history->panel;
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    ASSERT_EQ(history->entries().size(), 3u);
    render::TextRenderer& renderer = fe_->text();

    // Every text on one line, inside its box.
    for (const engine::Text* text : panel->GetComponentsInChildren<engine::Text>()) {
        size_t lines = 0;
        const auto ink = InkOf(renderer, *text, lines);
        if (!ink) continue;
        const engine::Rect box = text->gameObject()->rectTransform()->ScreenRect();
        EXPECT_EQ(lines, 1u) << text->gameObject()->name << " \"" << text->text << "\" wraps";
        EXPECT_LE(ink->width, box.width + 0.5f) << text->gameObject()->name << " \"" << text->text << "\" spills";
    }

    // The hot and cold numbers on their labels' lines.
    auto textNamed = [&](const char* name) -> const engine::Text* {
        engine::Transform* t = panel->transform()->Find(name);
        return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
    };
    for (auto [labelName, numberName] : {std::pair{"HotLabel", "HotNumber"}, std::pair{"ColdLabel", "ColdNumber"}}) {
        const engine::Text* label = textNamed(labelName);
        const engine::Text* number = textNamed(numberName);
        ASSERT_TRUE(label && number) << labelName;
        ASSERT_FALSE(number->text.empty()) << numberName << " empty after three rounds";
        size_t lines = 0;
        const auto labelInk = InkOf(renderer, *label, lines);
        const auto numberInk = InkOf(renderer, *number, lines);
        ASSERT_TRUE(labelInk && numberInk);
        EXPECT_NEAR(numberInk->center().y, labelInk->center().y, 1.5f) << numberName << " is off its label's line";
        EXPECT_GT(numberInk->xMin(), labelInk->xMax() + 2.0f) << numberName << " runs into " << labelName;
    }

    // Each row: its texts' letters and its dice side by side.
    for (const auto& entry : history->entries()) {
        ASSERT_NE(entry, nullptr);
        std::vector<std::pair<std::string, engine::Rect>> parts;
        for (const engine::Graphic* g : entry->GetComponentsInChildren<engine::Graphic>()) {
            if (g->gameObject() == entry) continue;  // the row's own background
            size_t lines = 0;
            if (const auto* text = dynamic_cast<const engine::Text*>(g)) {
                if (const auto ink = InkOf(renderer, *text, lines)) parts.emplace_back(text->text, *ink);
            } else {
                parts.emplace_back(g->gameObject()->name, g->gameObject()->rectTransform()->ScreenRect());
            }
        }
        ASSERT_EQ(parts.size(), 5u) << "a row shows its round, three dice and its total";
        for (size_t a = 0; a < parts.size(); ++a)
            for (size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_FALSE(parts[a].second.Overlaps(parts[b].second))
                    << "\"" << parts[a].first << "\" overlaps \"" << parts[b].first << "\"";
    }

    // The panel covers no control of the table's screen but its own arrows.
    const engine::Rect area = panel->rectTransform()->ScreenRect();
    int others = 0;
    for (const engine::Selectable* control : ScreenControls()) {
        if (control->transform()->IsChildOf(history->transform())) continue;
        ++others;
        EXPECT_FALSE(area.Overlaps(control->gameObject()->rectTransform()->ScreenRect()))
            << "the history panel covers " << control->gameObject()->name;
    }
    EXPECT_GE(others, 8);
}

TEST_F(SpotInput, TheLastRollsBarKeepsTotalsAndDiceApart) {
    player_ = std::make_unique<sicbo::scenes::ScriptedPlayer>(*harness_, 11, 40.0);
    ASSERT_TRUE(player_->EnterTable(0)) << player_->lastError();
    engine::GameObject* bar = engine::GameObject::Find("BetViewUpperBar");
    ASSERT_NE(bar, nullptr);
    const engine::Rect inside = bar->rectTransform()->ScreenRect();
    std::vector<std::pair<std::string, engine::Rect>> texts;
    for (int i = 0; i < 6; ++i)
        for (const char* row : {"Total", "Dice"}) {
            const std::string name = row + std::to_string(i);
            engine::Transform* t = bar->transform()->Find(name);
            ASSERT_NE(t, nullptr) << name;
            texts.emplace_back(name, t->gameObject()->rectTransform()->ScreenRect());
        }
    for (size_t a = 0; a < texts.size(); ++a) {
        const engine::Rect& r = texts[a].second;
        EXPECT_TRUE(r.xMin() >= inside.xMin() && r.xMax() <= inside.xMax() && r.yMin() >= inside.yMin() &&
                    r.yMax() <= inside.yMax())
            << texts[a].first << " leaves the bar";
        for (size_t b = a + 1; b < texts.size(); ++b) {
            const engine::Rect& o = texts[b].second;
            const bool apart =
                r.xMax() <= o.xMin() || o.xMax() <= r.xMin() || r.yMax() <= o.yMin() || o.yMax() <= r.yMin();
            EXPECT_TRUE(apart) << texts[a].first << " overlaps " << texts[b].first;
        }
    }
}

}  // namespace

namespace {

TEST_F(SpotInput, F12AsksForOneScreenshot) {
    EXPECT_FALSE(fe_->input().TakeScreenshotRequest());
    PushKey(SDLK_F12);
    Frame();
    EXPECT_TRUE(fe_->input().TakeScreenshotRequest());
    EXPECT_FALSE(fe_->input().TakeScreenshotRequest());  // once per press
}

}  // namespace

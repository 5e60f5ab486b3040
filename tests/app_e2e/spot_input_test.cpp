// Real window events on the drawn table: offscreen, the betting view of the single-player
// table is drawn, and for each of the 50 bet spots a mouse press and release are pushed into
// SDL's queue at the window point where the spot's centre (from the layout file) appears
// through the camera. The front end's event pump carries them into the game, and the stake
// must land on exactly that spot. The painted felt is checked against the same rectangles:
// the gold border of every spot lies where the layout puts its edges.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "app/desktop_internal.h"
#include "app/first_scene.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/engine_loop.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "render/felt_layout_file.h"
#include "render/front_end.h"
#include "rules/bet_key.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "single/offline_sicbo_table_3d.h"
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

TEST_F(SpotInput, EverySpotTakesTheStakeWhereItIsDrawn) {
    player_ = std::make_unique<sicbo::scenes::ScriptedPlayer>(*harness_, 11, 40.0);
    ASSERT_TRUE(player_->EnterTable(0)) << player_->lastError();
    sicbo::OfflineSicBoTable3D* table = sicbo::OfflineSicBoTable3D::instance;
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableGUI, nullptr);
    const int64_t chip = table->chipValue1;
    ASSERT_EQ(table->selectedChipValue, chip);

    const auto layout = render::LoadFeltLayout(Zarnix::Scripts::DefaultLayoutsDir() + "/singleplayer.json");
    ASSERT_TRUE(layout.has_value());
    const glm::vec2 reference{layout->referenceWidth, layout->referenceHeight};
    const Zarnix::Scripts::FeltPose pose = table->tableGUI->ReferencePose();
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // Layout file point -> window point (top-left origin, as SDL reports the mouse).
    auto toWindow = [&](glm::vec2 file) { return WindowPointOf(file, reference, pose, *camera); };

    std::map<std::string, render::FeltSpot> spots;
    for (const render::FeltSpot& s : layout->spots) spots[s.name] = s;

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
        ASSERT_LT(point.x, static_cast<float>(kWidth));
        ASSERT_GE(point.y, 0.0f);
        ASSERT_LT(point.y, static_cast<float>(kHeight));
        ASSERT_FALSE(engine::UI::IsPointerOverUI({point.x, kHeight - point.y})) << key << " lies under the screen UI";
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

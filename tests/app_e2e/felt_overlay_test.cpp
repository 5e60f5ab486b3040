// What the table shows over its spots and in its player panel, read off rendered frames:
// offscreen on Mesa, the single-player scene drawn by the front end each frame, and the
// player's mouse and keys pushed into SDL's queue. The winning spots blink after a round with
// known dice while the losing ones stay as they are; a switched-off spot shows its overlay;
// the touched spot lights up under its chips while its neighbours do not; the player panel
// shows the painted avatar the profile names.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "player/local_player.h"
#include "render/content.h"
#include "render/felt_layout_file.h"
#include "scenes/autoplay.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_scene_variables_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "tablegui/felt_pose.h"
#include "tablegui/layout_loader.h"
#include "tablegui/table_gui.h"
#include "window_game.h"

namespace {

using render::Rgba;

float Difference(const Rgba& a, const Rgba& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class FeltOverlays : public sicbo::e2e::WindowGame {
protected:
    FeltOverlays() : WindowGame("overlays", 5) {}

    void SetUp() override {
        WindowGame::SetUp();
        if (!fe_) return;
        player_ = std::make_unique<sicbo::scenes::ScriptedPlayer>(*harness_, 5, 40.0);
        const auto layout = render::LoadFeltLayout(Zarnix::Scripts::DefaultLayoutsDir() + "/singleplayer.json");
        ASSERT_TRUE(layout.has_value());
        layout_ = *layout;
    }

    sicbo::OfflineSicBoTable3D* Enter() {
        EXPECT_TRUE(player_->EnterTable(0)) << player_->lastError();
        return sicbo::OfflineSicBoTable3D::instance;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    const render::FeltSpot& Spot(const std::string& name) const {
        for (const auto& s : layout_.spots)
            if (s.name == name) return s;
        ADD_FAILURE() << "no spot " << name;
        return layout_.spots.front();
    }

    // A point of the felt in layout-file coordinates, as a window point (top-left origin).
    glm::vec2 Window(glm::vec2 file) const {
        auto* table = sicbo::OfflineSicBoTable3D::instance;
        const glm::vec3 world = table->tableGUI->ReferencePose().LocalToWorld(
            Zarnix::Scripts::FileToLocal(file, {layout_.referenceWidth, layout_.referenceHeight}));
        const glm::vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, static_cast<float>(engine::Screen::height) - s.y};
    }
    glm::vec2 Centre(const std::string& spot) const {
        const auto& s = Spot(spot);
        return Window({s.x + s.w / 2, s.y + s.h / 2});
    }

    // Window points on a grid over the spot, away from its border (the painted lines), from
    // its chip pile and from its stake label.
    std::vector<glm::vec2> Cloth(const std::string& spot) const {
        auto* table = sicbo::OfflineSicBoTable3D::instance;
        const auto& s = Spot(spot);
        glm::vec2 pile(s.x + s.w / 2, s.y + s.h / 2);
        if (const auto* place = table->tableGUI->GetBetChipsLayerByName(spot))
            pile = Zarnix::Scripts::LocalToFile(glm::vec2(place->localPosition),
                                                {layout_.referenceWidth, layout_.referenceHeight});
        std::vector<engine::Rect> label;
        if (auto it = table->tableBets.find(spot);
            it != table->tableBets.end() && it->second.betDisplayBox && it->second.betDisplayBox->activeInHierarchy())
            for (const engine::Graphic* g : it->second.betDisplayBox->GetComponentsInChildren<engine::Graphic>())
                label.push_back(g->gameObject()->rectTransform()->ScreenRect());
        std::vector<glm::vec2> out;
        for (int j = 1; j < 10; ++j)
            for (int i = 1; i < 10; ++i) {
                const glm::vec2 file(s.x + s.w * i / 10.0f, s.y + s.h * j / 10.0f);
                if (glm::distance(file, pile) < 40.0f) continue;
                const glm::vec2 p = Window(file);
                const glm::vec2 screen(p.x, static_cast<float>(engine::Screen::height) - p.y);
                if (std::any_of(label.begin(), label.end(), [&](const engine::Rect& r) { return r.Contains(screen); }))
                    continue;
                out.push_back(p);
            }
        EXPECT_GE(out.size(), 20u) << spot;
        return out;
    }

    // Mean colour change between two frames at these window points.
    static float MeanChange(const render::Image& a, const render::Image& b, const std::vector<glm::vec2>& points) {
        float sum = 0;
        for (const glm::vec2& p : points) {
            const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
            sum += Difference(a.At(x, y), b.At(x, y));
        }
        return points.empty() ? 0.0f : sum / static_cast<float>(points.size());
    }
    static float Luminance(const render::Image& img, const std::vector<glm::vec2>& points) {
        float sum = 0;
        for (const glm::vec2& p : points) {
            const Rgba c = img.At(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
            sum += 0.3f * c.r + 0.6f * c.g + 0.1f * c.b;
        }
        return points.empty() ? 0.0f : sum / static_cast<float>(points.size());
    }

    // Where the middle of a spot's top chip shows, and a few pixels round it.
    std::vector<glm::vec2> TopChip(const std::string& spot) const {
        const auto& pile = sicbo::OfflineSicBoTable3D::instance->tableBets.at(spot);
        std::vector<glm::vec2> out;
        if (pile.chips.empty() || !pile.chips.back()) return out;
        const glm::vec3 s = engine::Camera::main()->WorldToScreenPoint(pile.chips.back()->transform()->position());
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                out.emplace_back(s.x + dx, static_cast<float>(engine::Screen::height) - s.y + dy);
        return out;
    }

    void Stake(const std::string& spot) { ASSERT_TRUE(player_->TouchSpot(spot)) << player_->lastError(); }
    void Settle() {
        auto* table = sicbo::OfflineSicBoTable3D::instance;
        for (int i = 0; i < 400 && table->chipsInFlight(); ++i) Frame();
        Frames(120);  // the bet bubbles fade
    }

    render::FeltLayout layout_;
};

// Dice 1, 2, 3: "small" and "total6" win, "big" and "total10" lose; "double3" holds nothing.
// Two frames of the settlement one blink step apart: the winners' cloth changes, the rest
// of the felt does not.
TEST_F(FeltOverlays, WinningSpotsBlinkAndLosingSpotsStay) {
    auto* table = Enter();
    ASSERT_NE(table, nullptr);
    auto* variables = sicbo::OfflineSceneVariables3D::instance;
    ASSERT_NE(variables, nullptr);
    variables->dice1 = 1;
    variables->dice2 = 2;
    variables->dice3 = 3;
    for (const char* spot : {"small", "total6", "big", "total10"}) Stake(spot);
    Settle();

    const engine::Color blink = variables->WinBlinkLineColor;
    const engine::Color normal = table->GetLineColor("small");
    ASSERT_NE(normal, blink);
    ASSERT_TRUE(player_->Click("RollButton")) << player_->lastError();
    ASSERT_TRUE(player_->WaitUntil([&] { return table->GetLineColor("small") == blink; }, 30.0));
    const render::Image lit = fe_->Screenshot();
    ASSERT_TRUE(player_->WaitUntil([&] { return table->GetLineColor("small") == normal; }, 1.0));
    const render::Image unlit = fe_->Screenshot();
    ASSERT_EQ(table->GetLineColor("total6"), normal);

    for (const char* winner : {"small", "total6"}) {
        SCOPED_TRACE(winner);
        EXPECT_GT(MeanChange(lit, unlit, Cloth(winner)), 0.08f) << "the winning spot does not blink on screen";
        EXPECT_GT(Luminance(lit, Cloth(winner)), Luminance(unlit, Cloth(winner)));
    }
    for (const char* other : {"big", "total10", "double3", "single6", "comb45"}) {
        SCOPED_TRACE(other);
        EXPECT_LT(MeanChange(lit, unlit, Cloth(other)), 0.01f) << "a spot that did not win changed";
    }
}

// The developer keys switch the first highlight panel ("small") off and on again: while it is
// off its cloth is darkened by the overlay, under the chips on it, and nothing else changes.
TEST_F(FeltOverlays, SwitchedOffSpotShowsItsOverlayUnderItsChips) {
    auto* table = Enter();
    ASSERT_NE(table, nullptr);
    auto panel = table->tableGUI->GetBetPosHighlightPanelsByIndex(0);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->name(), "small");
    Stake("small");
    Settle();
    Frame();
    const render::Image on = fe_->Screenshot();

    PushKey(SDLK_k);
    Frames(2);
    ASSERT_FALSE(panel->Interactable());
    const render::Image off = fe_->Screenshot();
    EXPECT_LT(Luminance(off, Cloth("small")), Luminance(on, Cloth("small")) - 0.08f) << "no overlay on the spot";
    EXPECT_LT(MeanChange(on, off, TopChip("small")), 0.01f) << "the overlay covers the chips";
    for (const char* other : {"double1", "big", "total4", "single1"}) {
        SCOPED_TRACE(other);
        EXPECT_LT(MeanChange(on, off, Cloth(other)), 0.01f);
    }

    PushKey(SDLK_l);
    Frames(2);
    ASSERT_TRUE(panel->Interactable());
    EXPECT_LT(MeanChange(on, fe_->Screenshot(), Cloth("small")), 0.01f) << "the overlay stays after switching on";
}

// A press held on a spot lights it (the touch highlight) under the chip it put down; its
// neighbours stay as they are; after the release the highlight fades away.
TEST_F(FeltOverlays, HeldSpotLightsUpUnderItsChipsAndNotItsNeighbours) {
    auto* table = Enter();
    ASSERT_NE(table, nullptr);
    const glm::vec2 at = Centre("total8");
    PushButton(SDL_MOUSEBUTTONDOWN, at);
    Frame();
    ASSERT_GT(table->GetBetValue("total8"), 0);
    Settle();  // still held: the chip has landed, the highlight stays
    const render::Image held = fe_->Screenshot();
    PushButton(SDL_MOUSEBUTTONUP, at);
    Frames(20);  // 0.5 s: the highlight has faded
    const render::Image released = fe_->Screenshot();

    EXPECT_GT(MeanChange(held, released, Cloth("total8")), 0.04f) << "the held spot is not highlighted";
    EXPECT_GT(Luminance(held, Cloth("total8")), Luminance(released, Cloth("total8")));
    EXPECT_LT(MeanChange(held, released, TopChip("total8")), 0.01f) << "the highlight covers the chip";
    for (const char* neighbour : {"total7", "total9", "single2", "comb12", "double1"}) {
        SCOPED_TRACE(neighbour);
        EXPECT_LT(MeanChange(held, released, Cloth(neighbour)), 0.01f);
    }
}

// The player panel's picture is the painted avatar of the profile's avatar index, and
// another index shows another picture.
TEST_F(FeltOverlays, PlayerPanelShowsTheAvatarTheProfileNames) {
    const int indices[] = {2, 4};
    std::vector<render::Image> shown;
    for (int index : indices) {
        SCOPED_TRACE(index);
        sicbo::LocalPlayer::avatarindex = index;
        ASSERT_NE(Enter(), nullptr);
        auto* ui = sicbo::OfflineSceneUI3D::instance;
        ASSERT_TRUE(ui && ui->playerProfileImage);
        Frame();
        const engine::Rect r = ui->playerProfileImage->gameObject()->rectTransform()->ScreenRect();
        const int x0 = static_cast<int>(std::lround(r.xMin())), w = static_cast<int>(std::lround(r.width));
        const int y0 = kHeight - static_cast<int>(std::lround(r.yMax())), h = static_cast<int>(std::lround(r.height));
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 20);
        const render::Image frame = fe_->Screenshot();
        render::Image region(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) region.Set(x, y, frame.At(x0 + x, y0 + y));
        shown.push_back(region);

        // Where the painted avatars are opaque, the picture shows this one and not another.
        auto meanTo = [&](int avatar) {
            const render::Image painted = render::PaintAvatar(avatar, 256).Resized(w, h);
            float sum = 0;
            int n = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (painted.At(x, y).a > 0.98f) {
                        sum += Difference(region.At(x, y), painted.At(x, y));
                        ++n;
                    }
            return n > 0 ? sum / static_cast<float>(n) : 1.0f;
        };
        const float own = meanTo(index);
        EXPECT_LT(own, 0.06f) << "the picture is not the painted avatar " << index;
        for (int other = 0; other < render::AvatarCount(); ++other)
            if (other != index) {
                EXPECT_GT(meanTo(other), own + 0.05f) << "looks like avatar " << other;
            }
        ASSERT_TRUE(player_->Leave()) << player_->lastError();
    }
    EXPECT_GT(MeanChange(shown[0], shown[1],
                         [&] {
                             std::vector<glm::vec2> all;
                             for (int y = 0; y < shown[0].height(); ++y)
                                 for (int x = 0; x < shown[0].width(); ++x) all.emplace_back(x, y);
                             return all;
                         }()),
              0.05f);
}

}  // namespace

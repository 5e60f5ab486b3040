// Real window events on the drawn multiplayer table: offscreen, the player sits at a room of
// the real game server (in this process, on a free loopback port), and for each of the 50 bet
// spots a mouse press and release are pushed into SDL's queue at the window point where the
// spot's centre (from the four-seat layout file) appears through the camera. The stake must
// land on that spot of seat 1, the player's own, and nowhere else.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <map>
#include <string>

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "render/felt_layout_file.h"
#include "rules/bet_key.h"
#include "scenes/online_autoplay.h"
#include "server/game/game_server.h"
#include "tablegui/felt_pose.h"
#include "tablegui/layout_loader.h"
#include "tablegui/table_gui.h"
#include "tests/server_game/test_ticket.h"
#include "window_game.h"

namespace {

using sicbo::MultiplayerScenePlayer3D;
using sicbo::MultiplayerSceneTable3D;

class MultiplayerSpotInput : public sicbo::e2e::WindowGame {
protected:
    MultiplayerSpotInput() : WindowGame("mpspots") {}
    void TearDown() override {
        client_.reset();
        if (server_) server_->Stop();
        WindowGame::TearDown();
    }
    std::unique_ptr<sicbo::server::game::GameServer> server_;
    std::unique_ptr<sicbo::scenes::OnlineClient> client_;
};

TEST_F(MultiplayerSpotInput, EverySpotTakesTheStakeOfSeatOneWhereItIsDrawn) {
    auto settings = sicbo::server::game::DefaultGameServerSettings();
    settings.address = "127.0.0.1";
    settings.port = 0;
    settings.threads = 1;
    settings.round = {60, 0.5, 2.0, 0.5};  // one long window for all 50 spots
    settings.bots.betChance = 0.0;         // nobody else stakes while the spots are pressed
    settings.perAddress = {256, 256, 64};
    settings.metricsLogSeconds = 0;
    settings.serviceKey = sicbo::testing::kTestServiceKey;
    // The player's account is held by the server, opening at the fresh profile's balance.
    settings.accounts = "memory:" + std::to_string(sicbo::scenes::OnlineAutoplayOptions{}.balance);
    server_ = std::make_unique<sicbo::server::game::GameServer>(settings);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;

    sicbo::scenes::OnlineAutoplayOptions options;
    options.server = "ws://127.0.0.1:" + std::to_string(server_->port());
    options.seed = 41;
    options.serverId = "spot-input-41";
    options.ticket = sicbo::testing::TestTicket(options.serverId);
    options.screenWidth = options.screenHeight = 0;  // the window's own screen
    client_ = std::make_unique<sicbo::scenes::OnlineClient>(*harness_, options);
    ASSERT_TRUE(client_->Join()) << client_->error();
    MultiplayerSceneTable3D* table = MultiplayerSceneTable3D::instance;
    const sicbo::MultiplayerSceneUIHandler3D* ui = sicbo::MultiplayerSceneUIHandler3D::instance;
    ASSERT_TRUE(table && table->tableGUI && ui);
    ASSERT_TRUE(client_->Until(
        [&] {
            const engine::Camera* cam = engine::Camera::main();
            return client_->WindowOpen() && ui->clock > 40.0f && ui->currentView == "betting" && cam &&
                   glm::distance(cam->transform()->position(), ui->bettingViewPos) < 1e-3f;
        },
        90.0));
    const int64_t chip = table->chipLowValue;
    ASSERT_GT(chip, 0) << "the table opened before it knew its chips";
    ASSERT_EQ(table->selectedChipValue, chip);
    MultiplayerScenePlayer3D* seat = sicbo::MultiplayerSceneManager3D::instance->LocalSeat();

    const auto layout = render::LoadFeltLayout(Zarnix::Scripts::DefaultLayoutsDir() + "/multiplayer.json");
    ASSERT_TRUE(layout.has_value());
    const glm::vec2 reference{layout->referenceWidth, layout->referenceHeight};
    const Zarnix::Scripts::FeltPose pose = table->tableGUI->ReferencePose();
    const engine::Camera* camera = engine::Camera::main();
    auto toWindow = [&](glm::vec2 file) { return WindowPointOf(file, reference, pose, *camera); };
    std::map<std::string, render::FeltSpot> spots;
    for (const render::FeltSpot& s : layout->spots) spots[s.name] = s;
    // Every place of every seat, before and after each press.
    auto places = [&] {
        std::map<std::string, int64_t> all;
        for (MultiplayerScenePlayer3D* s : sicbo::MultiplayerSceneManager3D::instance->roomPlayers)
            for (std::string_view key : sicbo::rules::kBetKeys)
                all[s->PlaceName(std::string(key))] = s->BetValue(s->PlaceName(std::string(key)));
        return all;
    };

    int64_t expectedTotal = 0;
    for (std::string_view keyView : sicbo::rules::kBetKeys) {
        const std::string key(keyView);
        ASSERT_TRUE(spots.count(key)) << key;
        const render::FeltSpot& s = spots[key];
        const glm::vec2 point = toWindow({s.x + s.w / 2, s.y + s.h / 2});
        ASSERT_GE(point.x, 0.0f);
        ASSERT_LT(point.x, static_cast<float>(kWidth));
        ASSERT_GE(point.y, 0.0f);
        ASSERT_LT(point.y, static_cast<float>(kHeight));
        ASSERT_FALSE(engine::UI::IsPointerOverUI({point.x, kHeight - point.y})) << key << " lies under the screen UI";
        ASSERT_TRUE(table->canPlaceBets) << "the window closed at " << key;
        const auto before = places();
        PushButton(SDL_MOUSEBUTTONDOWN, point);
        PushButton(SDL_MOUSEBUTTONUP, point);
        Frame();
        Frame();
        expectedTotal += chip;
        const auto after = places();
        EXPECT_EQ(after.at(key + "1"), before.at(key + "1") + chip)
            << "the press at \"" << key << "\" did not stake it";
        for (const auto& [place, amount] : after)
            if (place != key + "1") {
                EXPECT_EQ(amount, before.at(place)) << "the press at \"" << key << "\" staked \"" << place << "\"";
            }
    }
    EXPECT_EQ(table->totalbetvalue, expectedTotal);
    EXPECT_EQ(seat->SumOfBets(), expectedTotal);
}

}  // namespace

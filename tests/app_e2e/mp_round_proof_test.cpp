// The proof marks of the multiplayer history panel through the real table: offscreen, the
// player sits at a room of the real game server (in this process, on a free loopback port),
// plays a round and stays for more, then opens the history panel with a click on its arrow. Every round the server
// proved shows the green check; where a relay in front of the server changes one round's seed
// on its way to the game, that round shows the red cross and the others stay checked. The
// marks are read from the panel and from the picture of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "engine/ui.h"
#include "multi/multiplayer_panels.h"
#include "multi/round_proof.h"
#include "render/image.h"
#include "scenes/online_autoplay.h"
#include "server/game/game_server.h"
#include "tests/app_e2e/tampering_relay.h"
#include "tests/multi/online_fixture.h"
#include "tests/server_game/test_ticket.h"
#include "window_game.h"

namespace {

using sicbo::HistoryPanel3D;
using sicbo::ProofMark;

constexpr int kRounds = 3;

// The server's texts with the seed of its `which`-th roll changed in its first digit.
sicbo::testing::TamperingRelay::Rewrite TamperSeedOfRoll(int which) {
    auto rolls = std::make_shared<int>(0);
    return [rolls, which](const std::string& text) {
        if (text.find("\"DICE_ROLLED\"") == std::string::npos || ++*rolls != which) return text;
        const std::string key = "\"ROLL_SEED\":\"";
        const size_t at = text.find(key);
        if (at == std::string::npos) return text;
        std::string changed = text;
        char& digit = changed[at + key.size()];
        digit = digit == '0' ? '1' : '0';
        return changed;
    };
}

class MultiplayerRoundProof : public sicbo::e2e::WindowGame {
protected:
    MultiplayerRoundProof() : WindowGame("mpproof") {}
    void TearDown() override {
        client_.reset();
        relay_.reset();
        if (server_) server_->Stop();
        WindowGame::TearDown();
    }

    void StartServer() {
        server_ = std::make_unique<sicbo::server::game::GameServer>(sicbo::testing::LoopbackSettings(4));
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }

    // Sits at room 0 of the server behind `port`, plays a round and watches the table until
    // kRounds rounds have their entries.
    void PlayAt(uint16_t port, uint64_t seed) {
        sicbo::scenes::OnlineAutoplayOptions options;
        options.server = "ws://127.0.0.1:" + std::to_string(port);
        options.seed = seed;
        options.gameSpeed = 6.0f;
        options.serverId = "round-proof-" + std::to_string(seed);
        options.ticket = sicbo::testing::TestTicket(options.serverId);
        options.screenWidth = options.screenHeight = 0;  // the window's own screen
        client_ = std::make_unique<sicbo::scenes::OnlineClient>(*harness_, options);
        ASSERT_TRUE(client_->Join()) << client_->error();
        ASSERT_TRUE(client_->PlayRound(0)) << client_->error();
        HistoryPanel3D* history = HistoryPanel3D::Instance;
        ASSERT_TRUE(history);
        ASSERT_TRUE(client_->Until([&] { return history->entries().size() >= static_cast<size_t>(kRounds); }, 90.0))
            << history->entries().size() << " entries";
    }

    // Opens the history panel by a click on its arrow, as the player does (the arrow shows
    // outside the betting view).
    void OpenHistory() {
        engine::GameObject* open = HistoryPanel3D::Instance->histroyArrowOpenBtn;
        ASSERT_TRUE(open && open->rectTransform());
        ASSERT_TRUE(client_->Until([&] { return open->activeInHierarchy(); }, 60.0))
            << "the history arrow never showed";
        const glm::vec2 c = open->rectTransform()->ScreenCenter();
        const glm::vec2 point{c.x, static_cast<float>(engine::Screen::height) - c.y};
        PushButton(SDL_MOUSEBUTTONDOWN, point);
        PushButton(SDL_MOUSEBUTTONUP, point);
        Frame();
        Frame();
        ASSERT_TRUE(HistoryPanel3D::Instance->IsShown());
    }

    // The mark each entry shows in the picture, newest first: the colour its "Proof" rectangle
    // is drawn in (a green check, a red cross, neither).
    std::vector<ProofMark> MarksDrawn(const render::Image& shot) const {
        std::vector<ProofMark> out;
        for (engine::GameObject* entry : HistoryPanel3D::Instance->entries()) {
            engine::Transform* proof = entry->transform()->Find("Proof");
            if (!proof || !proof->rectTransform()) {
                out.push_back(ProofMark::None);
                continue;
            }
            const engine::Rect r = proof->rectTransform()->ScreenRect();
            int green = 0, red = 0;
            for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
                for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                    const int row = shot.height() - 1 - y;
                    if (x < 0 || x >= shot.width() || row < 0 || row >= shot.height()) continue;
                    const render::Rgba c = shot.At(x, row);
                    if (c.g > 0.6f && c.g > c.r + 0.25f && c.g > c.b + 0.2f) ++green;
                    if (c.r > 0.6f && c.r > c.g + 0.3f && c.r > c.b + 0.3f) ++red;
                }
            out.push_back(green >= 6 && red == 0   ? ProofMark::Verified
                          : red >= 6 && green == 0 ? ProofMark::Failed
                                                   : ProofMark::None);
        }
        return out;
    }

    // With SICBO_E2E_SHOTS naming a folder, the history panel as drawn is kept there.
    static void Keep(const render::Image& shot, const std::string& name) {
        const char* dir = std::getenv("SICBO_E2E_SHOTS");
        if (!dir || !*dir) return;
        const engine::GameObject* panel = HistoryPanel3D::Instance->panel;
        const engine::Rect r = panel->rectTransform()->ScreenRect();
        const int x0 = std::max(0, static_cast<int>(r.x) - 8),
                  x1 = std::min(shot.width(), static_cast<int>(r.x + r.width) + 8);
        const int top = std::max(0, shot.height() - static_cast<int>(r.y + r.height) - 8);
        const int bottom = std::min(shot.height(), shot.height() - static_cast<int>(r.y) + 8);
        render::Image crop(x1 - x0, bottom - top);
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x) crop.Set(x - x0, y - top, shot.At(x, y));
        crop.WritePng(std::string(dir) + "/" + name + ".png");
    }

    std::unique_ptr<sicbo::server::game::GameServer> server_;
    std::unique_ptr<sicbo::testing::TamperingRelay> relay_;
    std::unique_ptr<sicbo::scenes::OnlineClient> client_;
};

TEST_F(MultiplayerRoundProof, EveryRoundTheServerProvedShowsTheCheck) {
    StartServer();
    PlayAt(server_->port(), 51);
    OpenHistory();
    const std::vector<ProofMark> marks = HistoryPanel3D::Instance->marks();
    ASSERT_GE(marks.size(), static_cast<size_t>(kRounds));
    EXPECT_EQ(marks, std::vector<ProofMark>(marks.size(), ProofMark::Verified));
    const render::Image shot = fe_->Screenshot();
    EXPECT_EQ(MarksDrawn(shot), marks);
    Keep(shot, "history-proof-verified");
}

TEST_F(MultiplayerRoundProof, ARoundWhoseSeedWasChangedShowsTheCross) {
    StartServer();
    relay_ = std::make_unique<sicbo::testing::TamperingRelay>(server_->port(), TamperSeedOfRoll(2));
    PlayAt(relay_->port(), 52);
    OpenHistory();
    // The second roll came with another seed; every other round checks out, the ones after it
    // too. Which entry that is depends on whether the table was up for the first roll (on a
    // slow machine it may still be loading), so it is found, not assumed.
    std::vector<ProofMark> marks = HistoryPanel3D::Instance->marks();
    ASSERT_GE(marks.size(), static_cast<size_t>(kRounds));
    const auto failed = std::find(marks.begin(), marks.end(), ProofMark::Failed);
    ASSERT_NE(failed, marks.end()) << "no round shows the cross";
    EXPECT_NE(failed, marks.begin()) << "the rounds after the changed one are missing";
    std::vector<ProofMark> expected(marks.size(), ProofMark::Verified);
    expected[static_cast<size_t>(failed - marks.begin())] = ProofMark::Failed;
    EXPECT_EQ(marks, expected) << "newest first";
    const render::Image shot = fe_->Screenshot();
    EXPECT_EQ(MarksDrawn(shot), expected);
    Keep(shot, "history-proof");
}

}  // namespace

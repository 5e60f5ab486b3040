// The window's session reaches its account: the game runs through the desktop loop's own turn
// against the real web API on a loopback port, registers its guest at start-up, plays at the
// single-player table, and what the server then holds for that guest is read back.
#include "game_run.h"

#include <nlohmann/json.hpp>

#include "app/services.h"
#include "engine/scene.h"
#include "player/local_player.h"
#include "scenes/scene_builders.h"
#include "server/api/api_server.h"
#include "server/api/http_fetch.h"

namespace sicbo::testing {
namespace {

class WindowSession : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        server::ApiServerConfig c;
        c.http.port = 0;
        c.http.threads = 2;
        c.store.dataDir = (folder / "server").string();
        c.boardRefreshSeconds = 0;
        server_ = std::make_unique<server::ApiServer>(c);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        StartGame(server_->baseUrl());
        ASSERT_TRUE(FramesUntil([] { return !LocalPlayer::serverID.empty(); }, 20.0))
            << "the guest was never registered";
    }
    void TearDown() override {
        GameRun::TearDown();
        server_.reset();
    }

    // The account as the server shows it to anyone (its public row).
    nlohmann::json Account() const {
        const auto r = server::Fetch("GET", server_->baseUrl() + "otherplayer/7/" + LocalPlayer::serverID);
        const nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
        return j.is_discarded() || !j.contains("payload") ? nlohmann::json::object() : j["payload"];
    }
    // Frames until the server holds the balance the player has now.
    bool UntilTheServerHoldsTheBalance(double seconds) {
        const std::string want = std::to_string(LocalPlayer::balance.value());
        return FramesUntil([&] { return Account().value("balance", "") == want; }, seconds);
    }

    std::unique_ptr<server::ApiServer> server_;
};

TEST_F(WindowSession, LeavingTheTableUploadsTheSession) {
    EnterTable();
    ASSERT_TRUE(player->PlayRound(1).has_value()) << player->lastError();
    Stake({"small"});  // taken back on leaving
    LeaveByBackKey();
    ASSERT_TRUE(UntilTheServerHoldsTheBalance(15.0))
        << "the server still holds " << Account().dump() << "; the player has " << LocalPlayer::balance.value();
    const nlohmann::json account = Account();
    EXPECT_EQ(account.value("username", ""), LocalPlayer::name);
    EXPECT_EQ(account.value("gameplayedOffline", ""), "1");
    EXPECT_EQ(account.value("platform", ""), "ANDROID");
}

// Closed at the table with chips on it: the account gets the figures the profile is saved
// with, stakes back in the balance.
TEST_F(WindowSession, ClosingTheWindowAtTheTableUploadsTheSession) {
    EnterTable();
    ASSERT_TRUE(player->PlayRound(1).has_value()) << player->lastError();
    ASSERT_TRUE(FramesUntil([this] { return Account().value("balance", "") != "0"; }, 15.0))
        << "the home scene's upload never arrived";
    Stake({"small", "big"});
    ASSERT_NE(Account().value("balance", ""), std::to_string(LocalPlayer::balance.value() + 20))
        << "the account holds the round's result already";
    PushWindowClose();
    EXPECT_FALSE(Frame());
    app::FinishSessionUploads(10.0);  // as the desktop loop does once it stops
    EndLoop();
    const nlohmann::json account = Account();
    EXPECT_EQ(account.value("balance", ""), std::to_string(SavedBalance()));
    EXPECT_EQ(account.value("balance", ""), std::to_string(LocalPlayer::balance.value()));
    EXPECT_EQ(account.value("platform", ""), "ANDROID");
}

}  // namespace
}  // namespace sicbo::testing

// A single-player and a multiplayer round announce their phrases in order through the voice
// service, and each clip reaches the sound backend; with the service stopped the same rounds
// play to the same figures, silently, with one log line.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "app/services.h"
#include "common/settings.h"
#include "engine/log.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "single/offline_scene_variables_3d.h"
#include "tests/multi/online_fixture.h"
#include "tests/single/single_fixture.h"
#include "tests/voice/voice_fixture.h"

namespace sicbo::testing {
namespace {

const std::string kRoundStarted = "Round Started, Place your bets.";
const std::string kLastBets = "Last Bets.";
const std::string kNoMoreBets = "No  more  bets  please.";
const std::string kYouWin = "YOU, WIN!";
constexpr const char* kFailed = "Text to speech response failed : ";

std::string DicePhrase(int a, int b, int c) {
    return std::to_string(a) + ". " + std::to_string(b) + ". " + std::to_string(c) + ". Total  is, " +
           std::to_string(a + b + c);
}

// The service running (true) or stopped (false).
std::string VoiceCase(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "ServiceRunning" : "ServiceStopped";
}

// Points the game's voice at the service (or at nothing) and makes the voice object.
std::unique_ptr<VoiceService> StartVoice(bool running) {
    auto service = running ? std::make_unique<VoiceService>() : nullptr;
    Settings::Global().Set("tts.host", service ? service->host() : ClosedHost());
    app::CreateDealerVoice();
    return service;
}

class VoiceAtTheSingleTable : public SingleTableTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        SingleTableTest::TearDown();
        Settings::Global().Set("tts.host", "http://127.0.0.1:8090/");
    }
    // Frames with the clock at about twice real time, so a real answer takes real time.
    bool Paced(const std::function<bool()>& pred, double seconds) {
        return RunUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(12));
                return pred();
            },
            seconds);
    }
};

TEST_P(VoiceAtTheSingleTable, ARoundAnnouncesTheEndOfBetsAndTheDiceAndPaysTheSame) {
    engine::LogCapture log;
    auto service = StartVoice(GetParam());
    Enter(0);
    LocalPlayer::sounds = true;
    LocalPlayer::language = 2;
    GameVar::isConneccted = true;
    OfflineSceneVariables3D::instance->dice1 = 2;
    OfflineSceneVariables3D::instance->dice2 = 3;
    OfflineSceneVariables3D::instance->dice3 = 5;
    const int64_t before = LocalPlayer::balance;
    Bet("chip777", "small");
    const int64_t stake = before - static_cast<int64_t>(LocalPlayer::balance);
    ASSERT_GT(stake, 0);
    ASSERT_TRUE(Paced([this] { return table().canRollDice; }, 5.0));
    ASSERT_TRUE(player().Click("RollButton")) << player().lastError();
    ASSERT_TRUE(Paced([this] { return table().roundsPlayed == 1 && table().canPlaceBets; }, 60.0));
    Paced([] { return false; }, 1.0);

    // Small (4 to 10, no triple) pays even money, and the chips' level bonus comes on top.
    const int64_t bonuses = std::accumulate(table().roundLevelBonuses.begin(), table().roundLevelBonuses.end(), 0LL);
    EXPECT_EQ(static_cast<int64_t>(LocalPlayer::balance), before + stake + bonuses);
    const std::vector<std::string> phrases = {kNoMoreBets, DicePhrase(2, 3, 5)};
    if (service) {
        EXPECT_EQ(service->phrases(), phrases);
        for (const auto& asked : service->asked()) EXPECT_EQ(asked.tl, "id-ID");
        EXPECT_EQ(VoiceClipsPlayed(), phrases);
        EXPECT_EQ(log.Count(kFailed), 0u);
    } else {
        EXPECT_TRUE(VoiceClipsPlayed().empty());
        EXPECT_EQ(log.Count(kFailed), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Voice, VoiceAtTheSingleTable, ::testing::Bool(), VoiceCase);

class VoiceAtTheSharedTable : public OnlineTable, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        OnlineTable::TearDown();
        Settings::Global().Set("tts.host", "http://127.0.0.1:8090/");
    }
};

// True when every entry of `wanted` appears in `seen`, in this order.
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& s : seen)
        if (at < wanted.size() && s == wanted[at]) ++at;
    return at == wanted.size();
}

TEST_P(VoiceAtTheSharedTable, RoundsAnnounceTheirPhrasesInOrderAndPlayTheSame) {
    StartServer(LoopbackSettings(8));
    // The voice object joins the client's engine once the client has made it (and the log is
    // caught from there on: the quiet client keeps its own lines to itself until then).
    JoinClient(31);
    engine::LogCapture log;
    auto service = StartVoice(GetParam());
    LocalPlayer::sounds = true;

    std::vector<std::string> wanted;
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        auto round = client_->PlayRound(i);
        ASSERT_TRUE(round) << client_->error();
        EXPECT_EQ(round->balance_after,
                  round->balance_before - Sum(round->stakes) + Sum(round->credits) + round->level_bonus)
            << OnlineRoundJson(*round);
        // The first round may have begun before the player sat down (the loading screen was up).
        if (i > 1) wanted.insert(wanted.end(), {kRoundStarted, kLastBets});
        wanted.insert(wanted.end(), {kNoMoreBets, DicePhrase(round->dice[0], round->dice[1], round->dice[2])});
        if (Sum(round->credits) > Sum(round->stakes)) wanted.push_back(kYouWin);
    }
    client_->Until([] { return false; }, 1.0);
    if (service) {
        const std::vector<std::string> asked = service->phrases();
        EXPECT_TRUE(InOrder(asked, wanted)) << ::testing::PrintToString(asked);
        for (const std::string& phrase : asked) {
            const bool known = phrase == kRoundStarted || phrase == kLastBets || phrase == kNoMoreBets ||
                               phrase == kYouWin || phrase.find(". Total  is, ") != std::string::npos;
            EXPECT_TRUE(known) << phrase;
        }
        EXPECT_EQ(VoiceClipsPlayed(), asked);
        EXPECT_EQ(log.Count(kFailed), 0u);
    } else {
        EXPECT_TRUE(VoiceClipsPlayed().empty());
        EXPECT_EQ(log.Count(kFailed), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Voice, VoiceAtTheSharedTable, ::testing::Bool(), VoiceCase);

}  // namespace
}  // namespace sicbo::testing

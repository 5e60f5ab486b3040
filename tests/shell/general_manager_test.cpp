/*
 * Checks the start-up sequence of GeneralManager, its timed move to the home scene and its save on
 * quitting. Fake services write to one journal, and each entry carries the login state at that
 * moment, so the journal proves both the order of the calls and what had been loaded before them.
 * The fakes have to be in PlatformServices before the manager's first frame, because its Start
 * calls them. Saved values are read back after a reload of the preferences, so they come from disk
 * and not from memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/general_manager.h"
#include "shell/platform_services.h"
#include "tests/shell/shell_fixture.h"

namespace sicbo {
namespace {

using ::testing::ElementsAre;

// Every service notes what start-up had done when it was called.
struct Journal {
    std::vector<std::string> events;
    // Before the profile is loaded an entry reads like "rewards unloaded logins=0", afterwards
    // "rewards loaded logins=0".
    void Note(const std::string& what) {
        events.push_back(what + (LocalPlayer::isInitialized ? " loaded" : " unloaded") +
                         " logins=" + std::to_string(LocalPlayer::logincount));
    }
};

struct FakeRewards : RewardsTrackStore {
    Journal* j;
    explicit FakeRewards(Journal* journal) : j(journal) {}
    void GetRewardData() override { j->Note("rewards"); }
};
struct FakeAnalytics : AnalyticsService {
    Journal* j;
    explicit FakeAnalytics(Journal* journal) : j(journal) {}
    void Initialize() override { j->Note("analytics"); }
};
struct FakeSocial : SocialLoginService {
    Journal* j;
    explicit FakeSocial(Journal* journal) : j(journal) {}
    void Initialize() override { j->Note("social"); }
};
struct FakeRegistration : GuestRegistrationService {
    Journal* j;
    explicit FakeRegistration(Journal* journal) : j(journal) {}
    void RigsterUser() override { j->Note("register"); }
};
// The connection is not part of start-up, so it notes the active scene instead of the login state.
// Setting open makes the manager see a socket that is already connected.
struct FakeServer : GameServerConnection {
    Journal* j;
    bool open = false;
    explicit FakeServer(Journal* journal) : j(journal) {}
    bool IsOpen() const override { return open; }
    void Connect() override {
        j->events.push_back(std::string("connect in ") + engine::SceneManager::GetActiveScene().name);
    }
};

class GeneralManagerTest : public testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        PlatformServices::SetAnalytics(&analytics);
        PlatformServices::SetSocialLogin(&social);
        PlatformServices::SetGuestRegistration(&registration);
        PlatformServices::SetGameServer(&server);
        engine::SceneManager::RegisterScene("FirstScene", [] {});
        // The scene's builder writes to the journal too, which lets a test compare its moment with
        // that of the connection.
        engine::SceneManager::RegisterScene("HomeScene", [this] { journal.events.push_back("HomeScene built"); });
        engine::SceneManager::LoadScene("FirstScene");
        // Makes FirstScene the active one before any manager exists.
        harness_->Frame();
    }

    GeneralManager* StartManager() {
        engine::GameObject* go = engine::GameObject::Create("GeneralManager");
        auto* manager = go->AddComponent<GeneralManager>();
        // Set after the component is added but before the frame that runs Start, where the rewards
        // are asked for.
        manager->gamereaward = &rewards;
        harness_->Frame();  // Start
        return manager;
    }

    // Declared before the fakes because they keep its address; members are constructed in this
    // order and destroyed in reverse.
    Journal journal;
    FakeRewards rewards{&journal};
    FakeAnalytics analytics{&journal};
    FakeSocial social{&journal};
    FakeRegistration registration{&journal};
    FakeServer server{&journal};
};

TEST_F(GeneralManagerTest, StartUpRunsInItsOrder) {
    GeneralManager* manager = StartManager();
    EXPECT_EQ(GeneralManager::instance, manager);
    EXPECT_EQ(engine::Application::targetFrameRate, 40);
    // The count goes from 0 to 1 between analytics and the social login, and the profile is loaded
    // before the first service is called.
    EXPECT_THAT(journal.events, ElementsAre("rewards loaded logins=0", "analytics loaded logins=0",
                                            "social loaded logins=1", "register loaded logins=1"));
}

TEST_F(GeneralManagerTest, ARegisteredPlayerIsNotRegisteredAgain) {
    // A stored server id marks the player as registered.
    engine::PlayerPrefs::SetString("_serverID", "77");
    StartManager();
    for (const auto& e : journal.events) EXPECT_EQ(e.find("register"), std::string::npos) << e;
}

TEST_F(GeneralManagerTest, EveryStartIsCounted) {
    StartManager();
    EXPECT_EQ(LocalPlayer::logincount, 1);  // a fresh install

    // Stored as text. Reset drops the loaded profile, so the second start reads 4 from the
    // preferences and makes it 5.
    engine::PlayerPrefs::SetString("_logincount", "4");
    LocalPlayer::Reset();
    StartManager();
    EXPECT_EQ(LocalPlayer::logincount, 5);
}

TEST_F(GeneralManagerTest, TheLogSwitchComesFromTheManager) {
    Settings::Global().Set("client.logActive", false);
    StartManager();
    // The settings are global and would carry over into later tests, so the switch is put back
    // before the check.
    Settings::Global().Set("client.logActive", true);
    EXPECT_FALSE(GameVar::IsLogActive);
}

TEST_F(GeneralManagerTest, HomeLoadsAfterFiveSecondsOfRealTimeEvenWhenTheGameIsPaused) {
    engine::PlayerPrefs::SetString("_serverID", "77");
    GeneralManager* manager = StartManager();
    // Game time stands still from here on; a wait measured in game time would never end.
    engine::Time::timeScale = 0.0f;

    // 4.8 s and then 5.2 s bracket the five seconds of loading.
    harness_->RunFor(4.8);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "FirstScene");
    harness_->RunFor(0.4);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "HomeScene");
    // The connection is asked for before the home scene replaces the first one.
    EXPECT_THAT(journal.events, ::testing::Contains("connect in FirstScene"));
    EXPECT_EQ(journal.events.back(), "HomeScene built");
    // The manager lives on across the change.
    EXPECT_EQ(GeneralManager::instance, manager);
    EXPECT_TRUE(manager->gameObject()->alive());
}

TEST_F(GeneralManagerTest, TheLoadingTimeCanBeSetOnTheObject) {
    engine::GameObject* go = engine::GameObject::Create("GeneralManager");
    // An inactive object holds back the component's start, so both fields can be set first.
    // StartManager could not be used here, as it runs a frame before it returns.
    go->SetActive(false);
    auto* manager = go->AddComponent<GeneralManager>();
    manager->loadingTime = 1.0f;
    manager->gamereaward = &rewards;
    go->SetActive(true);
    // Enough for the one second set above but far short of the usual five.
    harness_->RunFor(1.2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "HomeScene");
}

TEST_F(GeneralManagerTest, NoConnectWithoutServerId) {
    // No id is stored, so the home scene must load although there is no connection to ask for.
    StartManager();
    harness_->RunFor(5.5);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "HomeScene");
    EXPECT_THAT(journal.events, ::testing::Not(::testing::Contains(::testing::StartsWith("connect"))));
}

TEST_F(GeneralManagerTest, NoConnectWhenTheSocketIsOpen) {
    engine::PlayerPrefs::SetString("_serverID", "77");
    // The id is stored, so the open socket is the only reason left not to connect.
    server.open = true;
    StartManager();
    harness_->RunFor(5.5);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "HomeScene");
    EXPECT_THAT(journal.events, ::testing::Not(::testing::Contains(::testing::StartsWith("connect"))));
}

TEST_F(GeneralManagerTest, QuittingSavesTheProfile) {
    StartManager();
    LocalPlayer::balance = 4321;
    engine::LogCapture log;
    engine::Application::Quit();
    harness_->Frame();
    // Throws away the values in memory; only what the quit wrote can be found below.
    engine::PlayerPrefs::Reload();  // what is on disk
    EXPECT_EQ(engine::PlayerPrefs::GetString("_balance", ""), "4321");
    EXPECT_EQ(engine::PlayerPrefs::GetString("_logincount", ""), "1");
    EXPECT_TRUE(log.Contains("Game ending after "));
}

// Chips held by an object made after the manager (a table of a later scene), whose own quit
// handler would run after the manager's: they are settled into the balance before the save.
struct TableStakes : engine::Behaviour, ChipsInPlay {
    int64_t stakes = 300;
    int settled = 0;
    // Joining and leaving the list are tied to the object's life, so the manager does not keep a
    // pointer to a destroyed table.
    void Awake() override { GeneralManager::AddChipsInPlay(this); }
    void OnDestroy() override { GeneralManager::RemoveChipsInPlay(this); }
    void OnApplicationQuit() override { SettleOnLeave(); }
    void SettleOnLeave() override {
        ++settled;
        // The exchange leaves 0 behind. Settling may happen twice, once through the manager and
        // once through the object's own quit handler, and the second time adds nothing.
        LocalPlayer::balance += std::exchange(stakes, 0);
    }
};

TEST_F(GeneralManagerTest, QuittingSavesTheChipsStillInPlay) {
    StartManager();
    LocalPlayer::balance = 5340;  // 300 of 5640 lie on the table
    auto* table = engine::GameObject::Create("Table")->AddComponent<TableStakes>();
    auto* gone = engine::GameObject::Create("LeftTable")->AddComponent<TableStakes>();
    // This table left the list with its 300. Had it still been settled, the balance would come to
    // 5940 and not 5640.
    engine::Destroy(gone->gameObject());
    harness_->Frame();
    engine::Application::Quit();
    harness_->Frame();
    engine::PlayerPrefs::Reload();  // what is on disk
    EXPECT_EQ(engine::PlayerPrefs::GetString("_balance", ""), "5640");
    // At least once, as the table's own quit handler may settle again.
    EXPECT_GE(table->settled, 1);
}

TEST_F(GeneralManagerTest, StandInsSayWhatTheyAre) {
    PlatformServices::Reset();
    engine::LogCapture log;
    StartManager();
    EXPECT_TRUE(log.Contains("analytics: initialised (stand-in)"));
    EXPECT_TRUE(log.Contains("social login: initialised (stand-in)"));
    EXPECT_TRUE(log.Contains("guest registration: no web API client yet (stand-in)"));
}

}  // namespace
}  // namespace sicbo

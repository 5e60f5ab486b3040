#include "shell/general_manager.h"

#include <algorithm>
#include <string>

#include "common/settings.h"
#include "engine/application.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "player/game_var.h"
#include "player/local_player.h"

namespace sicbo {

GeneralManager::GeneralManager() {
    const Settings& settings = Settings::Global();
    loadingTime = static_cast<float>(settings.GetDouble("client.loadingTime", 5.0));
    IsLogActive = settings.GetBool("client.logActive", false);
}

void GeneralManager::Awake() {
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    GameVar::IsLogActive = IsLogActive;
    engine::Application::targetFrameRate = static_cast<int>(Settings::Global().GetInt("client.targetFrameRate", 40));
}

void GeneralManager::Start() {
    LocalPlayer::LoadLocalPlayer();
    (gamereaward ? *gamereaward : PlatformServices::RewardsTrack()).GetRewardData();
    PlatformServices::Analytics().Initialize();
    LocalPlayer::logincount += 1;
    PlatformServices::SocialLogin().Initialize();
    if (LocalPlayer::serverID.empty()) PlatformServices::GuestRegistration().RigsterUser();
    StartCoroutine(LoadHomeAfterDelay());
}

engine::Routine GeneralManager::LoadHomeAfterDelay() {
    // Real time: a paused game (timeScale 0) must still reach the home screen.
    co_await engine::WaitForSecondsRealtime{loadingTime};
    GameServerConnection& server = PlatformServices::GameServer();
    if (!LocalPlayer::serverID.empty() && !server.IsOpen()) server.Connect();
    engine::SceneManager::LoadSceneAsync("HomeScene");
}

std::vector<ChipsInPlay*>& GeneralManager::Holders() {
    static std::vector<ChipsInPlay*> holders;
    return holders;
}

void GeneralManager::AddChipsInPlay(ChipsInPlay* holder) {
    auto& holders = Holders();
    if (holder && std::find(holders.begin(), holders.end(), holder) == holders.end()) holders.push_back(holder);
}

void GeneralManager::RemoveChipsInPlay(ChipsInPlay* holder) { std::erase(Holders(), holder); }

void GeneralManager::SettleChipsInPlay() {
    // A copy: settling may end a holder, which then removes itself.
    const std::vector<ChipsInPlay*> holders = Holders();
    for (ChipsInPlay* holder : holders)
        if (std::find(Holders().begin(), Holders().end(), holder) != Holders().end()) holder->SettleOnLeave();
}

void GeneralManager::OnApplicationQuit() {
    // The quit handlers run in the order their objects were made, and this one was made first:
    // the stakes on a table, and a round thrown but not paid, are settled here before the save.
    SettleChipsInPlay();
    LocalPlayer::SaveLocalPlayer();
    GameVar::LogString("Game ending after " +
                       std::to_string(static_cast<long long>(engine::Time::realtimeSinceStartup)) + " seconds");
}

void GeneralManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace sicbo

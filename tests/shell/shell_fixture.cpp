/*
 * Gives a shell test a fresh engine and an empty player profile, then takes both down again.
 * Preferences, LocalPlayer, GameVar and PlatformServices are global state, so they are reset on
 * both sides of a test. The helper methods build objects in the running engine and need SetUp to
 * have run.
 */
#include "tests/shell/shell_fixture.h"

#include <random>

#include "common/settings.h"
#include "engine/prefs.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/platform_services.h"
#include "shell/popup_templates.h"

namespace sicbo::testing {

void ShellTest::SetUp() {
    harness_ = std::make_unique<engine::Harness>();
    // Two random numbers in the name keep test processes that run at the same time out of each
    // other's files.
    std::random_device rd;
    dir_ =
        std::filesystem::temp_directory_path() / ("sicbo-shell-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    Settings::Global().Set("client.legacyPrefsRoot", (dir_ / "legacy").string() + "/");
    engine::PlayerPrefs::SetStoragePath((dir_ / "prefs.json").string());
    engine::PlayerPrefs::DeleteAll();
    LocalPlayer::Reset();
    GameVar::Reset();
    PlatformServices::Reset();
}

void ShellTest::TearDown() {
    harness_.reset();
    PlatformServices::Reset();
    LocalPlayer::Reset();
    GameVar::Reset();
    engine::PlayerPrefs::DeleteAll();
    std::error_code ec;
    // The error code overload reports a failed removal through ec instead of throwing out of the
    // tear-down.
    std::filesystem::remove_all(dir_, ec);
}

engine::GameObject* ShellTest::MakeCanvas() {
    engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->tag = "canvas";
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>();
    return canvas;
}

GeneralFX* ShellTest::MakeFX(const std::vector<std::string>& clipNames) {
    engine::GameObject* host = engine::GameObject::Create("GeneralFX");
    auto* fx = host->AddComponent<GeneralFX>();
    // The cast assigns just the PopupTemplates base part, leaving the rest of the component
    // untouched.
    static_cast<PopupTemplates&>(*fx) = PopupTemplates::Get();
    for (const auto& name : clipNames) {
        // Two seconds of quiet: long enough to be "playing" while a test looks.
        fx->audioClips.push_back(engine::AudioClip::Create(name, std::vector<float>(88200, 0.0f)));
    }
    harness_->Frame();
    return fx;
}

engine::Text* ShellTest::ChildText(engine::GameObject* root, int index) {
    engine::Transform* child = root->transform()->GetChild(index);
    return child ? child->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
}

}  // namespace sicbo::testing

/*
 * Builds the splash scene in code and ties scene names to their builders. BuildFirstScene makes
 * the long-lived services, then the manager, then a canvas whose bar, percent text and slider are
 * handed to SplashLoadingCoreScene, which gets them as plain pointers. RegisterGameScenes has to
 * run before the first LoadScene, because scenes are loaded by name.
 */
#include "app/first_scene.h"

#include "app/services.h"

#include "engine/scene.h"
#include "engine/ui.h"
#include "scenes/multiplayer_scene.h"
#include "scenes/scene_builders.h"
#include "scenes/ui_kit.h"
#include "shell/general_manager.h"
#include "shell/loading_bars.h"

namespace sicbo::app {

void BuildFirstScene() {
    using engine::Color;
    namespace ui = scenes::ui;

    // Each call creates new objects marked DontDestroyOnLoad, so this scene is meant to be built
    // once per run; a second build would add a second set of services.
    CreatePersistentServices();

    // The manager reads its start-up settings (loading time, log switch) when it is made.
    engine::GameObject::Create("GeneralManager")->AddComponent<GeneralManager>();

    engine::GameObject* canvas = ui::SceneFrame(Color::Bytes(10, 36, 24), 0.0f);
    ui::Label(canvas, "Title", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 160.0f}, {1200.0f, 160.0f}}, "SIC BO", 120,
              engine::TextAnchor::MiddleCenter, Color::Bytes(212, 170, 60));
    ui::Label(canvas, "Subtitle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 40.0f}, {1200.0f, 60.0f}}, "THREE DICE", 44);

    engine::GameObject* bar =
        ui::Node(canvas, "SplashBar", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 160.0f}, {1000.0f, 40.0f}});
    ui::Panel(bar, "Back", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 40.0f}}, Color(0.0f, 0.0f, 0.0f, 0.6f));
    engine::Image* fill =
        ui::Panel(bar, "Fill", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 40.0f}}, Color::Bytes(46, 160, 80));
    // The fill panel has the same 1000 by 40 size as its back, and progress shows through
    // fillAmount. It starts at 0 to agree with the "0 %" label.
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    engine::Text* percent =
        ui::Label(bar, "Percent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -60.0f}, {300.0f, 50.0f}}, "0 %", 34);
    engine::GameObject* chipNode = ui::Node(bar, "Chip", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 40.0f}});
    auto* chip = chipNode->AddComponent<engine::Slider>();

    auto* splash = bar->AddComponent<SplashLoadingCoreScene>();
    splash->Progressbar = fill;
    splash->ProgressPercent = percent;
    splash->Chip = chip;
    canvas->SetActive(true);
}

void RegisterGameScenes() {
    engine::SceneManager::RegisterScene(kFirstScene, [] { BuildFirstScene(); });
    // One set of scene settings for the home and both table scenes.
    const scenes::SinglePlayerSceneSettings settings = scenes::DefaultSinglePlayerSceneSettings();
    // All three registrations get the same settings object, so the home screen and the tables
    // cannot disagree about them.
    scenes::RegisterHomeScene(settings);
    scenes::RegisterSinglePlayerScenes(settings);
    scenes::RegisterMultiplayerScenes(settings);
}

}  // namespace sicbo::app

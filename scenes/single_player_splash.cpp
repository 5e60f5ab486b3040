// Builder of "SinglePlayerScene3DSplash": the table loading bar, and the loader that
// prepares the chosen 3D table before the table scene opens.
#include "engine/camera.h"
#include "engine/ui.h"
#include "scenes/scene_builders.h"
#include "scenes/single_player_assets.h"
#include "scenes/ui_kit.h"
#include "shell/loading_bars.h"
#include "single/offline_3d_table_loader.h"
#include "single/table_catalogue.h"

namespace sicbo::scenes {

void BuildSinglePlayerSplash(const SinglePlayerSceneSettings& s) {
    RegisterSinglePlayerAssets(s);
    using engine::Color;
    using ui::Place;

    engine::GameObject* cameraRoot = engine::GameObject::Create("Main Camera");
    cameraRoot->tag = "MainCamera";
    cameraRoot->AddComponent<engine::Camera>()->backgroundColor = Color::Bytes(10, 12, 16);

    engine::GameObject* canvas = ui::ScreenCanvas("Canvas", {1920.0f, 1080.0f}, 1.0f);
    engine::GameObject* screen =
        ui::Panel(canvas, "LoadingScreen", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1920.0f, 1080.0f}},
                  Color::Bytes(12, 40, 28))
            ->gameObject();
    screen->SetActive(false);
    auto* bar = screen->AddComponent<LoadingScreenGameScene>();
    engine::Image* fill =
        ui::Panel(screen, "Progressbar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -200.0f}, {900.0f, 36.0f}},
                  Color::Bytes(212, 170, 60));
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    bar->Progressbar = fill;
    bar->ProgressPercent =
        ui::Label(screen, "ProgressPercent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -260.0f}, {300.0f, 50.0f}}, "0 %", 34);
    bar->LoadingText = ui::Label(screen, "LoadingText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -140.0f}, {600.0f, 50.0f}},
                                 LoadingScreenGameScene::kLoading, 34);
    engine::GameObject* chip = ui::Node(screen, "Chip", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -200.0f}, {900.0f, 60.0f}});
    bar->Chip = chip->AddComponent<engine::Slider>();
    bar->Chip->interactable = false;
    screen->SetActive(true);

    engine::GameObject* loaderRoot = engine::GameObject::Create("TableLoader");
    loaderRoot->SetActive(false);
    auto* loader = loaderRoot->AddComponent<Offline3DTableLoader>();
    for (int i = 0; i < SinglePlayerTables::kCount; ++i) {
        loader->tableReferences.push_back(refs::Table(i));
        loader->materialReferences.push_back(refs::Floor(i));
    }
    loader->loadingScreen = screen;
    loader->tableSceneName = kSinglePlayerScene;
    loaderRoot->SetActive(true);
}

}  // namespace sicbo::scenes

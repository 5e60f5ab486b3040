// Builder of "SinglePlayerScene3DSplash": the table loading bar, and the loader that
// prepares the chosen 3D table before the table scene opens.
#include "engine/ui.h"
#include "scenes/scene_builders.h"
#include "scenes/single_player_assets.h"
#include "scenes/table_scene_parts.h"
#include "scenes/ui_kit.h"
#include "shell/loading_bars.h"
#include "single/offline_3d_table_loader.h"
#include "single/table_catalogue.h"

namespace sicbo::scenes {

// Builds two separate objects: the loading screen with its bar, then the loader, which is handed
// that screen and so has to come second.
void BuildSinglePlayerSplash(const SinglePlayerSceneSettings& s) {
    RegisterSinglePlayerAssets(s);
    using engine::Color;
    using ui::Place;

    engine::GameObject* screen = BuildSplashScreen(LoadingScreenGameScene::kLoading);
    // The screen is inactive from here until all references of the bar are filled, so it is only
    // switched on complete.
    screen->SetActive(false);
    auto* bar = screen->AddComponent<LoadingScreenGameScene>();
    engine::Image* fill =
        ui::Panel(screen, "Progressbar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -200.0f}, {900.0f, 36.0f}},
                  Color::Bytes(212, 170, 60));
    // A filled image shows the share given by fillAmount, so 0 starts the bar empty without
    // changing its size.
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    bar->Progressbar = fill;
    bar->ProgressPercent =
        ui::Label(screen, "ProgressPercent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -260.0f}, {300.0f, 50.0f}}, "0 %", 34);
    // BuildSplashScreen creates this label. It is found by name and used without a null check, so
    // both names must change together.
    bar->LoadingText = screen->transform()->Find("LoadingText")->gameObject()->GetComponent<engine::Text>();
    // Same centre and width as the progress bar, so the slider's travel matches the fill.
    engine::GameObject* chip = ui::Node(screen, "Chip", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -200.0f}, {900.0f, 60.0f}});
    bar->Chip = chip->AddComponent<engine::Slider>();
    bar->Chip->interactable = false;
    screen->SetActive(true);

    engine::GameObject* loaderRoot = engine::GameObject::Create("TableLoader");
    loaderRoot->SetActive(false);
    auto* loader = loaderRoot->AddComponent<Offline3DTableLoader>();
    OfferTableLooks(*loader, SinglePlayerTables::kCount);
    loader->loadingScreen = screen;
    loader->tableSceneName = kSinglePlayerScene;
    loaderRoot->SetActive(true);
}

}  // namespace sicbo::scenes

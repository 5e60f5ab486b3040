/*
 * Loads the floor, then the table, then enters the table scene, as a chain of coroutines in which
 * each step waits for the one before. The object itself survives the scene change.
 */
#include "single/offline_3d_table_loader.h"

#include "engine/scene.h"
#include "player/game_var.h"
#include "shell/loading_bars.h"

namespace sicbo {
namespace {

// The result of % keeps the sign of value, so n is added and % taken again: with 5 tables, -1
// gives 4 and 7 gives 2; with none, the index is 0.
int Wrap(int value, size_t count) {
    const int n = static_cast<int>(count);
    return n > 0 ? ((value % n) + n) % n : 0;
}

}  // namespace

void Offline3DTableLoader::Awake() {
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    SetMaterial(Wrap(GameVar::SinglePlayerTableno, tableReferences.size()));
}

void Offline3DTableLoader::OnDestroy() {
    ReleaseFloor();
    if (instance == this) instance = nullptr;
}

void Offline3DTableLoader::SetMaterial(int index) {
    ReleaseFloor();
    StartCoroutine(LoadMaterialRoutine(index));
}

engine::Routine Offline3DTableLoader::LoadMaterialRoutine(int index) {
    engine::Routine floor = LoadFloor(index);
    co_await floor;
    Spawn(index);
}

void Offline3DTableLoader::Spawn(int index) { StartCoroutine(SpawnRoutine(index)); }

engine::Routine Offline3DTableLoader::SpawnRoutine(int index) {
    engine::Routine table = LoadTable(index);
    co_await table;
    // Looked up only after the table has loaded, as the screen may be gone or hidden by then; the
    // scene is switched either way.
    if (engine::GameObject* screen = loadingScreen.get(); screen && screen->activeInHierarchy())
        if (auto* bar = screen->GetComponent<LoadingScreenGameScene>()) bar->CloseLoading();
    engine::SceneManager::LoadScene(tableSceneName);
}

void Offline3DTableLoader::DeactivateLoading() {
    if (engine::GameObject* screen = loadingScreen.get()) screen->SetActive(false);
}

}  // namespace sicbo

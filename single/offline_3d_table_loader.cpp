#include "single/offline_3d_table_loader.h"

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "player/game_var.h"
#include "shell/loading_bars.h"

namespace sicbo {
namespace {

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
    if (materialHandle.IsValid()) engine::Assets::Release(materialHandle);
    if (instance == this) instance = nullptr;
}

void Offline3DTableLoader::SetMaterial(int index) {
    if (materialHandle.IsValid()) engine::Assets::Release(materialHandle);
    StartCoroutine(LoadMaterialRoutine(index));
}

engine::Routine Offline3DTableLoader::LoadMaterialRoutine(int index) {
    if (index >= 0 && static_cast<size_t>(index) < materialReferences.size()) {
        materialHandle = engine::Assets::LoadAsync<engine::Material>(materialReferences[static_cast<size_t>(index)]);
        co_await materialHandle;
        floorMaterial = materialHandle.Result();
        if (!floorMaterial)
            engine::LogWarning("Offline3DTableLoader: floor material " + std::to_string(index) + " did not load");
    }
    // The table is still worth showing without its floor.
    Spawn(index);
}

void Offline3DTableLoader::Spawn(int index) { StartCoroutine(SpawnRoutine(index)); }

engine::Routine Offline3DTableLoader::SpawnRoutine(int index) {
    if (index >= 0 && static_cast<size_t>(index) < tableReferences.size()) {
        engine::InstanceHandle load =
            engine::Assets::InstantiateAsync(tableReferences[static_cast<size_t>(index)], transform());
        co_await load;
        tableInstance = load.Result();
        if (!tableInstance)
            engine::LogWarning("Offline3DTableLoader: table model " + std::to_string(index) + " did not load");
    }
    if (engine::GameObject* screen = loadingScreen.get(); screen && screen->activeInHierarchy())
        if (auto* bar = screen->GetComponent<LoadingScreenGameScene>()) bar->CloseLoading();
    engine::SceneManager::LoadScene(tableSceneName);
}

void Offline3DTableLoader::SetPos(engine::GameObject* anchor, engine::MeshRenderer* FloorRenderer) {
    if (engine::GameObject* table = tableInstance.get()) {
        table->transform()->SetParent(anchor ? anchor->transform() : nullptr, false);
        table->transform()->SetLocalPosition(glm::vec3(0.0f));
        table->transform()->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (FloorRenderer && floorMaterial) FloorRenderer->material = floorMaterial;
    }
    // Its work is done either way; a loader left behind would outlive every later visit.
    engine::Destroy(gameObject());
}

void Offline3DTableLoader::DeactivateLoading() {
    if (engine::GameObject* screen = loadingScreen.get()) screen->SetActive(false);
}

}  // namespace sicbo

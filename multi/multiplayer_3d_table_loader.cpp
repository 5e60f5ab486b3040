#include "multi/multiplayer_3d_table_loader.h"

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "player/game_var.h"

namespace sicbo {

void Multiplayer3DTableLoader::Awake() {
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    look = TableLookOfRoom(GameVar::joinedRoomIndex, static_cast<int>(tableReferences.size()));
    GameVar::LogString("Joined room index ::" + std::to_string(GameVar::joinedRoomIndex) + ":::index=>" +
                       std::to_string(look));
    StartCoroutine(LoadRoutine());
}

void Multiplayer3DTableLoader::OnDestroy() {
    if (materialHandle.IsValid()) engine::Assets::Release(materialHandle);
    if (instance == this) instance = nullptr;
}

engine::Routine Multiplayer3DTableLoader::LoadRoutine() {
    const auto i = static_cast<size_t>(look);
    if (i < materialReferences.size()) {
        materialHandle = engine::Assets::LoadAsync<engine::Material>(materialReferences[i]);
        co_await materialHandle;
        floorMaterial = materialHandle.Result();
    }
    if (i < tableReferences.size()) {
        engine::InstanceHandle load = engine::Assets::InstantiateAsync(tableReferences[i], transform());
        co_await load;
        tableInstance = load.Result();
        if (!tableInstance)
            engine::LogWarning("Multiplayer3DTableLoader: table model " + std::to_string(look) + " did not load");
    }
    engine::SceneManager::LoadScene(tableSceneName);
}

void Multiplayer3DTableLoader::SetPos(engine::GameObject* anchor, engine::MeshRenderer* FloorRenderer) {
    if (engine::GameObject* table = tableInstance.get()) {
        table->transform()->SetParent(anchor ? anchor->transform() : nullptr, false);
        table->transform()->SetLocalPosition(glm::vec3(0.0f));
        table->transform()->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (FloorRenderer && floorMaterial) FloorRenderer->material = floorMaterial;
    }
    engine::Destroy(gameObject());
}

}  // namespace sicbo

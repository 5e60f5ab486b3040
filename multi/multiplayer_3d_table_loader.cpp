/*
 * Loads the joined room's floor, then its table, and switches to the table scene after both waits.
 * Awake picks the look from the room index and starts that routine; the object is kept across
 * scene changes, and OnDestroy releases the floor.
 */
#include "multi/multiplayer_3d_table_loader.h"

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
    ReleaseFloor();
    if (instance == this) instance = nullptr;
}

engine::Routine Multiplayer3DTableLoader::LoadRoutine() {
    engine::Routine floor = LoadFloor(look);
    co_await floor;
    engine::Routine table = LoadTable(look);
    co_await table;
    engine::SceneManager::LoadScene(tableSceneName);
}

}  // namespace sicbo

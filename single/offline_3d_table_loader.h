#pragma once
// Loads the chosen 3D table model and its floor material in the splash scene, keeps them
// across the switch to the table scene, and hands them to the table there (SetPos).
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
}  // namespace engine

namespace sicbo {

class Offline3DTableLoader : public engine::Behaviour {
public:
    static inline Offline3DTableLoader* instance = nullptr;

    // Asset references, indexed by table.
    std::vector<std::string> tableReferences;
    std::vector<std::string> materialReferences;
    // The loading bar of the splash; the loader outlives it (kept across the scene change).
    engine::ObjectRef<engine::GameObject> loadingScreen;
    std::string tableSceneName = "SinglePlayerScene3D";

    engine::ObjectRef<engine::GameObject> tableInstance;
    std::shared_ptr<engine::Material> floorMaterial;
    engine::AssetHandle<engine::Material> materialHandle;

    void Awake() override;
    void OnDestroy() override;

    void SetMaterial(int index);
    void Spawn(int index);
    void SetPos(engine::GameObject* anchor, engine::MeshRenderer* FloorRenderer);
    void DeactivateLoading();

private:
    engine::Routine LoadMaterialRoutine(int index);
    engine::Routine SpawnRoutine(int index);
};

}  // namespace sicbo

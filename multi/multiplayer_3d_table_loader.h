#pragma once
// In "MultiplayerScene3DSplash": loads the table model and floor material of the joined
// room's look, keeps them across the switch to "MultiplayerScene3D" and hands them to the
// betting table there (SetPos), then removes itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace sicbo {

class Multiplayer3DTableLoader : public engine::Behaviour {
public:
    static inline Multiplayer3DTableLoader* instance = nullptr;

    std::vector<std::string> tableReferences;
    std::vector<std::string> materialReferences;
    std::string tableSceneName = "MultiplayerScene3D";
    int look = 0;
    engine::ObjectRef<engine::GameObject> tableInstance;
    std::shared_ptr<engine::Material> floorMaterial;
    engine::AssetHandle<engine::Material> materialHandle;

    void Awake() override;
    void OnDestroy() override;
    void SetPos(engine::GameObject* anchor, engine::MeshRenderer* FloorRenderer);

private:
    engine::Routine LoadRoutine();
};

}  // namespace sicbo

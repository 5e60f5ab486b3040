#pragma once
// The loader both tables' splash scenes carry: it loads a table look (the table model and its
// floor material) through the asset store, keeps them across the switch to the table scene and
// hands them to the betting table there (SetPos), then removes itself. Each table says which
// look to load and what to do around it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
}  // namespace engine

namespace sicbo::table_core {

class TableLookLoader : public engine::Behaviour {
public:
    // Asset references, indexed by look.
    std::vector<std::string> tableReferences;
    std::vector<std::string> materialReferences;
    std::string tableSceneName;

    engine::ObjectRef<engine::GameObject> tableInstance;
    std::shared_ptr<engine::Material> floorMaterial;
    engine::AssetHandle<engine::Material> materialHandle;

    // The table goes under `anchor` and the floor onto `FloorRenderer`; the loader's work is
    // done either way, and it is destroyed (one left behind would outlive every later visit).
    void SetPos(engine::GameObject* anchor, engine::MeshRenderer* FloorRenderer);

protected:
    // `who` names the loader in the log lines of a look that did not load.
    explicit TableLookLoader(std::string_view who) : who_(who) {}
    void ReleaseFloor();
    // A look outside the lists loads nothing; the table is still worth showing without its floor.
    engine::Routine LoadFloor(int index);
    engine::Routine LoadTable(int index);

private:
    std::string who_;
};

}  // namespace sicbo::table_core

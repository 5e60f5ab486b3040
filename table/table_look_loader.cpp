/*
 * Loads a floor material and a table model by look index, holds both in members, and hands them
 * over in SetPos, after which the loader destroys itself. Both loads must have ended before SetPos
 * for their results to be used.
 */
#include "table/table_look_loader.h"

#include "engine/graphics.h"
#include "engine/log.h"

namespace sicbo::table_core {

void TableLookLoader::ReleaseFloor() {
    if (materialHandle.IsValid()) engine::Assets::Release(materialHandle);
}

engine::Routine TableLookLoader::LoadFloor(int index) {
    if (index < 0 || static_cast<size_t>(index) >= materialReferences.size()) co_return;
    // The handle stays in a member so that ReleaseFloor can release it later.
    materialHandle = engine::Assets::LoadAsync<engine::Material>(materialReferences[static_cast<size_t>(index)]);
    co_await materialHandle;
    floorMaterial = materialHandle.Result();
    if (!floorMaterial) engine::LogWarning(who_ + ": floor material " + std::to_string(index) + " did not load");
}

engine::Routine TableLookLoader::LoadTable(int index) {
    if (index < 0 || static_cast<size_t>(index) >= tableReferences.size()) co_return;
    // The model is created under the loader's own transform, so it stays with the loader until
    // SetPos.
    engine::InstanceHandle load =
        engine::Assets::InstantiateAsync(tableReferences[static_cast<size_t>(index)], transform());
    co_await load;
    tableInstance = load.Result();
    if (!tableInstance) engine::LogWarning(who_ + ": table model " + std::to_string(index) + " did not load");
}

void TableLookLoader::SetPos(engine::GameObject* anchor, engine::MeshRenderer* FloorRenderer) {
    if (engine::GameObject* table = tableInstance.get()) {
        // Must come before the Destroy below, which would otherwise take the table down with its
        // parent.
        table->transform()->SetParent(anchor ? anchor->transform() : nullptr, false);
        table->transform()->SetLocalPosition(glm::vec3(0.0f));
        table->transform()->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (FloorRenderer && floorMaterial) FloorRenderer->material = floorMaterial;
    }
    engine::Destroy(gameObject());
}

}  // namespace sicbo::table_core

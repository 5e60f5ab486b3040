#pragma once
// Loads the chosen 3D table model and its floor material in the splash scene, keeps them
// across the switch to the table scene, and hands them to the table there (SetPos).
#include "table/table_look_loader.h"

namespace sicbo {

class Offline3DTableLoader : public table_core::TableLookLoader {
public:
    static inline Offline3DTableLoader* instance = nullptr;

    Offline3DTableLoader() : TableLookLoader("Offline3DTableLoader") { tableSceneName = "SinglePlayerScene3D"; }

    // The loading bar of the splash; the loader outlives it (kept across the scene change).
    engine::ObjectRef<engine::GameObject> loadingScreen;

    void Awake() override;
    void OnDestroy() override;

    void SetMaterial(int index);
    void Spawn(int index);
    void DeactivateLoading();

private:
    engine::Routine LoadMaterialRoutine(int index);
    engine::Routine SpawnRoutine(int index);
};

}  // namespace sicbo

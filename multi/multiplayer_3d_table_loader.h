#pragma once
// In "MultiplayerScene3DSplash": loads the table model and floor material of the joined
// room's look, keeps them across the switch to "MultiplayerScene3D" and hands them to the
// betting table there (SetPos), then removes itself.
#include "table/table_look_loader.h"

namespace sicbo {

class Multiplayer3DTableLoader : public table_core::TableLookLoader {
public:
    static inline Multiplayer3DTableLoader* instance = nullptr;

    Multiplayer3DTableLoader() : TableLookLoader("Multiplayer3DTableLoader") { tableSceneName = "MultiplayerScene3D"; }

    int look = 0;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine LoadRoutine();
};

}  // namespace sicbo

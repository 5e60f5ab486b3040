// Parts both table scenes are built with.
#include "scenes/table_scene_parts.h"

#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "scenes/single_player_assets.h"
#include "tablegui/felt_overlays.h"

namespace sicbo::scenes {

using engine::GameObject;

void AddFeltCloth(GameObject* reference, const Zarnix::Scripts::DatabaseLoad& database, const char* sceneName) {
    const auto chosen = database.value->ChooseFor(sceneName);
    for (const auto& loaded : database.layouts) {
        if (!loaded || loaded->layout != chosen) continue;
        const std::string ref = refs::Felt(loaded->source);
        if (!engine::Assets::Exists(ref)) return;
        auto texture = engine::Assets::Get<engine::Texture2D>(ref);
        if (!texture) return;
        GameObject* cloth = GameObject::Create("FeltCloth", reference);
        cloth->transform()->SetLocalPosition({0.0f, 0.0f, Zarnix::Scripts::kFeltClothLift});  // along the felt's normal
        auto* renderer = cloth->AddComponent<engine::MeshRenderer>();
        renderer->mesh = engine::Mesh::Quad(loaded->referenceSize.x, loaded->referenceSize.y);
        renderer->material = std::make_shared<engine::Material>();
        renderer->material->mainTexture = texture;
        renderer->material->smoothness = 0.05f;
        renderer->castShadows = false;
        return;
    }
}

}  // namespace sicbo::scenes

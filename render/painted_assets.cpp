/*
 * Connects the painters with the engine's asset store by registering a function under each
 * reference name, so that the painting itself waits until the asset is asked for. Flat pictures
 * mostly pass through SpriteOf, while the dice atlas, the room's surfaces and the felt stay plain
 * textures and the solid shapes are meshes. Because the functions run after the registering call
 * has returned, they hold copies of what they need. Felts differ in that their layout file is read
 * at once, which lets a bad file be reported immediately.
 */
#include "render/painted_assets.h"

#include <cstdint>

#include "engine/assets.h"
#include "engine/graphics.h"
#include "render/content.h"
#include "render/felt_layout_file.h"
#include "render/meshes.h"

namespace render {

namespace {
std::shared_ptr<engine::Sprite> SpriteOf(const Image& img, const std::string& name, glm::vec4 border = glm::vec4(0)) {
    auto s = engine::Sprite::Create(img.ToTexture(name), {}, {0.5f, 0.5f}, name);
    s->border = border;
    return s;
}

// Both ChipValues and the "chips/<value>" names come from this list, so a value added here gets
// its sprite as well.
constexpr int64_t kChipValues[] = {10,    20,    50,    100,    200,    500,     1000,    2000,    5000,
                                   10000, 20000, 50000, 100000, 500000, 1000000, 5000000, 10000000};
}  // namespace

// The pointer refers to a static array that the caller must not free; count may be null.
const int64_t* ChipValues(int* count) {
    if (count) *count = static_cast<int>(std::size(kChipValues));
    return kChipValues;
}

void RegisterPaintedAssets(bool room) {
    using engine::Assets;
    Assets::Register("dice/atlas", [] { return PaintDiceAtlas(128).ToTexture("dice/atlas"); });
    for (int face = 1; face <= 6; ++face) {
        std::string ref = "dice/" + std::to_string(face);
        // The face and name are captured by value, since the loop's variables are gone by the time
        // this runs.
        Assets::Register(ref, [face, ref] { return SpriteOf(PaintDieFace(face, 128), ref); });
    }
    for (int64_t v : kChipValues) {
        std::string ref = "chips/" + std::to_string(v);
        Assets::Register(ref, [v, ref] { return SpriteOf(PaintChip(v, 256), ref); });
    }
    for (int i = 0; i < AvatarCount(); ++i) {
        std::string ref = "avatars/" + std::to_string(i);
        Assets::Register(ref, [i, ref] { return SpriteOf(PaintAvatar(i, 256), ref); });
    }
    for (int i = 0; i < static_cast<int>(Icon::Count); ++i) {
        std::string ref = std::string("icons/") + IconName(static_cast<Icon>(i));
        Assets::Register(ref, [i, ref] { return SpriteOf(PaintIcon(static_cast<Icon>(i), 128), ref); });
    }
    Assets::Register("ui/white", [] { return SpriteOf(Image(4, 4, {1, 1, 1, 1}), "ui/white"); });
    Assets::Register("ui/circle", [] {
        Image img(128, 128);
        Painter(img).FillCircle({64, 64}, 63, {1, 1, 1, 1});
        return SpriteOf(img, "ui/circle");
    });
    // 64 × 64 with 24-pixel corners, sliced 24 in from each side.
    Assets::Register("ui/panel", [] {
        // The corner radius of 22 stays inside the 24-pixel slice, so stretching the middle 16
        // pixels leaves the corners unbent.
        return SpriteOf(PaintPanel(64, 64, 22, {1, 1, 1, 1}), "ui/panel", glm::vec4(24));
    });
    Assets::Register("ui/panel_outline", [] {
        return SpriteOf(PaintPanel(64, 64, 22, {1, 1, 1, 0.92f}, Rgba::Bytes(231, 196, 96), 4), "ui/panel_outline",
                        glm::vec4(24));
    });
    Assets::Register("ui/button", [] {
        // The 28-pixel margins enclose the corners of radius 24 and leave 40 by 8 pixels to
        // stretch.
        return SpriteOf(PaintButton(96, 64, 24, {1, 1, 1, 1}, {0.72f, 0.72f, 0.72f, 1}), "ui/button", glm::vec4(28));
    });
    Assets::Register("mesh/die", [] { return DieMesh(1.0f); });
    Assets::Register("mesh/chip", [] { return ChipMesh(1.0f, 0.1f); });
    if (!room) return;
    // The room's 24 m floor, its light carried by its vertices: cut every 30 cm round the
    // table where the lamps' pool fades (the light changes slowly enough for that), in a few
    // large steps beyond (the room is dark there); none of it under the table's body (1.9 by
    // 1.2 m, standing at the middle), which hides that part.
    Assets::Register("mesh/floor", [] {
        std::vector<float> metres;
        // The minus sign goes with falling distances here, so that the whole list runs upwards
        // from -12 to 12.
        for (float x : {12.0f, 8.0f, 5.5f, 4.2f}) metres.push_back(-x);
        for (int i = -11; i <= 11; ++i) metres.push_back(i * 0.3f);
        for (float x : {4.2f, 5.5f, 8.0f, 12.0f}) metres.push_back(x);
        // The half size 0.95 by 0.6 and the 0.12 match "mesh/table_body" below, and FloorColour
        // measures its light from the same rectangle. Change them together.
        auto mesh = GridPlaneMesh(metres, {{0.95f, 0.6f}, 0.12f});
        for (const glm::vec3& p : mesh->vertices) {
            const Rgba c = FloorColour({p.x, p.z});
            // One colour is added per vertex in the same order, so the two lists stay parallel.
            mesh->colors.emplace_back(c.r, c.g, c.b, 1.0f);
        }
        mesh->name = "floor";
        return mesh;
    });
    Assets::Register("room/wood", [] { return PaintWood(256, 128).ToTexture("room/wood"); });
    Assets::Register("room/leather", [] { return PaintLeather(128).ToTexture("room/leather"); });
    // The tables' padded rail (outer 1.8 by 1.1 round the 1.64 by 0.94 felt) and their body.
    Assets::Register("mesh/rail", [] { return RailMesh({1.8f, 1.1f}, 0.085f, 0.016f, 0.1f); });
    Assets::Register("mesh/table_body", [] { return RoundedSlabMesh({1.9f, 1.0f, 1.2f}, 0.12f); });
}

bool RegisterFeltAsset(const std::string& reference, const std::string& layoutPath, int pixelWidth) {
    auto layout = LoadFeltLayout(layoutPath);
    if (!layout) return false;
    // The function keeps its own copy of the layout, so later changes to the file do not reach an
    // asset already registered.
    FeltLayout l = *layout;
    engine::Assets::Register(reference,
                             [l, pixelWidth, reference] { return PaintFelt(l, pixelWidth).ToTexture(reference); });
    return true;
}

}  // namespace render

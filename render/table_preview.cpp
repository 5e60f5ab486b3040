/*
 * Builds a dice table scene once and redraws it on demand. The constructor paints the felt, chip
 * and dice textures and fills three lists of placed meshes, each with its material and transform;
 * Draw walks these lists from a fixed camera, then lays sample labels over the picture if the
 * options ask for them. Positions come from the felt layout, scaled by worldPerUnit_ and centred
 * on the origin with y up. Chips and dice follow fixed rules without random numbers, so the
 * arrangement is repeatable.
 */
#include "render/table_preview.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/graphics.h"
#include "render/meshes.h"

namespace render {

namespace {
std::shared_ptr<engine::Material> MakeMaterial(engine::Color c, std::shared_ptr<engine::Texture2D> tex = nullptr,
                                               float smoothness = 0.3f) {
    auto m = std::make_shared<engine::Material>();
    m->color = c;
    m->mainTexture = std::move(tex);
    m->smoothness = smoothness;
    return m;
}
}  // namespace

TablePreview::TablePreview(GpuCache& cache, TextRenderer& text, const FeltLayout& layout, const PreviewOptions& options)
    : cache_(cache), text_(text), layout_(layout), options_(options) {
    float w = layout_.referenceWidth * worldPerUnit_, d = layout_.referenceHeight * worldPerUnit_;
    auto feltTex = PaintFelt(layout_, options_.feltPixels).ToTexture("felt");
    scenery_.push_back({PlaneMesh(w, d), MakeMaterial(engine::Color::white(), feltTex, 0.05f), glm::mat4(1.0f)});
    // The table's body under the felt and a padded rail round it.
    auto wood = MakeMaterial(engine::Color::Bytes(92, 46, 24), nullptr, 0.6f);
    // Sinks the slab so that, if centred on its own origin and 0.06 thick, its top lies at -0.001;
    // at y 0 it would share a depth with the felt and flicker.
    glm::mat4 body = glm::translate(glm::mat4(1.0f), {0, -0.031f, 0});
    scenery_.push_back({RoundedSlabMesh({w + 0.2f, 0.06f, d + 0.2f}, 0.1f),
                        MakeMaterial(engine::Color::Bytes(40, 22, 14), nullptr, 0.2f), body});
    const float rail = 0.07f, railH = 0.03f;
    scenery_.push_back({RoundedSlabMesh({w + 2 * rail, railH, rail}, rail * 0.5f), wood,
                        glm::translate(glm::mat4(1.0f), {0, railH * 0.5f - 0.005f, -d * 0.5f - rail * 0.5f})});
    scenery_.push_back({RoundedSlabMesh({w + 2 * rail, railH, rail}, rail * 0.5f), wood,
                        glm::translate(glm::mat4(1.0f), {0, railH * 0.5f - 0.005f, d * 0.5f + rail * 0.5f})});
    scenery_.push_back({RoundedSlabMesh({rail, railH, d}, rail * 0.2f), wood,
                        glm::translate(glm::mat4(1.0f), {-w * 0.5f - rail * 0.5f, railH * 0.5f - 0.005f, 0})});
    scenery_.push_back({RoundedSlabMesh({rail, railH, d}, rail * 0.2f), wood,
                        glm::translate(glm::mat4(1.0f), {w * 0.5f + rail * 0.5f, railH * 0.5f - 0.005f, 0})});

    // Chips: stacks on the first spots that take stakes, several values each.
    auto chipMesh = ChipMesh(0.026f, 0.002f);
    const int64_t values[] = {10, 20, 50, 100, 500, 1000};
    std::vector<std::shared_ptr<engine::Material>> chipMats;
    for (int64_t v : values)
        chipMats.push_back(MakeMaterial(engine::Color::white(), PaintChip(v, 256).ToTexture(), 0.45f));
    std::vector<const FeltSpot*> spots;
    for (const FeltSpot& s : layout_.spots)
        if (DescribeSpot(s.name).payout.size()) spots.push_back(&s);
    int placed = 0;
    // The step of 7 scatters successive stacks over the table and still reaches every spot if
    // their number is no multiple of 7. The empty check protects the modulo.
    for (size_t i = 0; placed < options_.chips && !spots.empty(); ++i) {
        const FeltSpot& s = *spots[(i * 7) % spots.size()];
        // Heights run from 1 to 5 and repeat. The inner loop also checks the total, so 20 chips
        // make stacks of 1, 2, 3, 4, 5, 1, 2 and a last one cut to 2.
        int height = 1 + static_cast<int>(i % 5);
        glm::vec3 base = SpotCentre(s);
        float angle = (static_cast<float>(i % 5) - 2.0f) * 0.2f;  // values read roughly upright
        for (int k = 0; k < height && placed < options_.chips; ++k, ++placed) {
            glm::mat4 m = glm::translate(glm::mat4(1.0f), base + glm::vec3(0.0015f * (k % 2), 0.001f + k * 0.002f, 0));
            m = glm::rotate(m, angle + k * 0.3f, {0, 1, 0});
            // k / 2 gives two neighbours in a stack the same value: for i = 4 the materials are 4,
            // 4, 5, 5, 0.
            chips_.push_back({chipMesh, chipMats[(i + static_cast<size_t>(k) / 2) % chipMats.size()], m});
        }
    }
    if (options_.dice) {
        auto dieMesh = DieMesh(0.05f);
        auto dieMat = MakeMaterial(engine::Color::white(), PaintDiceAtlas(128).ToTexture("dice"), 0.7f);
        const glm::vec3 at[3] = {{-0.07f, 0.025f, -0.395f}, {0.0f, 0.025f, -0.41f}, {0.07f, 0.025f, -0.39f}};
        const float yaw[3] = {0.3f, -0.5f, 1.1f};
        const glm::vec3 tilt[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i) {
            glm::mat4 m = glm::translate(glm::mat4(1.0f), at[i]);
            m = glm::rotate(m, yaw[i], {0, 1, 0});
            // Acts on the die before the yaw and the translation, since glm multiplies on the
            // right. The first die is skipped because its tilt axis is the zero vector, which
            // cannot be normalised.
            if (i > 0) m = glm::rotate(m, glm::half_pi<float>(), tilt[i]);
            dice_.push_back({dieMesh, dieMat, m});
        }
    }
}

TablePreview::~TablePreview() = default;

glm::vec3 TablePreview::SpotCentre(const FeltSpot& s) const {
    // From a corner origin in layout units to the table's centre: in a layout 1000 wide, a spot at
    // x 400 with w 200 gives 0. Layout y becomes z, so larger values lie nearer the camera.
    float x = (s.x + s.w * 0.5f - layout_.referenceWidth * 0.5f) * worldPerUnit_;
    float z = (s.y + s.h * 0.5f - layout_.referenceHeight * 0.5f) * worldPerUnit_;
    return {x, 0.0f, z};
}

void TablePreview::Draw(Renderer3D& r3d, Batch2D& batch, int width, int height) {
    r3d.Clear({0.06f, 0.05f, 0.07f, 1.0f});
    // max keeps a window of zero height from causing a division by zero.
    float aspect = static_cast<float>(width) / std::max(1, height);
    glm::vec3 eye(0.0f, 0.95f, 0.78f);
    glm::mat4 view = glm::lookAt(eye, glm::vec3(0.0f, 0.0f, -0.02f), glm::vec3(0, 1, 0));
    glm::mat4 proj = glm::perspective(glm::radians(60.0f), aspect, 0.05f, 20.0f);
    Lighting light;
    light.points.push_back({{0.0f, 1.2f, 0.0f}, {0.35f, 0.32f, 0.26f}, 3.0f});
    r3d.Begin(view, proj, eye, light);
    for (const Placed& p : scenery_) r3d.Draw(p.mesh, p.material.get(), p.model);
    for (const Placed& p : chips_) r3d.Draw(p.mesh, p.material.get(), p.model);
    for (const Placed& p : dice_) r3d.Draw(p.mesh, p.material.get(), p.model);
    r3d.End();

    if (!options_.labels) return;
    batch.Begin(width, height);
    // Label sizes are laid out for a height of 720 and scale with it: at 1440, s is 2. y grows
    // upwards, so height - 70 * s is near the top.
    float s = height / 720.0f;
    // A player panel at the lower left and the last results at the upper left.
    batch.DrawRect(engine::Rect(16 * s, 16 * s, 330 * s, 86 * s), {0.02f, 0.03f, 0.05f, 0.72f}, 14 * s);
    TextStyle name;
    name.size = 22 * s;
    name.bold = true;
    text_.Draw(batch, "Player", {32 * s, 60 * s}, {300 * s, 34 * s}, name);
    TextStyle money = name;
    money.size = 26 * s;
    money.colour = {0.98f, 0.84f, 0.3f, 1};
    text_.Draw(batch, "$12.5K", {32 * s, 24 * s}, {300 * s, 36 * s}, money);
    TextStyle small;
    small.size = 16 * s;
    small.halign = HAlign::Right;
    text_.Draw(batch, "BET $1,250", {32 * s, 28 * s}, {300 * s, 30 * s}, small);
    batch.DrawRect(engine::Rect(16 * s, height - 70 * s, 260 * s, 54 * s), {0.02f, 0.03f, 0.05f, 0.72f}, 12 * s);
    TextStyle hist;
    hist.size = 20 * s;
    hist.valign = VAlign::Middle;
    text_.Draw(batch, "3   5   6    Total 14", {30 * s, height - 70 * s}, {240 * s, 54 * s}, hist);
    TextStyle limit;
    limit.size = 18 * s;
    limit.halign = HAlign::Right;
    limit.valign = VAlign::Middle;
    // The box ends 16 * s short of the right edge, the margin the panels keep on the left.
    text_.Draw(batch, "LIMIT : 5K", {width - 236 * s, height - 60 * s}, {220 * s, 44 * s}, limit);
    batch.End();
}

}  // namespace render

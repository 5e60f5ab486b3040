// The whole chain on a real GL context: felt, a die and a chip drawn offscreen and read back.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/graphics.h"
#include "gl_fixture.h"
#include "render/felt_layout_file.h"
#include "render/meshes.h"
#include "render/table_preview.h"

namespace render::testing {
namespace {

// Pixel counts for one frame. Green and white are judged separately, and distinct counts coarse
// colours, not exact ones.
struct Census {
    int green = 0, white = 0, total = 0, distinct = 0;
};
Census Count(const Image& img) {
    Census c;
    std::vector<bool> seen(4096);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Rgba p = img.At(x, y);
            ++c.total;
            if (p.g > p.r + 0.08f && p.g > p.b + 0.05f) ++c.green;
            if (p.r > 0.8f && p.g > 0.8f && p.b > 0.75f) ++c.white;
            // Cuts each channel to 0..15 and packs the three into one number, so white gives 15 *
            // 256 + 15 * 16 + 15 = 4095, the last entry of the 4096 in the table. Channels have to
            // stay within 0..1 or the index leaves it.
            int key = int(p.r * 15) * 256 + int(p.g * 15) * 16 + int(p.b * 15);
            if (!seen[key]) {
                seen[key] = true;
                ++c.distinct;
            }
        }
    return c;
}

// Gives these tests a suite name of their own. SetUp comes from GlTest, so they skip when there is
// no context.
class RenderSmoke : public GlTest {};

TEST_F(RenderSmoke, ContextIsARealOpenGLCoreContext) {
    EXPECT_TRUE(w().context->offscreen());
    EXPECT_EQ(w().context->width(), 320);
    EXPECT_NE(w().context->description().find("Core"), std::string::npos) << w().context->description();
}

TEST_F(RenderSmoke, FeltDieAndChipMakeAGreenTable) {
    auto layout = LoadFeltLayout(std::string(SICBO_SOURCE_DIR) + "/assets/layouts/singleplayer.json");
    ASSERT_TRUE(layout);
    PreviewOptions options;
    options.chips = 1;
    options.labels = false;
    options.feltPixels = 1024;
    TablePreview table(*w().cache, *w().text, *layout, options);
    Image frame = Frame([&] { table.Draw(*w().r3d, *w().batch, 320, 240); });
    Census c = Count(frame);
    EXPECT_GT(c.distinct, 50) << "the frame is nearly blank";
    // Multiplying before dividing keeps the whole-number arithmetic exact: 76800 * 35 / 100 =
    // 26880 pixels.
    EXPECT_GT(c.green, c.total * 35 / 100) << "green felt should fill most of the view";
    EXPECT_GT(c.white, 0) << "the white dice faces and labels are missing";
    // The picture goes to the working directory and stays there after the test, replacing that of
    // an earlier run.
    std::string path = (std::filesystem::current_path() / "render_smoke.png").string();
    ASSERT_TRUE(frame.WritePng(path));
    std::ifstream in(path, std::ios::binary);
    // The extra brackets round the first iterator are needed: without them the line could be read
    // as declaring a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image back = Image::Decode(bytes.data(), bytes.size());
    EXPECT_EQ(back.width(), 320);
    EXPECT_EQ(back.height(), 240);
}

// Draws one unlit die from straight above with shadows off, so the colours read back come from the
// atlas alone. This ties the mesh's texture coordinates to the cell order of PaintDiceAtlas.
TEST_F(RenderSmoke, ADieFacingTheCameraShowsItsFace) {
    auto die = DieMesh(1.0f);
    auto mat = std::make_shared<engine::Material>();
    mat->mainTexture = PaintDiceAtlas(64).ToTexture();
    mat->shader = "unlit";
    // The camera looks along -y, so y cannot serve as the up vector; -z becomes the top of the
    // picture.
    glm::mat4 view = glm::lookAt(glm::vec3(0, 3, 0), glm::vec3(0), glm::vec3(0, 0, -1));
    glm::mat4 proj = glm::perspective(glm::radians(40.0f), 320.0f / 240.0f, 0.1f, 10.0f);
    Lighting light;
    light.planarShadows = false;
    Image frame = Frame([&] {
        w().r3d->Begin(view, proj, {0, 3, 0}, light);
        w().r3d->Draw(die, mat.get(), glm::mat4(1.0f));
        w().r3d->End();
    });
    // Looking down on +y: face 1, one red pip in the middle on an ivory face.
    Rgba centre = AtScreen(frame, 160, 120);
    EXPECT_GT(centre.r, centre.g + 0.3f) << "the one's red pip";
    // Thirty pixels off the centre both ways is clear of the middle pip, and face 1 has no other.
    Rgba face = AtScreen(frame, 160 + 30, 120 + 30);
    EXPECT_GT(face.r + face.g + face.b, 2.4f) << "the ivory face";
    EXPECT_LT(AtScreen(frame, 5, 5).r + AtScreen(frame, 5, 5).g, 0.05f) << "background stays clear";
}

TEST_F(RenderSmoke, ChipsCastShadowsOnTheFelt) {
    auto plane = PlaneMesh(4, 4);
    auto chip = ChipMesh(0.5f, 0.3f);
    auto felt = std::make_shared<engine::Material>();
    felt->color = engine::Color(0.2f, 0.7f, 0.3f);
    auto red = std::make_shared<engine::Material>();
    red->color = engine::Color(0.9f, 0.1f, 0.1f);
    glm::mat4 view = glm::lookAt(glm::vec3(0, 4, 0.01f), glm::vec3(0), glm::vec3(0, 0, -1));
    glm::mat4 proj = glm::perspective(glm::radians(50.0f), 320.0f / 240.0f, 0.1f, 10.0f);
    Lighting light;
    // The light falls at 45 degrees, so a point 0.6 above the felt throws its shadow 0.6 towards
    // +x.
    light.direction = glm::normalize(glm::vec3(1, -1, 0));  // shadow falls to +x
    glm::mat4 lifted = glm::translate(glm::mat4(1.0f), {0, 0.6f, 0});
    // Both frames come from the same scene and differ only in the shadow flag, so a difference
    // between them is the shadow's doing. The lambda changes the shared light.
    auto draw = [&](bool shadows) {
        light.planarShadows = shadows;
        return Frame([&] {
            w().r3d->Begin(view, proj, {0, 4, 0.01f}, light);
            w().r3d->Draw(plane, felt.get(), glm::mat4(1.0f));
            w().r3d->Draw(chip, red.get(), lifted);
            w().r3d->End();
        });
    };
    Image lit = draw(false), shaded = draw(true);
    // The chip hovers 0.6 up: its shadow lies beside it on the +x side, not under it.
    auto brightness = [](Rgba c) { return c.r + c.g + c.b; };
    // Takes a point on the felt through the camera to a pixel: dividing by w gives -1..1, which is
    // moved to 0..1 and scaled to the frame. A result of 0 lands on column 160. The origin is the
    // lower left, as AtScreen expects.
    glm::vec4 p = proj * view * glm::vec4(0.75f, 0, 0, 1);
    int sx = static_cast<int>((p.x / p.w * 0.5f + 0.5f) * 320), sy = static_cast<int>((p.y / p.w * 0.5f + 0.5f) * 240);
    EXPECT_LT(brightness(AtScreen(shaded, sx, sy)), brightness(AtScreen(lit, sx, sy)) - 0.1f);
    // A corner away from the shadow must stay as bright as before, so darkening the whole frame
    // would not pass.
    EXPECT_NEAR(brightness(AtScreen(shaded, 20, 20)), brightness(AtScreen(lit, 20, 20)), 0.02f);
}

TEST_F(RenderSmoke, ClosedMeshesCastTheSameShadowFromTheirLitFacesAlone) {
    // Solids are known as closed; a plane or a box with a face missing is not.
    auto openBox = BoxMesh({1, 1, 1});
    // Six indices are two triangles, one side of the box.
    openBox->indices.resize(openBox->indices.size() - 6);
    const std::pair<std::shared_ptr<engine::Mesh>, bool> cases[] = {
        {ChipMesh(0.5f, 0.3f), true}, {DieMesh(0.5f), true},
        {BoxMesh({1, 2, 3}), true},   {RoundedSlabMesh({2, 0.2f, 1}, 0.2f), true},
        {PlaneMesh(2, 2), false},     {openBox, false}};
    for (const auto& [mesh, closed] : cases) {
        const GpuMesh* gpu = w().cache->Mesh(mesh);
        ASSERT_NE(gpu, nullptr);
        EXPECT_EQ(gpu->closed, closed) << mesh->name;
    }
    // The same chip made open by a stray triangle far outside the view draws both sides of
    // itself flat: the shadow must come out the same, pixel for pixel.
    auto chip = ChipMesh(0.5f, 0.3f, 20);
    // A real copy, so the stray triangle added below leaves the chip itself closed.
    auto open = std::make_shared<engine::Mesh>(*chip);
    // Taken before the new vertices go in, so it is the index of the first of them.
    auto first = static_cast<uint32_t>(open->vertices.size());
    for (glm::vec3 v : {glm::vec3(50, 0, 50), glm::vec3(51, 0, 50), glm::vec3(50, 0, 51)}) {
        open->vertices.push_back(v);
        open->normals.push_back({0, 1, 0});
        open->uv.push_back({0, 0});
    }
    // This order makes the triangle face +y, in line with the normals given above. It shares no
    // edge with the chip, which is what leaves the mesh open.
    open->indices.insert(open->indices.end(), {first, first + 2, first + 1});
    // The comparison means something only if the two meshes are classed differently; otherwise
    // both frames would be drawn the same way.
    ASSERT_TRUE(w().cache->Mesh(chip)->closed);
    ASSERT_FALSE(w().cache->Mesh(open)->closed);
    auto plane = PlaneMesh(4, 4);
    auto felt = std::make_shared<engine::Material>();
    felt->color = engine::Color(0.2f, 0.7f, 0.3f);
    glm::mat4 view = glm::lookAt(glm::vec3(0.5f, 3, 2), glm::vec3(0), glm::vec3(0, 1, 0));
    glm::mat4 proj = glm::perspective(glm::radians(50.0f), 320.0f / 240.0f, 0.1f, 10.0f);
    Lighting light;
    light.direction = glm::normalize(glm::vec3(0.6f, -1, 0.3f));
    // Tilted and lifted, a second one resting on the plane through it.
    glm::mat4 tilted = glm::rotate(glm::translate(glm::mat4(1.0f), {-0.3f, 0.7f, 0}), 0.7f, glm::vec3(1, 0, 0.4f));
    glm::mat4 resting = glm::translate(glm::mat4(1.0f), {0.6f, 0.1f, 0.4f});
    auto draw = [&](const std::shared_ptr<engine::Mesh>& caster) {
        return Frame([&] {
            w().r3d->Begin(view, proj, {0.5f, 3, 2}, light);
            w().r3d->Draw(plane, felt.get(), glm::mat4(1.0f));
            w().r3d->Draw(caster, nullptr, tilted);
            w().r3d->Draw(caster, nullptr, resting);
            w().r3d->End();
        });
    };
    Image culled = draw(chip), both = draw(open);
    // The draw lambda holds the light by reference, so this changes the next call. The frame
    // without shadows is the baseline for counting shaded pixels.
    light.planarShadows = false;
    Image none = draw(chip);
    int differ = 0, shaded = 0;
    for (int y = 0; y < culled.height(); ++y)
        for (int x = 0; x < culled.width(); ++x) {
            Rgba a = AtScreen(culled, x, y), b = AtScreen(both, x, y), c = AtScreen(none, x, y);
            // Exact comparison of floats is intended: a single pixel differing in any colour
            // channel fails the test.
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
            shaded += a.g < c.g - 0.05f;
        }
    EXPECT_EQ(differ, 0);
    // Two frames with no shadow at all would also match, so this makes sure there was something to
    // compare.
    EXPECT_GT(shaded, 500) << "the shadows are there at all";
}

// Feeds the renderer an index outside the vertex list, arrays of unequal length, an empty mesh and
// a null one in a single frame. Reaching the end without a crash is half of the test.
TEST_F(RenderSmoke, MeshesWithBrokenIndicesAreNotDrawnPastTheirEnd) {
    auto broken = std::make_shared<engine::Mesh>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Only indices 0 to 2 exist, so following 99 would read far beyond the three vertices.
    broken->indices = {0, 1, 2, 0, 1, 99};  // the second triangle points outside
    broken->normals = {{0, 0, 1}};          // too few normals, colours and uvs
    glm::mat4 view = glm::lookAt(glm::vec3(0.3f, 0.3f, 2), glm::vec3(0.3f, 0.3f, 0), glm::vec3(0, 1, 0));
    glm::mat4 proj = glm::perspective(glm::radians(60.0f), 320.0f / 240.0f, 0.1f, 10.0f);
    Image frame = Frame([&] {
        w().r3d->Begin(view, proj, {0.3f, 0.3f, 2}, Lighting{});
        w().r3d->Draw(broken, nullptr, glm::mat4(1.0f));
        w().r3d->Draw(std::make_shared<engine::Mesh>(), nullptr, glm::mat4(1.0f));  // empty
        w().r3d->Draw(nullptr, nullptr, glm::mat4(1.0f));
        w().r3d->End();
    });
    // A blank frame scores 1, for its single background colour, so a sum above 2 means that
    // something was drawn.
    EXPECT_GT(Count(frame).white + Count(frame).distinct, 2);
}

}  // namespace
}  // namespace render::testing

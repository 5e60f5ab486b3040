// The meshes built by code: closed, outward facing, and the die's faces where they belong.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics.h"
#include "render/meshes.h"

namespace render {
namespace {

// Every triangle faces the way its vertex normals point (back faces are culled when drawn).
void ExpectOutward(const engine::Mesh& m, const char* what) {
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    ASSERT_EQ(m.normals.size(), m.vertices.size()) << what;
    ASSERT_EQ(m.uv.size(), m.vertices.size()) << what;
    int wrong = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        ASSERT_LT(std::max({a, b, c}), m.vertices.size()) << what;
        glm::vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        if (glm::length(n) < 1e-12f) continue;  // degenerate slivers at poles are harmless
        if (glm::dot(n, m.normals[a] + m.normals[b] + m.normals[c]) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(Meshes, AllFaceOutwards) {
    ExpectOutward(*DieMesh(1.0f), "die");
    ExpectOutward(*ChipMesh(0.02f, 0.003f), "chip");
    ExpectOutward(*BoxMesh({2, 1, 3}), "box");
    ExpectOutward(*RoundedSlabMesh({1.6f, 0.05f, 0.9f}, 0.1f), "slab");
    ExpectOutward(*RailMesh({1.8f, 1.1f}, 0.085f, 0.016f, 0.1f), "rail");
    ExpectOutward(*PlaneMesh(1, 1), "plane");
}

// The padded rail runs round the felt and never over its spots (the layout's 1.6 by 0.9
// rectangle): every point lies outside that and inside the rail's outer size, from the felt up
// to its height.
TEST(Meshes, TheRailIsACushionRoundTheFelt) {
    const glm::vec2 outer(1.8f, 1.1f);
    const float width = 0.085f, height = 0.016f;
    auto rail = RailMesh(outer, width, height, 0.1f);
    ASSERT_FALSE(rail->vertices.empty());
    float top = 0.0f;
    for (const glm::vec3& v : rail->vertices) {
        EXPECT_LE(std::fabs(v.x), outer.x * 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(v.z), outer.y * 0.5f + 1e-4f);
        const bool outside = std::fabs(v.x) >= 0.8f || std::fabs(v.z) >= 0.45f;
        EXPECT_TRUE(outside) << v.x << "," << v.z;
        EXPECT_GE(v.y, -1e-5f);
        EXPECT_LE(v.y, height + 1e-5f);
        top = std::max(top, v.y);
    }
    EXPECT_NEAR(top, height, 1e-4f);
    for (const glm::vec2& uv : rail->uv) {
        EXPECT_GE(uv.x, 0.0f);
        EXPECT_LE(uv.x, 1.0f + 1e-5f);  // once round: pictures clamp at their edges
    }
}

// The floor's grid leaves out the cells the table's body stands on (all four corners inside
// its rounded outline) and keeps every other cell: a corner cell the rounding cuts stays.
TEST(Meshes, AGridPlaneLeavesOutOnlyTheCellsInItsHole) {
    const std::vector<float> lines = {-1.5f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f};
    EXPECT_EQ(GridPlaneMesh(lines)->indices.size(), 36u * 2 * 3);
    // Square hole: the middle 2 by 2 cells go.
    auto square = GridPlaneMesh(lines, {{0.5f, 0.5f}, 0.0f});
    EXPECT_EQ(square->indices.size(), (36u - 4) * 2 * 3);
    // Rounded 1 by 1 (half) hole: of its 4 by 4 cells, the 4 corner ones reach past the rounding.
    auto rounded = GridPlaneMesh(lines, {{1.0f, 1.0f}, 0.3f});
    EXPECT_EQ(rounded->indices.size(), (36u - 12) * 2 * 3);
    for (size_t t = 0; t < rounded->indices.size(); t += 3) {
        glm::vec3 c(0.0f);
        for (int k = 0; k < 3; ++k) c += rounded->vertices[rounded->indices[t + k]];
        c /= 3.0f;
        EXPECT_FALSE(std::fabs(c.x) < 0.5f && std::fabs(c.z) < 0.5f) << c.x << "," << c.z;
    }
}

TEST(Meshes, DieIsACubeOfItsSizeWithRoundedCorners) {
    auto die = DieMesh(2.0f, 0.2f);
    glm::vec3 lo(1e9f), hi(-1e9f);
    float farthest = 0;
    for (glm::vec3 v : die->vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
        farthest = std::max(farthest, glm::length(v));
    }
    EXPECT_NEAR(lo.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hi.y, 1.0f, 1e-4f);
    // A sharp corner would lie at sqrt(3); the rounded one is nearer.
    EXPECT_LT(farthest, std::sqrt(3.0f) - 0.1f);
}

TEST(Meshes, OppositeDieFacesAddUpToSeven) {
    for (int face = 1; face <= 6; ++face) {
        glm::vec3 n = DieFaceNormal(face);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
        EXPECT_EQ(DieFaceNormal(7 - face), -n) << face;
    }
    EXPECT_EQ(DieFaceNormal(0), glm::vec3(0));
}

TEST(Meshes, DieFaceCentreReadsItsAtlasCell) {
    auto die = DieMesh(1.0f);
    for (int face = 1; face <= 6; ++face) {
        glm::vec3 n = DieFaceNormal(face);
        // The vertex nearest the face centre.
        size_t best = 0;
        for (size_t i = 0; i < die->vertices.size(); ++i)
            if (glm::length(die->vertices[i] - n * 0.5f) < glm::length(die->vertices[best] - n * 0.5f)) best = i;
        glm::vec2 uv = die->uv[best];
        int col = (face - 1) % 3, row = (face - 1) / 3;
        EXPECT_NEAR(uv.x, (col + 0.5f) / 3.0f, 0.05f) << face;
        EXPECT_NEAR(uv.y, 1.0f - (row + 0.5f) / 2.0f, 0.05f) << face;  // v runs up from the bottom row
    }
}

TEST(Meshes, ChipTopShowsThePictureUpright) {
    auto chip = ChipMesh(1.0f, 0.1f, 16);
    // On the top face, the far side (-z) reads the top of the picture (v = 1).
    for (size_t i = 0; i < chip->vertices.size(); ++i) {
        glm::vec3 v = chip->vertices[i];
        if (chip->normals[i].y > 0.99f && v.z < -0.9f) {
            EXPECT_GT(chip->uv[i].y, 0.9f);
        }
        if (chip->normals[i].y > 0.99f && v.x > 0.9f) {
            EXPECT_GT(chip->uv[i].x, 0.9f);
        }
    }
}

}  // namespace
}  // namespace render

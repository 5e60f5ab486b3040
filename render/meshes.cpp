/*
 * Builds the game's shapes as triangle meshes: die, chip, box, rail, slab and flat planes. Most
 * builders lay out points with a normal and a texture coordinate through Vert, then join them by
 * index, with y up and the flat shapes lying in x and z. Front faces wind counter-clockwise. Tri
 * trusts the order it is given, while TriFacing works the order out from a direction. Points are
 * repeated wherever two surfaces need different normals or texture coordinates at the same place.
 */
#include "render/meshes.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics.h"

namespace render {

namespace {
constexpr float kTau = 6.28318530718f;

void Tri(engine::Mesh& m, uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

// A triangle wound so that it faces along `facing`.
void TriFacing(engine::Mesh& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 facing) {
    // The cross product points to the side from which a, b, c run counter-clockwise. If that is
    // away from facing, swapping two corners turns the triangle over. A triangle without area
    // gives 0 and keeps its order.
    glm::vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (glm::dot(n, facing) >= 0)
        Tri(m, a, b, c);
    else
        Tri(m, a, c, b);
}

// The three arrays must grow together, since one index reads all of them. The index returned is
// what Tri expects.
uint32_t Vert(engine::Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(uv);
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Where each face's cell sits in the 3 × 2 atlas (faces 1 2 3 on the top row of the picture).
glm::vec4 AtlasCell(int face) {
    int col = (face - 1) % 3, row = (face - 1) / 3;
    float u0 = col / 3.0f, u1 = (col + 1) / 3.0f;
    // Texture v runs up from the picture's bottom row.
    float v1 = 1.0f - row / 2.0f, v0 = 1.0f - (row + 1) / 2.0f;
    return {u0, v0, u1, v1};
}
}  // namespace

// Opposite faces add up to 7, as on a real die: 1 and 6 on y, 2 and 5 on z, 3 and 4 on x. A number
// outside 1 to 6 gives the zero vector.
glm::vec3 DieFaceNormal(int face) {
    switch (face) {
        case 1: return {0, 1, 0};
        case 6: return {0, -1, 0};
        case 2: return {0, 0, 1};
        case 5: return {0, 0, -1};
        case 3: return {1, 0, 0};
        case 4: return {-1, 0, 0};
        default: return {0, 0, 0};
    }
}

std::shared_ptr<engine::Mesh> DieMesh(float size, float roundness, int segments) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "die";
    segments = std::clamp(segments, 1, 32);
    float half = size * 0.5f;
    // Below half the size, so inner stays above zero for a positive size and a little of each face
    // stays flat.
    float r = std::clamp(roundness, 0.0f, 0.49f) * size;
    float inner = half - r;
    // Each face is a grid; every grid point is pushed onto the rounded cube (a box of the
    // inner half size grown by r), which rounds the edges and corners where faces meet.
    int n = segments * 2 + 2;  // grid cells across a face: rounded border plus flat middle
    for (int face = 1; face <= 6; ++face) {
        glm::vec3 normal = DieFaceNormal(face);
        // Axes across the face with u × v = normal; v points "up" in the face's picture.
        glm::vec3 v = std::fabs(normal.y) > 0.5f ? glm::vec3(0, 0, -normal.y) : glm::vec3(0, 1, 0);
        glm::vec3 u = glm::cross(v, normal);
        glm::vec4 cell = AtlasCell(face);
        auto base = static_cast<uint32_t>(m->vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                // Grid coordinates -1..1, denser near the border where the curve is.
                auto place = [&](int k) {
                    // With size 1, roundness 0.1 and 4 segments, n is 10, r is 0.1 and half is
                    // 0.5. Points 0 to 4 run from -1 to -0.8, point 5 sits at 0, and points 6 to
                    // 10 run from 0.8 to 1.
                    float t = static_cast<float>(k) / n;
                    int border = segments;
                    if (k <= border) return -1.0f + (r / half) * (static_cast<float>(k) / border);
                    if (k >= n - border) return 1.0f - (r / half) * (static_cast<float>(n - k) / border);
                    return -1.0f + 2.0f * t;
                };
                float a = place(i), b = place(j);
                glm::vec3 p = normal * half + u * (a * half) + v * (b * half);
                // The nearest point of the inner box. On the flat middle it lies straight below p,
                // so p stays put; near an edge or corner it lies diagonally below, and the step of
                // length r along dir draws the curve. Neighbouring faces compute the same
                // positions and normals along their common edge, so no seam shows.
                glm::vec3 core = glm::clamp(p, glm::vec3(-inner), glm::vec3(inner));
                glm::vec3 d = p - core;
                // With no roundness p lies on the inner box itself and d has no direction to
                // normalize, so the face's normal is used.
                glm::vec3 dir = glm::length(d) > 1e-6f ? glm::normalize(d) : normal;
                glm::vec3 pos = core + dir * r;
                glm::vec2 uv(cell.x + (a * 0.5f + 0.5f) * (cell.z - cell.x),
                             cell.y + (b * 0.5f + 0.5f) * (cell.w - cell.y));
                Vert(*m, pos, dir, uv);
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                uint32_t k = base + static_cast<uint32_t>(j * (n + 1) + i);
                uint32_t right = k + 1, up = k + static_cast<uint32_t>(n + 1), diag = up + 1;
                // u × v = normal makes k, right, diag run counter-clockwise from outside on all
                // six faces.
                Tri(*m, k, right, diag);
                Tri(*m, k, diag, up);
            }
    }
    return m;
}

std::shared_ptr<engine::Mesh> ChipMesh(float radius, float height, int segments) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "chip";
    segments = std::clamp(segments, 8, 256);
    float h = height * 0.5f;
    // The smaller limit wins: radius 1 and height 0.2 give min(0.05, 0.04) = 0.04.
    float bevel = std::min(height * 0.25f, radius * 0.04f);
    // The side reads a ring of the chip picture just inside its painted edge.
    const float ringRadius = 0.47f;
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? h : -h;
        glm::vec3 normal(0, cap ? 1.0f : -1.0f, 0);
        uint32_t centre = Vert(*m, {0, y, 0}, normal, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(m->vertices.size());
        // The last point repeats the first, so the triangles below can use i + 1 without wrapping
        // round.
        for (int i = 0; i <= segments; ++i) {
            float a = kTau * i / segments;
            glm::vec2 c(std::cos(a), std::sin(a));
            // Bottom is the top seen from below: mirrored so its value reads the right way.
            glm::vec2 uv(0.5f + c.x * 0.5f * (radius - bevel) / radius,
                         0.5f + (cap ? -c.y : c.y) * 0.5f * (radius - bevel) / radius);
            Vert(*m, {c.x * (radius - bevel), y, c.y * (radius - bevel)}, normal, uv);
        }
        for (int i = 0; i < segments; ++i) {
            uint32_t a = first + i, b = first + i + 1;
            // Angle grows from +x towards +z: seen from above (+y) that runs clockwise.
            if (cap)
                Tri(*m, centre, b, a);
            else
                Tri(*m, centre, a, b);
        }
    }
    // Side with bevelled edges: rings at -h, -h+bevel, h-bevel, h.
    const float ys[4] = {-h, -h + bevel, h - bevel, h};
    const float rs[4] = {radius - bevel, radius, radius, radius - bevel};
    // Tilts the outermost rings' normals about 35 degrees down or up, so light rolls over the
    // bevel instead of breaking at it.
    const float ny[4] = {-0.7f, 0.0f, 0.0f, 0.7f};
    uint32_t firstRing = static_cast<uint32_t>(m->vertices.size());
    for (int ring = 0; ring < 4; ++ring)
        for (int i = 0; i <= segments; ++i) {
            float a = kTau * i / segments;
            glm::vec2 c(std::cos(a), std::sin(a));
            glm::vec3 n = glm::normalize(glm::vec3(c.x, ny[ring], c.y));
            glm::vec2 uv(0.5f + c.x * ringRadius, 0.5f + c.y * ringRadius);
            Vert(*m, {c.x * rs[ring], ys[ring], c.y * rs[ring]}, n, uv);
        }
    auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t ring = 0; ring < 3; ++ring)
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            // a and b are neighbours on one ring, c and d the points above them. Going up before
            // going round makes the front face outwards.
            uint32_t a = firstRing + ring * stride + i, b = a + 1, c = a + stride, d = c + 1;
            Tri(*m, a, c, d);
            Tri(*m, a, d, b);
        }
    return m;
}

std::shared_ptr<engine::Mesh> BoxMesh(glm::vec3 size) {
    auto m = engine::Mesh::Cube(1.0f);
    // Only positions are scaled. The normals may stay as they are because a box's faces remain
    // parallel to the axes.
    for (glm::vec3& v : m->vertices) v *= size;
    m->name = "box";
    return m;
}

std::shared_ptr<engine::Mesh> RailMesh(glm::vec2 outer, float width, float height, float cornerRadius,
                                       int cornerSegments, int sectionSegments) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "rail";
    cornerSegments = std::clamp(cornerSegments, 1, 64);
    // Two steps at least: with one, the section would have only its two feet, both at height 0,
    // and the rail would be flat.
    sectionSegments = std::clamp(sectionSegments, 2, 64);
    // The cushion's middle line: a rounded rectangle half a width in from the outer edge.
    const glm::vec2 half = outer * 0.5f - glm::vec2(width * 0.5f);
    // The middle line's radius is half a width smaller, so that the outer edge gets cornerRadius.
    // Outer 2 × 1, width 0.2 and cornerRadius 0.3 give half = (0.9, 0.4) and r = 0.2.
    const float r = std::clamp(cornerRadius - width * 0.5f, 0.0f, std::min(half.x, half.y));
    const glm::vec2 centres[4] = {
        {half.x - r, half.y - r}, {half.x - r, -half.y + r}, {-half.x + r, -half.y + r}, {-half.x + r, half.y - r}};
    struct Step {
        glm::vec2 at, out;  // on the middle line, and the outward direction there
    };
    std::vector<Step> path;
    // Only the corners add points. A straight side is the gap between one corner's last point and
    // the next corner's first, which share the same outward direction.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= cornerSegments; ++i) {
            const float a = kTau * 0.25f * (static_cast<float>(i) / cornerSegments + static_cast<float>(c));
            const glm::vec2 out(std::sin(a), std::cos(a));
            path.push_back({centres[c] + r * out, out});
        }
    const auto count = static_cast<uint32_t>(path.size());
    const auto ring = static_cast<uint32_t>(sectionSegments + 1);
    float along = 0.0f;
    // Runs one step past the end to repeat the first section. The repeat carries the full length
    // as its u, where the first has 0, so the picture closes without running backwards across the
    // last stretch.
    for (uint32_t i = 0; i <= count; ++i) {
        const Step& s = path[i % count];
        if (i > 0) along += glm::distance(path[i - 1].at, s.at);
        for (int k = 0; k <= sectionSegments; ++k) {
            // From the inner foot over the top to the outer foot.
            const float t = kTau * 0.5f * static_cast<float>(k) / sectionSegments;
            // The section is half an ellipse: t = 0 is the inner foot at -width / 2, a quarter
            // turn is the top at full height, and half a turn is the outer foot.
            const float across = -std::cos(t) * width * 0.5f, up = std::sin(t) * height;
            const glm::vec3 p(s.at.x + s.out.x * across, up, s.at.y + s.out.y * across);
            // An ellipse's normal divides each part by its own half axis; using the direction from
            // the centre would light a low, wide rail wrongly.
            const glm::vec3 n = glm::normalize(glm::vec3(s.out.x, 0.0f, s.out.y) * (-std::cos(t) / (width * 0.5f)) +
                                               glm::vec3(0.0f, std::sin(t) / height, 0.0f));
            Vert(*m, p, n, {along, static_cast<float>(k) / sectionSegments});
        }
    }
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t k = 0; k + 1 < ring; ++k) {
            const uint32_t a = i * ring + k, b = (i + 1) * ring + k;
            const glm::vec3 facing = m->normals[a] + m->normals[b + 1];
            TriFacing(*m, a, b, b + 1, facing);
            TriFacing(*m, a, b + 1, a + 1, facing);
        }
    // Pictures clamp at their edges: u runs 0..1 once round the rail.
    if (along > 0.0f)
        for (glm::vec2& uv : m->uv) uv.x /= along;
    return m;
}

std::shared_ptr<engine::Mesh> RoundedSlabMesh(glm::vec3 size, float cornerRadius, int cornerSegments) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "slab";
    glm::vec2 half(size.x * 0.5f, size.z * 0.5f);
    float r = std::clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
    cornerSegments = std::clamp(cornerSegments, 1, 64);
    // The outline, counter-clockwise seen from above.
    std::vector<glm::vec2> outline;
    const glm::vec2 centres[4] = {
        {half.x - r, half.y - r}, {half.x - r, -half.y + r}, {-half.x + r, -half.y + r}, {-half.x + r, half.y - r}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= cornerSegments; ++i) {
            // Corner c sweeps a quarter turn; together the corners run round the outline.
            float a = kTau * 0.25f * (static_cast<float>(i) / cornerSegments + static_cast<float>(c));
            outline.push_back(centres[c] + r * glm::vec2(std::sin(a), std::cos(a)));
        }
    float top = size.y * 0.5f, bottom = -size.y * 0.5f;
    // Maps the slab's top to the whole picture: the corner at +x, -z gets (1, 1) and the one at
    // -x, +z gets (0, 0).
    auto uvOf = [&](glm::vec2 p) { return glm::vec2(p.x / size.x + 0.5f, -p.y / size.z + 0.5f); };
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? top : bottom;
        glm::vec3 normal(0, cap ? 1.0f : -1.0f, 0);
        uint32_t centre = Vert(*m, {0, y, 0}, normal, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(m->vertices.size());
        for (glm::vec2 p : outline) Vert(*m, {p.x, y, p.y}, normal, uvOf(p));
        auto count = static_cast<uint32_t>(outline.size());
        // The outline doesn't repeat its first point, so the modulo closes the fan.
        for (uint32_t i = 0; i < count; ++i) TriFacing(*m, centre, first + i, first + (i + 1) % count, normal);
    }
    auto count = static_cast<uint32_t>(outline.size());
    uint32_t first = static_cast<uint32_t>(m->vertices.size());
    for (uint32_t i = 0; i < count; ++i) {
        glm::vec2 p = outline[i];
        glm::vec2 prev = outline[(i + count - 1) % count], next = outline[(i + 1) % count];
        // The direction between both neighbours is the tangent here, and a perpendicular to it the
        // normal. That leaves two choices; the outline is convex round the origin, so the one that
        // agrees with p points outwards.
        glm::vec2 t = glm::normalize(next - prev);
        glm::vec3 n = glm::normalize(glm::vec3(t.y, 0, -t.x));
        if (glm::dot(glm::vec2(n.x, n.z), p) < 0) n = -n;
        // The sides get points of their own, so the rim stays a sharp edge. Bottom and top share a
        // texture coordinate, which draws the picture's border colour straight down the side.
        Vert(*m, {p.x, bottom, p.y}, n, uvOf(p));
        Vert(*m, {p.x, top, p.y}, n, uvOf(p));
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t a = first + i * 2, b = first + ((i + 1) % count) * 2;
        glm::vec3 out = m->normals[a] + m->normals[b];
        TriFacing(*m, a, b, b + 1, out);
        TriFacing(*m, a, b + 1, a + 1, out);
    }
    return m;
}

std::shared_ptr<engine::Mesh> PlaneMesh(float width, float depth) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "plane";
    float w = width * 0.5f, d = depth * 0.5f;
    glm::vec3 up(0, 1, 0);
    // Counter-clockwise from above, starting at -x, +z, with the picture's upper edge towards -z.
    Vert(*m, {-w, 0, d}, up, {0, 0});
    Vert(*m, {w, 0, d}, up, {1, 0});
    Vert(*m, {w, 0, -d}, up, {1, 1});
    Vert(*m, {-w, 0, -d}, up, {0, 1});
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// The same lines serve x and z, so the plane is square; they must be in ascending order. Closer
// lines give finer cells there. Fewer than two lines give an empty mesh.
std::shared_ptr<engine::Mesh> GridPlaneMesh(const std::vector<float>& lines, const PlaneHole& hole) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "grid plane";
    if (lines.size() < 2) return m;
    const auto n = static_cast<uint32_t>(lines.size());
    // The lower limit on span avoids a division by zero when all lines coincide.
    const float lo = lines.front(), span = std::max(lines.back() - lines.front(), 1e-6f);
    for (float z : lines)
        for (float x : lines) Vert(*m, {x, 0.0f, z}, {0, 1, 0}, {(x - lo) / span, 1.0f - (z - lo) / span});
    // A cell whose four corners lie in the hole's rounded rectangle lies wholly in it (both
    // are convex).
    const float r = std::clamp(hole.cornerRadius, 0.0f, std::min(hole.half.x, hole.half.y));
    auto inHole = [&](uint32_t v) {
        const glm::vec2 p(m->vertices[v].x, m->vertices[v].z);
        // q measures how far p reaches into the corner's square. With half = (1, 1) and r = 0.5,
        // (1, 1) gives q = (0.5, 0.5) of length 0.71 and is outside, while (1, 0.5) gives (0.5, 0)
        // and is just inside.
        const glm::vec2 q = glm::max(glm::abs(p) - hole.half + glm::vec2(r), glm::vec2(0.0f));
        return glm::length(q) <= r && std::fabs(p.x) <= hole.half.x && std::fabs(p.y) <= hole.half.y;
    };
    for (uint32_t j = 0; j + 1 < n; ++j)
        for (uint32_t i = 0; i + 1 < n; ++i) {
            const uint32_t a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            // A cell only partly in the hole is kept whole, so the opening follows the grid lines
            // and never exceeds the hole. Points inside it stay in the mesh unused, which keeps
            // the index formula simple.
            if (inHole(a) && inHole(b) && inHole(c) && inHole(d)) continue;
            TriFacing(*m, a, b, d, {0, 1, 0});
            TriFacing(*m, a, d, c, {0, 1, 0});
        }
    return m;
}

}  // namespace render

/*
 * Keeps OpenGL copies of the engine's textures and meshes for as long as the assets live. A lookup
 * finds its entry by the asset's address, uploads again when the asset or its version differs from
 * what the entry recorded, and hands back the GL names. Collect later frees entries whose asset
 * has expired, so a lookup's result should not be held across it. Construction, lookups, Collect
 * and destruction issue GL calls and need a current context.
 */
#include "render/gpu_cache.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/graphics.h"
#include "render/internal/gl_api.h"

namespace render {

using namespace gl;

namespace {
// Reuses the GL name if the entry already has one, so a new version of the asset replaces the
// pixels and the id stays the same.
void UploadTexture(GpuTexture& t, const engine::Texture2D& src) {
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    size_t need = static_cast<size_t>(src.width) * src.height * 4;
    const uint8_t* data = src.pixels.size() >= need ? src.pixels.data() : nullptr;
    // Premultiplied alpha: filtering and mipmaps then never bleed the colour of transparent
    // pixels into an edge. A texture whose pixels do not match its size draws transparent.
    std::vector<uint8_t> premultiplied(need, 0);
    if (data) {
        for (size_t i = 0; i < need; i += 4) {
            // Adding 127 before the division rounds to nearest: 200 at alpha 128 gives 25727 / 255
            // = 100, and at alpha 255 a channel comes out unchanged.
            unsigned a = data[i + 3];
            premultiplied[i] = static_cast<uint8_t>((data[i] * a + 127) / 255);
            premultiplied[i + 1] = static_cast<uint8_t>((data[i + 1] * a + 127) / 255);
            premultiplied[i + 2] = static_cast<uint8_t>((data[i + 2] * a + 127) / 255);
            premultiplied[i + 3] = static_cast<uint8_t>(a);
        }
    }
    data = premultiplied.data();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, src.width, src.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    // The mip chain is built from level 0, so this has to follow glTexImage2D; the minifying
    // filter below reads it.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.width = src.width;
    t.height = src.height;
}

// Closed: with vertices welded by position, every directed edge a->b has its b->a. Positions
// weld on a grid far finer than any pixel, so the seam of a ring (the last vertex at an angle
// of 2 pi, a rounding away from the first) still meets. A pair split by the grid only makes
// the mesh count as open, which draws its shadow from both sides, the same shadow.
bool IsClosed(const engine::Mesh& src, const std::vector<uint32_t>& indices, glm::vec3 lo, glm::vec3 hi) {
    if (indices.empty()) return false;
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-6f});
    const float cell = extent * 1e-5f;
    auto key = [&](uint32_t i) {
        glm::vec3 q = glm::round((src.vertices[i] - lo) / cell);
        return std::array<int64_t, 3>{static_cast<int64_t>(q.x), static_cast<int64_t>(q.y), static_cast<int64_t>(q.z)};
    };
    // Sorting by grid cell puts equal positions side by side; each run then takes the index of its
    // first vertex.
    std::vector<uint32_t> weld(src.vertices.size());
    {
        std::vector<uint32_t> order(src.vertices.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
        for (size_t i = 0; i < order.size(); ++i)
            weld[order[i]] = i > 0 && key(order[i]) == key(order[i - 1]) ? weld[order[i - 1]] : order[i];
    }
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    edges.reserve(indices.size());
    for (size_t i = 0; i < indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            uint32_t a = weld[indices[i + k]], b = weld[indices[i + (k + 1) % 3]];
            if (a == b) continue;  // a collapsed edge has no neighbour to find
            edges.emplace_back(a, b);
        }
    std::vector<std::pair<uint32_t, uint32_t>> reversed;
    reversed.reserve(edges.size());
    for (const auto& [a, b] : edges) reversed.emplace_back(b, a);
    std::sort(edges.begin(), edges.end());
    std::sort(reversed.begin(), reversed.end());
    // Equal sorted lists mean each edge occurs as often in one direction as in the other. A lone
    // triangle 0, 1, 2 has 0-1, 1-2, 2-0 against 0-2, 1-0, 2-1 and counts as open.
    return edges == reversed;
}

void UploadMesh(GpuMesh& m, const engine::Mesh& src) {
    size_t n = src.vertices.size();
    std::vector<float> data;
    data.reserve(n * 12);
    // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh
    // that lies away from it.
    m.boundsMin = n ? src.vertices[0] : glm::vec3(0);
    m.boundsMax = m.boundsMin;
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 p = src.vertices[i];
        // Attribute arrays may be shorter than the vertices: the rest get an upward normal, uv 0
        // and white.
        glm::vec3 nrm = i < src.normals.size() ? src.normals[i] : glm::vec3(0, 1, 0);
        glm::vec2 uv = i < src.uv.size() ? src.uv[i] : glm::vec2(0);
        engine::Color c = i < src.colors.size() ? src.colors[i] : engine::Color::white();
        data.insert(data.end(), {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        m.boundsMin = glm::min(m.boundsMin, p);
        m.boundsMax = glm::max(m.boundsMax, p);
    }
    // Indices that point past the vertices would read garbage on the GPU: drop them.
    std::vector<uint32_t> indices;
    indices.reserve(src.indices.size());
    // The i + 2 test leaves out one or two trailing indices, so IsClosed can rely on whole
    // triangles.
    for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
        if (src.indices[i] < n && src.indices[i + 1] < n && src.indices[i + 2] < n)
            indices.insert(indices.end(), {src.indices[i], src.indices[i + 1], src.indices[i + 2]});
    }
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
    }
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must already be bound here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    // These follow the insertion order above: 12 floats a vertex, with attributes 0 to 3 starting
    // at bytes 0, 12, 24 and 32 of a 48-byte stride.
    const GLint sizes[] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        offset += sizes[a];
    }
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(indices.size());
    m.closed = IsClosed(src, indices, m.boundsMin, m.boundsMax);
}

void Free(GpuTexture& t) {
    if (t.id) glDeleteTextures(1, &t.id);
    t = {};
}
void Free(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    m = {};
}
}  // namespace

// The white texture lives outside the map, so Collect leaves it alone and uploads_ does not count
// it.
GpuCache::GpuCache() {
    engine::Texture2D white(1, 1);
    white.Fill(engine::Color::white());
    UploadTexture(white_, white);
}

GpuCache::~GpuCache() {
    for (auto& [k, e] : textures_) Free(e.gpu);
    for (auto& [k, e] : meshes_) Free(e.gpu);
    Free(white_);
}

GpuTexture GpuCache::Texture(const std::shared_ptr<engine::Texture2D>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return white_;
    TextureEntry& e = textures_[texture.get()];
    // The address alone is not enough: a new asset can be allocated where a dead one lay, with the
    // same version. The old weak pointer does not lock to it, which forces the upload.
    if (e.source.lock() != texture || e.version != texture->version || !e.gpu) {
        UploadTexture(e.gpu, *texture);
        e.source = texture;
        e.version = texture->version;
        ++uploads_;
    }
    return e.gpu;
}

const GpuMesh* GpuCache::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
    if (!mesh || mesh->indices.size() < 3 || mesh->vertices.empty()) return nullptr;
    MeshEntry& e = meshes_[mesh.get()];
    if (e.source.lock() != mesh || e.version != mesh->version || !e.gpu.vao) {
        UploadMesh(e.gpu, *mesh);
        e.source = mesh;
        e.version = mesh->version;
        ++uploads_;
    }
    // If all its triangles were dropped, the entry still keeps its vertex array, so the mesh is
    // not uploaded again on each call. The pointer leads into a map node, which later insertions
    // leave in place.
    return e.gpu.indexCount > 0 ? &e.gpu : nullptr;
}

namespace {
template <class Map>
void FreeExpired(Map& entries) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.source.expired()) {
            Free(it->second.gpu);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}
}  // namespace

void GpuCache::Collect() {
    FreeExpired(textures_);
    FreeExpired(meshes_);
}

}  // namespace render

#pragma once
// GPU copies of the engine's textures and meshes, made on first use and made again when the
// asset's `version` moves on. Textures go up with premultiplied alpha (both passes blend so). Copies of assets nobody
// holds any more are freed by Collect.
#include <cstdint>
#include <map>
#include <memory>

#include <glm/glm.hpp>

namespace engine {
class Texture2D;
class Mesh;
}  // namespace engine

namespace render {

struct GpuTexture {
    unsigned id = 0;
    int width = 0, height = 0;
    bool alphaOnly = false;  // one channel of coverage (the glyph atlas)
    explicit operator bool() const { return id != 0; }
};

struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // Every edge (by position) is shared by two triangles running it opposite ways: a solid
    // with consistent winding. Any line through it enters through a face turned towards where
    // the line comes from, so its flat shadow needs only the faces turned to the light.
    bool closed = false;
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    GpuTexture Texture(const std::shared_ptr<engine::Texture2D>& texture);
    // nullptr for a mesh without triangles.
    const GpuMesh* Mesh(const std::shared_ptr<engine::Mesh>& mesh);
    // 1 × 1 white, for untextured drawing.
    GpuTexture White() const { return white_; }
    void Collect();

    size_t textureCount() const { return textures_.size(); }
    size_t meshCount() const { return meshes_.size(); }
    // Uploads made so far (tests: a second frame must not upload again).
    uint64_t uploads() const { return uploads_; }

private:
    struct TextureEntry {
        std::weak_ptr<engine::Texture2D> source;
        uint64_t version = 0;
        GpuTexture gpu;
    };
    struct MeshEntry {
        std::weak_ptr<engine::Mesh> source;
        uint64_t version = 0;
        GpuMesh gpu;
    };
    std::map<const void*, TextureEntry> textures_;
    std::map<const void*, MeshEntry> meshes_;
    GpuTexture white_;
    uint64_t uploads_ = 0;
};

}  // namespace render

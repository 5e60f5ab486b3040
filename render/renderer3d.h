#pragma once
// The 3D pass: meshes with the engine's materials under one directional light (plus a few
// point lights), hemisphere ambient, Blinn-Phong highlights, and flat shadows cast onto the
// table's plane. Opaque meshes are drawn as they come; transparent ones are sorted back to
// front and drawn at End.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "render/frame_signature.h"
#include "render/gpu_cache.h"

namespace engine {
class Mesh;
class Material;
}  // namespace engine

namespace render {

struct PointLight3D {
    glm::vec3 position{0.0f};
    glm::vec3 colour{1.0f};
    float range = 10.0f;
};

struct Lighting {
    glm::vec3 direction = glm::normalize(glm::vec3(-0.35f, -1.0f, -0.45f));  // light travels along this
    glm::vec3 colour{1.0f, 0.97f, 0.9f};
    glm::vec3 skyAmbient{0.42f, 0.44f, 0.48f};
    glm::vec3 groundAmbient{0.2f, 0.18f, 0.16f};
    std::vector<PointLight3D> points;  // at most 4 are used
    // Shadows of casters fall on the plane y = shadowPlaneY.
    bool planarShadows = true;
    float shadowPlaneY = 0.0f;
    float shadowAlpha = 0.35f;
};

class Renderer3D {
public:
    explicit Renderer3D(GpuCache& cache);
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    bool ok() const { return program_ != 0; }
    // Clears colour and depth (clearColour.a < 0: depth only).
    void Clear(glm::vec4 clearColour);
    // The part of the target drawn into, in pixels.
    void Viewport(int x, int y, int width, int height);
    void Begin(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye, const Lighting& lighting);
    // material may be null (white, lit). castShadow adds it to the flat shadow pass.
    void Draw(const std::shared_ptr<engine::Mesh>& mesh, const engine::Material* material, const glm::mat4& model,
              bool castShadow = true);
    void End();

    int drawCalls() const { return drawCalls_; }

    // While a signature is given, every call above folds what it was asked into it and draws
    // nothing (the front end's test of whether a frame changed); null draws again.
    void Record(FrameSignature* signature) { recording_ = signature; }

private:
    // Shader variants: a software rasteriser pays for every instruction of every pixel, so
    // each material gets the cheapest program that draws it. The Plain ones are for meshes
    // without a texture (the floor, the table's body and rail): no texture fetch per pixel.
    enum Variant { Unlit, Matte, Glossy, UnlitPlain, MattePlain, GlossyPlain, Shadow, VariantCount };
    static constexpr int kPlain = UnlitPlain - Unlit;
    struct Program {
        unsigned id = 0;
        int uModel = -1, uViewProj = -1, uNormal = -1, uColour = -1, uUv = -1, uTex = -1, uEye = -1, uLightDir = -1,
            uLightColour = -1, uSky = -1, uGround = -1, uSmooth = -1, uPointCount = -1, uPointPos = -1,
            uPointColour = -1;
        uint64_t frame = 0;  // the frame whose shared uniforms it holds
    };
    struct Queued {
        const GpuMesh* mesh;
        glm::mat4 model;
        glm::vec4 colour;
        GpuTexture texture;
        glm::vec4 uvTransform;
        float smoothness;
        Variant variant;
        float depth;
    };
    Program& Use(Variant v);
    void Submit(const Queued& q);
    void DrawShadows();

    GpuCache& cache_;
    Program programs_[VariantCount];
    unsigned program_ = 0;  // non-zero when every variant built
    Variant current_ = VariantCount;
    uint64_t frame_ = 0;
    glm::mat4 view_{1.0f}, projection_{1.0f};
    glm::vec3 eye_{0.0f};
    Lighting lighting_;
    std::vector<Queued> transparent_;
    std::vector<std::pair<const GpuMesh*, glm::mat4>> casters_;
    int drawCalls_ = 0;
    FrameSignature* recording_ = nullptr;
};

}  // namespace render

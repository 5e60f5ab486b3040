#pragma once
// What the renderer draws, held headless: textures, sprites, meshes, materials and the
// MeshRenderer that puts a mesh in the 3D scene. Pixel data lives here; render/ uploads it
// (and uploads again when `version` changes).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/object.h"

namespace engine {

class Texture2D : public Asset {
public:
    Texture2D() = default;
    Texture2D(int width, int height);
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, row 0 at the bottom
    uint64_t version = 1;

    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void Fill(const Color& c);
    // Call after changing pixels so the renderer uploads them again.
    void Apply() { ++version; }
};

class Sprite : public Asset {
public:
    std::shared_ptr<Texture2D> texture;
    Rect rect;                    // pixels of the texture
    glm::vec2 pivot{0.5f, 0.5f};  // normalised
    glm::vec4 border{0.0f};       // 9-slice borders in pixels (left, bottom, right, top)
    // A sprite over a texture part (the whole texture when rect is empty).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect = {},
                                          glm::vec2 pivot = {0.5f, 0.5f}, std::string name = "");
};

class Mesh : public Asset {
public:
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;  // triangles
    uint64_t version = 1;

    void RecalculateNormals();
    void Apply() { ++version; }
    // Axis-aligned unit shapes centred at the origin.
    static std::shared_ptr<Mesh> Cube(float size = 1.0f);
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);  // in x/y, facing +z
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 32);
};

class Material : public Asset {
public:
    Color color = Color::white();
    std::shared_ptr<Texture2D> mainTexture;
    glm::vec2 mainTextureScale{1.0f};
    glm::vec2 mainTextureOffset{0.0f};
    std::string shader = "standard";  // "standard", "unlit", "transparent"
    float smoothness = 0.5f;
    float metallic = 0.0f;
};

class MeshRenderer : public Behaviour {
public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool castShadows = true;
    // Drawn when enabled and active in the hierarchy.
};

class Light : public Behaviour {
public:
    enum class Type { Directional, Point };
    Type type = Type::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;  // point lights
};

// Downloaded pictures (PNG, JPEG) into textures: the front end registers its decoder; without
// one (headless runs) nothing is decoded. The decoder refuses pictures above maxSide pixels a
// side before it decodes them (a small file can claim a huge picture).
using PictureDecoder = std::function<std::shared_ptr<Texture2D>(const uint8_t* bytes, size_t size, int maxSide)>;
void SetPictureDecoder(PictureDecoder decoder);
// nullptr when there is no decoder or the bytes are not a picture within maxSide.
std::shared_ptr<Texture2D> DecodePicture(const uint8_t* bytes, size_t size, int maxSide);

}  // namespace engine

#pragma once
// A ready-made table picture drawn straight through the passes, without the engine's scenes:
// the felt from a layout, the rim, chip stacks on the spots, three dice and a few labels.
// The smoke test, the frame-time benchmark and the screenshots use it; it also shows how the
// painted content, the meshes and the passes fit together.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "render/batch2d.h"
#include "render/content.h"
#include "render/renderer3d.h"
#include "render/text.h"

namespace engine {
class Mesh;
class Material;
}  // namespace engine

namespace render {

struct PreviewOptions {
    int chips = 60;  // spread in stacks over the spots
    bool dice = true;
    bool labels = true;     // 2D text over the table
    int feltPixels = 2048;  // felt texture width
};

class TablePreview {
public:
    TablePreview(GpuCache& cache, TextRenderer& text, const FeltLayout& layout, const PreviewOptions& options = {});
    ~TablePreview();

    void Draw(Renderer3D& r3d, Batch2D& batch, int width, int height);
    // World position of a spot's centre on the felt (the felt lies at y = 0, centred).
    glm::vec3 SpotCentre(const FeltSpot& spot) const;
    int chipCount() const { return static_cast<int>(chips_.size()); }

private:
    struct Placed {
        std::shared_ptr<engine::Mesh> mesh;
        std::shared_ptr<engine::Material> material;
        glm::mat4 model;
    };
    GpuCache& cache_;
    TextRenderer& text_;
    FeltLayout layout_;
    PreviewOptions options_;
    float worldPerUnit_ = 0.001f;
    std::vector<Placed> scenery_;
    std::vector<Placed> chips_;
    std::vector<Placed> dice_;
};

}  // namespace render

/*
 * Gathers coloured rectangles in the felt's reference space and turns them into one mesh.
 * ComposeFeltOverlays takes the layout's spots first and the images below the reference object
 * second, so the list runs from bottom to top. FillFeltOverlayMesh keeps that order in its
 * indices, and it replaces the mesh's former content completely.
 */
#include "tablegui/felt_overlays.h"

#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "tablegui/table_gui_layout.h"

namespace Zarnix::Scripts {

bool FeltOverlayQuad::operator==(const FeltOverlayQuad& o) const {
    for (int i = 0; i < 4; ++i)
        if (corners[i] != o.corners[i]) return false;
    return colour == o.colour;
}

std::vector<FeltOverlayQuad> ComposeFeltOverlays(const TableGUIScriptableObject* layout,
                                                 const engine::GameObject* reference) {
    std::vector<FeltOverlayQuad> out;
    if (layout) {
        for (const auto& spot : layout->LinesButtonLayer) {
            if (!spot || !(spot->virtualImage.Color.a > 0.0f)) continue;
            const VirtualRectTransform& r = spot->virtualRectTransform;
            const glm::vec2 c(r.localPosition);
            const glm::vec2 h = r.halfExtents();
            out.push_back({{c + glm::vec2(-h.x, -h.y), c + glm::vec2(-h.x, h.y), c + glm::vec2(h.x, h.y),
                            c + glm::vec2(h.x, -h.y)},
                           spot->virtualImage.Color});
        }
    }
    // The spots gathered so far are still returned when the reference is missing or inactive; only
    // the images below it drop out.
    if (!reference || !reference->activeInHierarchy()) return out;
    const auto* canvas = reference->GetComponent<engine::Canvas>();
    if (!canvas) return out;
    const engine::Transform* frame = reference->transform();
    for (engine::Graphic* g : engine::UI::DrawOrder(canvas)) {
        // A graphic of another kind, such as a text, gives null here and is skipped below.
        const auto* image = dynamic_cast<const engine::Image*>(g);
        const engine::RectTransform* rt = g->gameObject()->rectTransform();
        if (!image || !rt || !(image->color.a > 0.0f)) continue;
        glm::vec3 world[4];
        rt->GetWorldCorners(world);
        FeltOverlayQuad q;
        // Going back through the reference's own transform brings the corners into the same units
        // as the layout's spots; the depth is dropped.
        for (int i = 0; i < 4; ++i) q.corners[i] = glm::vec2(frame->InverseTransformPoint(world[i]));
        q.colour = image->color;
        out.push_back(q);
    }
    return out;
}

void FillFeltOverlayMesh(engine::Mesh& mesh, const std::vector<FeltOverlayQuad>& quads) {
    mesh.vertices.clear();
    mesh.normals.clear();
    mesh.uv.clear();
    mesh.colors.clear();
    mesh.indices.clear();
    for (const FeltOverlayQuad& q : quads) {
        // Indices count from the quad's first vertex: the second quad starts at 4, and its
        // triangles are 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<uint32_t>(mesh.vertices.size());
        // Lower left, lower right, upper right, upper left: counter-clockwise seen from +z.
        for (int corner : {0, 3, 2, 1}) {
            mesh.vertices.emplace_back(q.corners[corner], 0.0f);
            mesh.normals.emplace_back(0.0f, 0.0f, 1.0f);
            mesh.uv.emplace_back(0.0f, 0.0f);
            mesh.colors.push_back(q.colour);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
    }
    mesh.Apply();
}

}  // namespace Zarnix::Scripts

/*
 * Lays out rectangles relative to their parents and converts between local, world and screen
 * positions. A size is not stored but worked out on each call from the anchors, sizeDelta and the
 * parent's rect, which recurses up the hierarchy. The pivot is the origin of local space. The
 * corner, screen and hit functions carry that local rect through the Transform's matrices and,
 * where needed, a camera.
 */
#include <algorithm>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace engine {

void RectTransform::OnAttached() {
    Transform* t = transform();
    // Keep what the object already had as its local place.
    glm::vec3 before = t->localPosition_;
    t->rect_ = this;
    // Solves for the anchoredPosition that leaves the pivot at its old x and y.
    SetLocalPivotPosition({before.x, before.y});
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? p->rectTransform() : nullptr;
}

Rect RectTransform::ParentRect() const {
    if (RectTransform* p = parentRect()) return p->rect();
    // Without a parent rect the anchors have no effect, and anchoredPosition is simply the local
    // position.
    return Rect(0, 0, 0, 0);
}

glm::vec2 RectTransform::ParentSize() const { return ParentRect().size(); }

Rect RectTransform::rect() const {
    // With a parent 800 wide, anchors 0.25 to 0.75 and sizeDelta 20, the width is 400 + 20 = 420;
    // pivot 0.5 then puts x from -210 to 210.
    glm::vec2 size = ParentSize() * (anchorMax - anchorMin) + sizeDelta;
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

// The offset of the lower-left corner from the lower-left anchor point. The parent's size cancels
// out, so it is not needed here.
glm::vec2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }

void RectTransform::SetOffsetMin(glm::vec2 v) {
    // Moves the lower-left corner and keeps the upper-right one. With pivot 0.5 and an offset of
    // 10, the size drops by 10 and the position moves by 5, so offsetMax() is unchanged.
    glm::vec2 offset = v - offsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    glm::vec2 offset = v - offsetMax();
    // The mirror case: shifting by offset * pivot leaves offsetMin() unchanged.
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    glm::vec2 parent = ParentSize();
    // Solves rect() for sizeDelta: a width of 300 in a parent of 800 with anchors 0.25 to 0.75
    // needs 300 - 400 = -100.
    sizeDelta[i] = size - parent[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

glm::vec2 RectTransform::LocalPivotPosition() const {
    Rect p = ParentRect();
    glm::vec2 anchorRef = p.min() + p.size() * (anchorMin + (anchorMax - anchorMin) * pivot);
    return anchorRef + anchoredPosition;
}

void RectTransform::SetLocalPivotPosition(glm::vec2 pos) {
    Rect p = ParentRect();
    // Must stay the same reference point as in LocalPivotPosition(), since the two functions are
    // inverses.
    glm::vec2 anchorRef = p.min() + p.size() * (anchorMin + (anchorMax - anchorMin) * pivot);
    anchoredPosition = pos - anchorRef;
}

void RectTransform::GetWorldCorners(glm::vec3 corners[4]) const {
    Rect r = rect();
    const Transform* t = transform();
    glm::mat4 m = t->localToWorldMatrix();
    corners[0] = glm::vec3(m * glm::vec4(r.xMin(), r.yMin(), 0, 1));
    corners[1] = glm::vec3(m * glm::vec4(r.xMin(), r.yMax(), 0, 1));
    corners[2] = glm::vec3(m * glm::vec4(r.xMax(), r.yMax(), 0, 1));
    corners[3] = glm::vec3(m * glm::vec4(r.xMax(), r.yMin(), 0, 1));
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // Does not stop at the first match, so the outermost canvas wins over nested ones.
    for (const Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

Rect RectTransform::ScreenRect() const {
    glm::vec3 c[4];
    GetWorldCorners(c);
    Canvas* cv = canvas();
    bool world = cv && cv->renderMode == Canvas::RenderMode::WorldSpace;
    const Camera* cam = world ? cv->eventCamera() : nullptr;
    // Starts inverted so that the first corner sets both bounds. All four corners are needed
    // because rotation can change which one is lowest.
    glm::vec2 mn(1e30f), mx(-1e30f);
    for (auto& p : c) {
        glm::vec2 s = cam ? glm::vec2(cam->WorldToScreenPoint(p)) : glm::vec2(p);
        mn = glm::min(mn, s);
        mx = glm::max(mx, s);
    }
    return Rect::MinMax(mn, mx);
}

glm::vec2 RectTransform::ScreenCenter() const {
    Rect r = rect();
    // Transforms the middle of the rect, which differs from the transform's position unless the
    // pivot is 0.5, 0.5.
    glm::vec3 centre = transform()->TransformPoint({r.center().x, r.center().y, 0});
    Canvas* cv = canvas();
    if (cv && cv->renderMode == Canvas::RenderMode::WorldSpace)
        if (const Camera* cam = cv->eventCamera()) return glm::vec2(cam->WorldToScreenPoint(centre));
    return glm::vec2(centre);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                        glm::vec2& localPoint) {
    const Transform* t = rect.transform();
    Ray ray;
    if (camera) {
        ray = camera->ScreenPointToRay(screenPoint);
    } else {
        // Overlay: world space is the screen; look straight down the z axis.
        ray.origin = {screenPoint.x, screenPoint.y, 1e6f};
        ray.direction = {0, 0, -1};
    }
    glm::vec3 normal = t->rotation() * glm::vec3(0, 0, 1);
    // The plane follows the element's rotation, so tilted elements are hit correctly in depth.
    Plane plane = Plane::FromPointNormal(t->position(), normal);
    auto hit = plane.Raycast(ray);
    if (!hit) {
        // An overlay element facing away from the viewer can still be hit from behind.
        Ray back{ray.origin, -ray.direction};
        // On failure localPoint is left untouched.
        if (camera || !(hit = plane.Raycast(back))) return false;
        localPoint = glm::vec2(t->InverseTransformPoint(back.GetPoint(*hit)));
        return true;
    }
    // In the element's own space the pivot is at 0, 0, so the result can be compared directly with
    // rect().
    localPoint = glm::vec2(t->InverseTransformPoint(ray.GetPoint(*hit)));
    return true;
}

}  // namespace engine

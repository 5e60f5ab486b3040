/*
 * Lines UI children up in rows, columns or grids, and scrolls a content rectangle inside a view.
 * Each Arrange gathers the active children, may resize the group to fit, then pins the children
 * through PlaceTopLeft by their distance from the parent's top-left corner. Scrolling works by
 * measuring: the content's corners are brought into the view's local space, compared with the
 * view's rectangle, and the difference becomes a shift of anchoredPosition. No scroll offset is
 * stored here, so the position is worked out from the transforms on each call.
 */
#include <algorithm>
#include <cmath>

#include "engine/live_list.h"
#include "engine/ui.h"

namespace engine {
namespace {
std::vector<RectTransform*> ActiveChildren(const Transform* t) {
    std::vector<RectTransform*> out;
    for (Transform* c : t->children())
        if (c->gameObject()->activeSelf() && !c->gameObject()->destroying() && c->rectTransform())
            out.push_back(c->rectTransform());
    return out;
}

int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

// Places a child with its top-left corner at (x, -y) from the parent's top-left corner.
void PlaceTopLeft(RectTransform* c, float x, float y, glm::vec2 size) {
    // Both anchors sit on the parent's top-left corner, where y grows upwards, so the downward
    // distance is negated. anchoredPosition refers to the pivot: a 100 by 40 child with a centred
    // pivot at x 10, y 20 gets (60, -40).
    c->anchorMin = c->anchorMax = {0, 1};
    c->sizeDelta = size;
    c->anchoredPosition = {x + c->pivot.x * size.x, -(y + (1.0f - c->pivot.y) * size.y)};
}
}  // namespace

namespace {
detail::LiveList<LayoutGroup>& Groups() {
    static detail::LiveList<LayoutGroup> g;
    return g;
}
}  // namespace

void LayoutGroup::OnEnable() { Groups().Add(this); }
void LayoutGroup::OnDisable() { Groups().Remove(this); }
std::vector<LayoutGroup*> LayoutGroup::all() { return Groups().items(); }

namespace {
// Lines children up along one axis (0 = left to right, 1 = top to bottom). Distances run from
// the parent's top-left corner: "along" grows rightwards or downwards.
void ArrangeLine(LayoutGroup& g, int axis, bool controlCross) {
    RectTransform* rt = g.gameObject()->rectTransform();
    if (!rt) return;
    const int cross = 1 - axis;
    auto kids = ActiveChildren(g.transform());
    const float padStart[2] = {static_cast<float>(g.padding.left), static_cast<float>(g.padding.top)};
    const float padEnd[2] = {static_cast<float>(g.padding.right), static_cast<float>(g.padding.bottom)};
    float total = padStart[axis] + padEnd[axis];
    for (size_t i = 0; i < kids.size(); ++i) total += kids[i]->size()[axis] + (i ? g.spacing : 0.0f);
    if (g.fitContent) rt->SetSizeWithCurrentAnchors(axis == 0 ? Axis::Horizontal : Axis::Vertical, total);
    Rect r = rt->rect();
    // Alignment index along each axis: 0 start, 1 middle, 2 end.
    const int align[2] = {Column(g.childAlignment), Row(g.childAlignment)};
    float inner = r.size()[cross] - padStart[cross] - padEnd[cross];
    float at = padStart[axis];
    // Leftover space is split by alignment: with 300 available and a total of 200, middle starts
    // 50 further on and end 100. Children that overflow start at the padding, because the leftover
    // is clamped at zero.
    if (!g.fitContent) at += std::max(0.0f, r.size()[axis] - total) * 0.5f * static_cast<float>(align[axis]);
    for (RectTransform* c : kids) {
        glm::vec2 size = c->size();
        if (controlCross) size[cross] = inner;
        glm::vec2 place;
        place[axis] = at;
        place[cross] = padStart[cross] + (inner - size[cross]) * 0.5f * static_cast<float>(align[cross]);
        PlaceTopLeft(c, place.x, place.y, size);
        at += size[axis] + g.spacing;
    }
}
}  // namespace

void VerticalLayoutGroup::Arrange() { ArrangeLine(*this, 1, childControlWidth); }
void HorizontalLayoutGroup::Arrange() { ArrangeLine(*this, 0, childControlHeight); }

void GridLayoutGroup::Arrange() {
    RectTransform* rt = gameObject()->rectTransform();
    if (!rt) return;
    auto kids = ActiveChildren(transform());
    Rect r = rt->rect();
    float inner = r.width - static_cast<float>(padding.left + padding.right);
    // n cells need n - 1 gaps, so one spacing is added to the width before dividing: 320 inside,
    // cells of 100 and spacing 10 give 330 / 110 = 3 columns. The computed count is at least 1, as
    // cols is a divisor below.
    int cols = columns > 0 ? columns
                           : std::max(1, static_cast<int>(std::floor((inner + cellSpacing.x) /
                                                                     std::max(1.0f, cellSize.x + cellSpacing.x))));
    // Rounds up so that a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    int rows =
        kids.empty() ? 0 : static_cast<int>((kids.size() + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols));
    if (fitContent) {
        float h = static_cast<float>(padding.top + padding.bottom) + static_cast<float>(rows) * cellSize.y +
                  static_cast<float>(std::max(0, rows - 1)) * cellSpacing.y;
        rt->SetSizeWithCurrentAnchors(Axis::Vertical, h);
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        float x = static_cast<float>(padding.left) + static_cast<float>(col) * (cellSize.x + cellSpacing.x);
        float y = static_cast<float>(padding.top) + static_cast<float>(row) * (cellSize.y + cellSpacing.y);
        PlaceTopLeft(kids[i], x, y, cellSize);
    }
}

RectTransform* ScrollRect::View() const { return viewport ? viewport : gameObject()->rectTransform(); }

namespace {
// The content's rectangle in the view's local space.
Rect ContentInView(const RectTransform* content, const RectTransform* view) {
    // All four corners are needed, because rotated content may have its extremes at any of them;
    // the result is the box around them along the view's axes.
    glm::vec3 c[4];
    content->GetWorldCorners(c);
    glm::vec2 mn(1e30f), mx(-1e30f);
    for (auto& p : c) {
        glm::vec2 l = glm::vec2(view->transform()->InverseTransformPoint(p));
        mn = glm::min(mn, l);
        mx = glm::max(mx, l);
    }
    return Rect::MinMax(mn, mx);
}
// Moves the content by a delta given in the view's local space.
void MoveContent(RectTransform* content, const RectTransform* view, glm::vec2 delta) {
    // The fourth component 0 makes the delta a direction, so translation drops out. It then goes
    // into the space of the content's parent, which is where anchoredPosition is measured.
    glm::vec4 world = view->transform()->localToWorldMatrix() * glm::vec4(delta, 0.0f, 0.0f);
    Transform* parent = content->transform()->parent();
    glm::vec4 local = parent ? parent->worldToLocalMatrix() * world : world;
    content->anchoredPosition += glm::vec2(local);
}
}  // namespace

glm::vec2 ScrollRect::normalizedPosition() const {
    if (!content || !View()) return {0, 0};
    Rect c = ContentInView(content, View());
    Rect v = View()->rect();
    glm::vec2 out;
    for (int i = 0; i < 2; ++i) {
        float range = c.size()[i] - v.size()[i];
        // Content that fits has no scroll range, so the answer is 1 when it starts before the
        // view's low edge and 0 otherwise. With a range, 0 means the low edges meet and 1 the high
        // edges: a view of 0..100 and content of -150..150 give 150 / 200 = 0.75.
        if (range <= 0.0f)
            out[i] = v.min()[i] > c.min()[i] ? 1.0f : 0.0f;
        else
            out[i] = (v.min()[i] - c.min()[i]) / range;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    if (!content || !View()) return;
    Rect c = ContentInView(content, View());
    Rect v = View()->rect();
    glm::vec2 delta{0, 0};
    for (int i = 0; i < 2; ++i) {
        float range = std::max(0.0f, c.size()[i] - v.size()[i]);
        float t = std::clamp(p[i], 0.0f, 1.0f);
        // The inverse of normalizedPosition: for a view of 0..100 and content 300 long, t = 1 puts
        // the content's low edge at -200 and its high edge at 100.
        float wantMin = v.min()[i] - t * range;
        delta[i] = wantMin - c.min()[i];
    }
    MoveContent(content, View(), delta);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }

void ScrollRect::ScrollBy(glm::vec2 delta) {
    if (!content || !View()) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta == glm::vec2(0.0f)) return;
    MoveContent(content, View(), delta);
    // Keep the content covering the view (a short list stays at its top / left end).
    Rect c = ContentInView(content, View());
    Rect v = View()->rect();
    glm::vec2 fix{0, 0};
    for (int i = 0; i < 2; ++i) {
        if (c.size()[i] <= v.size()[i]) {
            fix[i] = i == 1 ? v.max()[i] - c.max()[i] : v.min()[i] - c.min()[i];
        } else {
            // Content longer than the view can leave a gap on one side only, so at most one of
            // these applies: content moved to 20..320 over a view of 0..100 is pulled back by 20.
            if (c.min()[i] > v.min()[i]) fix[i] = v.min()[i] - c.min()[i];
            if (c.max()[i] < v.max()[i]) fix[i] = v.max()[i] - c.max()[i];
        }
    }
    if (!horizontal) fix.x = 0;
    if (!vertical) fix.y = 0;
    MoveContent(content, View(), fix);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnCloned(const CloneMap& map) {
    // The copied pointers still name the original's rectangles; without this the copy would scroll
    // the original's content.
    map.Remap(content);
    map.Remap(viewport);
}

}  // namespace engine

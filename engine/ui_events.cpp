/*
 * Turns the pointer input of a frame into calls on controls, scroll lists and modal layers, and
 * answers what lies under a screen point. Hit queries go through Raycast, which refreshes the
 * layout and then tests graphics from the last drawn to the first. A press is kept in one shared
 * PointerState, so the drag and release of later frames reach the control that took it. Modal
 * layers sit in a second shared list and narrow what a hit may reach.
 */
#include <algorithm>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/screen.h"
#include "engine/ui.h"

namespace engine {
namespace {
// The references outlive the frame of the press, so each use reads them again through get() and
// tests for null.
struct PointerState {
    ObjectRef<Selectable> pressed;
    ObjectRef<ScrollRect> scroll;
    ObjectRef<InputField> focused;
    glm::vec2 pressAt{0.0f};
    bool dragging = false;
    bool pressTaken = false;  // this frame's press went to the screen UI
};
PointerState& P() {
    static PointerState p;
    return p;
}

// Open modal layers, in the order they opened (the front-most last).
std::vector<Modal*>& Modals() {
    static std::vector<Modal*> open;
    return open;
}

// The root counts as inside itself, so a graphic on the modal's own object is reachable.
bool Inside(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

// With a modal layer open, only what lies inside it takes the pointer; anything else the
// point meets is swallowed (as if by a backdrop over the whole screen).
UIHit ReachableHit(UIHit hit, const Modal* modal) {
    // The empty result has no control and no graphic, so callers end text editing, press nothing
    // and find no list to scroll.
    if (!modal || (hit.graphic && Inside(hit.graphic->transform(), modal->transform()))) return hit;
    return {};
}

// Camera canvases count as screen UI along with overlays; a graphic on a world-space canvas does
// not.
bool OnScreenCanvas(const UIHit& hit) {
    if (!hit.graphic || !hit.canvas) return false;
    const Canvas* root = hit.canvas->rootCanvas();
    return root && root->renderMode != Canvas::RenderMode::WorldSpace;
}

// Drags shorter than this are taps.
float DragThreshold() { return 10.0f * std::max(1.0f, Screen::dpi / 96.0f); }

// The group's interactable flag plays no part here: such controls still meet the ray and swallow
// the touch.
bool BlocksRaycasts(const GameObject& go) {
    for (auto* g : go.GetComponents<CanvasGroup>())
        if (g->enabled() && !g->blocksRaycasts) return false;
    return true;
}

void CollectGraphics(const GameObject& root, std::vector<Graphic*>& out, bool forRaycast) {
    // Depth-first, parents before children, siblings in order: later is drawn on top.
    std::vector<const GameObject*> stack{&root};
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        // Skipping happens before the children are pushed, so an inactive object, or one whose
        // group lets rays through, takes its whole subtree out of the list.
        if (go->destroying() || !go->activeInHierarchy()) continue;
        if (forRaycast && !BlocksRaycasts(*go)) continue;
        for (auto* g : go->GetComponents<Graphic>())
            if (g->enabled()) out.push_back(g);
        const auto& ch = go->transform()->children();
        // Children are pushed in reverse because the stack pops the last one first. With siblings
        // A and B, A and everything below it is listed before B, which puts B on top.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
}

std::vector<Canvas*> RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::all())
        if (c->isRootCanvas()) {
            // Listing the roots also resizes them, so asking for the draw order is not a pure
            // read.
            c->FitToScreen();
            out.push_back(c);
        }
    return out;
}

int ModeRank(const Canvas* c) {
    // World canvases are drawn with the scene, then camera canvases, then overlays on top.
    switch (c->renderMode) {
        case Canvas::RenderMode::WorldSpace: return 0;
        case Canvas::RenderMode::ScreenSpaceCamera: return 1;
        case Canvas::RenderMode::ScreenSpaceOverlay: return 2;
    }
    return 2;
}

// The walk starts at the graphic and ends after the canvas, so a mask on either object clips too.
// Every enabled mask on the way must contain the point, and a point that cannot be mapped into a
// mask's plane counts as outside.
bool InsideMasks(const Graphic* g, const Canvas* canvas, glm::vec2 p, const Camera* cam) {
    for (const Transform* t = g->transform(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<RectMask2D>() && t->rectTransform()) {
            auto* m = t->gameObject()->GetComponent<RectMask2D>();
            glm::vec2 local;
            if (m->enabled() && (!ScreenPointToLocalPointInRectangle(*t->rectTransform(), p, cam, local) ||
                                 !t->rectTransform()->rect().Contains(local)))
                return false;
        }
        if (t == canvas->transform()) break;
    }
    return true;
}

bool Hits(const Graphic* g, const Canvas* canvas, glm::vec2 p) {
    if (!g->raycastTarget) return false;
    const RectTransform* rt = g->gameObject()->rectTransform();
    if (!rt) return false;
    const Camera* cam = canvas->eventCamera();
    // Only a world-space canvas demands a camera; the other modes pass on whatever eventCamera
    // returns, null included.
    if (canvas->renderMode == Canvas::RenderMode::WorldSpace && !cam) return false;
    glm::vec2 local;
    if (!ScreenPointToLocalPointInRectangle(*rt, p, cam, local)) return false;
    if (!rt->rect().Contains(local)) return false;
    return InsideMasks(g, canvas, p, cam);
}

// Tests enabled() but not IsInteractable(), so a greyed-out control is still returned and blocks
// the controls above it. Callers check interactability themselves.
Selectable* ControlAbove(const Graphic* g, const Canvas* canvas) {
    for (const Transform* t = g->transform(); t; t = t->parent()) {
        for (auto* s : t->gameObject()->GetComponents<Selectable>())
            if (s->enabled()) return s;
        if (t == canvas->transform()) break;
    }
    return nullptr;
}

// A disabled list is passed over and the search goes on upwards, so an outer list can scroll
// instead. Unlike ControlAbove, the walk does not stop at the canvas.
ScrollRect* ScrollAbove(const Graphic* g) {
    for (const Transform* t = g->transform(); t; t = t->parent())
        if (auto* s = t->gameObject()->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}
}  // namespace

std::vector<Canvas*> UI::CanvasesInDrawOrder() {
    auto roots = RootCanvases();
    // The mode outweighs sortingOrder: an overlay with order -5 (rank 2) still comes after a
    // camera canvas with order 10 (rank 1). The stable sort leaves ties in the order Canvas::all()
    // gave.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        if (ModeRank(a) != ModeRank(b)) return ModeRank(a) < ModeRank(b);
        return a->sortingOrder < b->sortingOrder;
    });
    return roots;
}

std::vector<Graphic*> UI::DrawOrder(const Canvas* canvas) {
    std::vector<Graphic*> out;
    if (canvas) CollectGraphics(*canvas->gameObject(), out, false);
    return out;
}

UIHit UI::Raycast(glm::vec2 p) {
    // Arranging first makes the test see rectangles as they are now, including changes made
    // earlier in the frame. It also means each raycast pays for a full layout pass.
    UpdateLayout();
    auto canvases = CanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        std::vector<Graphic*> graphics;
        CollectGraphics(*canvas->gameObject(), graphics, true);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            if (!Hits(*g, canvas, p)) continue;
            return UIHit{*g, ControlAbove(*g, canvas), canvas};
        }
    }
    return {};
}

bool UI::IsPointerOverUI(glm::vec2 p) { return Raycast(p).graphic != nullptr; }
bool UI::IsPointerOverUI() { return IsPointerOverUI(Input::mousePosition()); }
bool UI::PressTakenByScreenUI() { return P().pressTaken; }

// Erasing before appending keeps one entry per layer and moves a reopened one to the front. An
// override has to call this, or front() will not find the layer.
void Modal::OnEnable() {
    auto& open = Modals();
    std::erase(open, this);
    open.push_back(this);
}

void Modal::OnDisable() { std::erase(Modals(), this); }
Modal::~Modal() { std::erase(Modals(), this); }  // however it ends, it is never left listed

Modal* Modal::front() {
    const auto& open = Modals();
    // An object marked for destruction stays listed until World::Flush calls OnDisable, so it is
    // filtered out here.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->isActiveAndEnabled() && !(*it)->gameObject()->destroying()) return *it;
    return nullptr;
}

InputField* UI::focusedInputField() { return P().focused.get(); }

// The new field is stored before the old one is ended, so code that runs during onEndEdit already
// sees the new focus. Null just clears it.
void UI::SetFocus(InputField* field) {
    InputField* old = P().focused.get();
    P().focused = field;
    if (old && old != field && old->isFocused()) old->DeactivateInputField();
}

// Press and release happen in one call and leave PointerState's pressed control alone. A tap that
// meets no usable control still ends text editing.
Button* UI::Click(glm::vec2 p) {
    UIHit hit = ReachableHit(Raycast(p), Modal::front());
    if (InputField* f = focusedInputField(); f && hit.selectable != f) f->DeactivateInputField();
    if (!hit.selectable || !hit.selectable->isActiveAndEnabled() || !hit.selectable->IsInteractable()) return nullptr;
    hit.selectable->OnPointerDown(p);
    hit.selectable->OnPointerUp(p, true);
    // A Toggle or Slider has received the tap by now, yet the result is null because it is no
    // Button.
    return dynamic_cast<Button*>(hit.selectable);
}

// Tapping through Click means a covering graphic takes the tap and the result is null. Only the
// first match is tried, even if another button shares the name.
Button* UI::ClickButtonNamed(const std::string& name) {
    for (Button* b : FindObjectsOfType<Button>())
        if (b->name() == name && b->gameObject()->rectTransform()) {
            Button* clicked = Click(b->gameObject()->rectTransform()->ScreenCenter());
            return clicked == b ? b : nullptr;
        }
    return nullptr;
}

void UI::ProcessInput() {
    PointerState& s = P();
    s.pressTaken = false;
    // Read once for the whole frame: a layer that closes itself in OnBackKey still limits the
    // press and the wheel below.
    Modal* modal = Modal::front();
    if (modal) {
        // The back key closes the front-most layer; no key reaches anything behind it.
        if (Input::GetKeyDown(KeyCode::Escape)) modal->OnBackKey();
        Input::SwallowKeys();
    }
    const glm::vec2 pos = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        const UIHit met = Raycast(pos);
        // Uses the unfiltered hit, since ReachableHit would hide a graphic behind the modal; an
        // open modal takes the press even over empty space.
        s.pressTaken = modal || OnScreenCanvas(met);
        UIHit hit = ReachableHit(met, modal);
        if (InputField* f = focusedInputField(); f && hit.selectable != f) f->DeactivateInputField();
        s.pressed.reset();
        // Remembered whether or not the control is interactable, so a list can be dragged by a
        // disabled button.
        s.scroll = hit.graphic ? ScrollAbove(hit.graphic) : nullptr;
        s.pressAt = pos;
        s.dragging = false;
        // Ending the text field above may have run handlers that changed this control, so its
        // state is checked after that.
        if (hit.selectable && hit.selectable->isActiveAndEnabled() && hit.selectable->IsInteractable()) {
            s.pressed = hit.selectable;
            hit.selectable->OnPointerDown(pos);
        }
    }
    if (Input::GetMouseButton(0)) {
        Selectable* pressed = s.pressed.get();
        ScrollRect* scroll = s.scroll.get();
        bool isSlider = dynamic_cast<Slider*>(pressed) != nullptr;
        // Up to 96 dpi the drag starts beyond 10 pixels, at 192 dpi beyond 20. Sliders are exempt
        // because the drag is their own input. The pressed control gets its release with stillOver
        // false, so letting go later clicks nothing.
        if (!s.dragging && scroll && !isSlider && glm::length(pos - s.pressAt) > DragThreshold()) {
            // A drag over a list scrolls it instead of pressing what lies under the finger.
            s.dragging = true;
            if (pressed) pressed->OnPointerUp(pos, false);
            s.pressed.reset();
            pressed = nullptr;
        }
        if (s.dragging && scroll) {
            float scale = 1.0f;
            if (RectTransform* rt = scroll->gameObject()->rectTransform())
                if (Canvas* cv = rt->canvas()) scale = cv->scaleFactor();
            // The pointer moves in pixels but the list in canvas units: 30 pixels at scale 2
            // scroll 15 units. The lower bound keeps a zero scale from dividing by zero.
            scroll->ScrollBy(Input::mouseDelta() / std::max(scale, 1e-6f));
        } else if (pressed) {
            pressed->OnDrag(pos);
        }
    }
    if (Input::GetMouseButtonUp(0)) {
        if (Selectable* pressed = s.pressed.get()) {
            // The point is tested anew, so sliding off the control, or something covering it
            // meanwhile, turns the release into a cancel.
            bool over = Raycast(pos).selectable == pressed;
            pressed->OnPointerUp(pos, over);
        }
        s.pressed.reset();
        s.scroll.reset();
        s.dragging = false;
    }
    if (float wheel = Input::mouseScrollDelta(); wheel != 0.0f) {
        UIHit hit = ReachableHit(Raycast(pos), modal);
        // The sensitivity is already in canvas units, so no scale is applied: one wheel step at 20
        // moves the content by -20 in y.
        if (hit.graphic)
            if (ScrollRect* sr = ScrollAbove(hit.graphic)) sr->ScrollBy({0, -wheel * sr->scrollSensitivity});
    }
}

void UI::UpdateLayout() {
    // Roots are fitted first because the groups arranged next lie in rectangles that depend on
    // them.
    for (Canvas* c : Canvas::all())
        if (c->isRootCanvas()) c->FitToScreen();
    for (LayoutGroup* g : LayoutGroup::all())
        if (g->isActiveAndEnabled()) g->Arrange();
}

// Forgets the press and the focus without sending OnPointerUp or ending the field.
void UI::Reset() {
    P() = PointerState{};
    Modals().clear();
}

}  // namespace engine

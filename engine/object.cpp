/*
 * Creates, copies, finds, switches and ends scene objects. The shared state is the world returned
 * by W(): its object list owns the GameObjects, and registration, activity changes and destroy
 * requests go through it. Instantiate clones a whole tree, lets the copies remap their references
 * and only then activates them. The searches by name and tag walk the world's list and pass over
 * objects that are inactive, being destroyed or in a hidden scene.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace engine {
using detail::W;

// An object freed outside the teardown (the engine's reset) still reads as gone through
// every ObjectRef to it.
Object::~Object() { life_->alive = false; }
Component::~Component() = default;
Behaviour::~Behaviour() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
const std::string& Component::name() const {
    // A reference is returned, so a component without an owner needs a string that outlives the
    // call.
    static const std::string empty;
    return gameObject_ ? gameObject_->name : empty;
}

void* CloneMap::Find(const void* original) const {
    auto it = pairs_.find(original);
    return it == pairs_.end() ? nullptr : it->second;
}
// The cast from void* is valid only if the same pointer type was stored, so pairs_ must hold plain
// GameObject, Component and Transform pointers, not pointers to derived types.
GameObject* CloneMap::Map(const GameObject* o) const { return static_cast<GameObject*>(Find(o)); }
Component* CloneMap::Map(const Component* o) const { return static_cast<Component*>(Find(o)); }
Transform* CloneMap::Map(const Transform* o) const { return static_cast<Transform*>(Find(o)); }

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy() && !destroying();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    W().EnableChanged(this);
}

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto* go = new GameObject(std::move(name));
    W().Register(go);
    if (parent) {
        // The scene comes from the parent, not from the active scene, so a child made under a kept
        // or hidden root stays with it.
        go->scene_ = parent->gameObject()->scene_;
        go->transform_.SetParent(parent, false);
    } else {
        go->scene_ = W().active;
    }
    return go;
}

GameObject* GameObject::CreateUI(std::string name, Transform* parent) {
    GameObject* go = Create(std::move(name), parent);
    go->AddComponent<RectTransform>();
    return go;
}

void GameObject::Attach(Component* c) {
    // The owner must be set before OnAttached, which may use gameObject(). c joins the list only
    // afterwards, so components added by the hook stand before it, and a Behaviour reaches the
    // world last, when GetComponent can already find it.
    c->gameObject_ = this;
    c->OnAttached();  // may add components this one needs first (a RectTransform)
    components_.emplace_back(c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) W().AttachBehaviour(b);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroying()) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    // Switching on a child of an inactive parent records activeSelf_ but passes false for the
    // hierarchy.
    bool parentActive = p ? p->gameObject()->activeInHierarchy_ : true;
    W().SetHierarchyActive(this, parentActive && active);
}

void GameObject::ReparentActivity(bool active) { W().SetHierarchyActive(this, active); }

void GameObject::VisitTree(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const {
    // Iterative depth-first walk, this object first, children in order.
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        // Skipping an object here also skips its descendants, since they are pushed only further
        // down.
        if (go->destroying()) continue;
        if (!includeInactive && !go->activeInHierarchy_) continue;
        if (!visit(*go)) return;
        const auto& ch = go->transform_.children();
        // Pushed in reverse so that the first child is popped first and its subtree is finished
        // before its siblings.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
}

namespace {
bool Findable(const GameObject* go) {
    return !go->destroying() && go->activeInHierarchy() && go->sceneRecord() && !go->sceneRecord()->hidden;
}
}  // namespace

GameObject* GameObject::Find(std::string_view path) {
    std::string_view first = path, rest;
    bool rootOnly = false;
    if (!path.empty() && path.front() == '/') {
        rootOnly = true;
        path.remove_prefix(1);
        first = path;
    }
    // "Canvas/Panel/Button" splits into Canvas, matched against object names at any depth, and
    // Panel/Button, looked up below the match. A leading slash admits only roots for the first
    // part.
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        first = path.substr(0, slash);
        rest = path.substr(slash + 1);
    }
    for (const auto& up : W().objects) {
        GameObject* go = up.get();
        if (!Findable(go) || go->name != first) continue;
        if (rootOnly && go->transform()->parent()) continue;
        if (rest.empty()) return go;
        // A failed lookup goes on to the next object of the same name instead of ending the
        // search.
        if (Transform* t = go->transform()->Find(rest); t && Findable(t->gameObject())) return t->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& up : W().objects)
        if (Findable(up.get()) && up->tag == tag) return up.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (const auto& up : W().objects)
        if (Findable(up.get()) && up->tag == tag) out.push_back(up.get());
    return out;
}

std::vector<GameObject*> detail::AllSceneObjects() {
    std::vector<GameObject*> out;
    out.reserve(W().objects.size());
    for (const auto& up : W().objects)
        if (!up->destroying() && up->sceneRecord() && !up->sceneRecord()->hidden) out.push_back(up.get());
    return out;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log("Instantiate: the object to copy is null");
        return nullptr;
    }
    auto& w = W();
    CloneMap map;
    std::vector<GameObject*> made;
    GameObject* copy = w.CloneTree(original, parent ? parent->gameObject() : nullptr, map, made);
    // The copy takes its new parent's scene (a prefab template lives in the hidden one).
    w.SetSceneRecursive(copy, parent ? parent->gameObject()->sceneRecord() : w.active);
    // A separate pass over the finished tree: OnCloned may ask for any object of the copy, and it
    // must run before activation wakes the behaviours.
    for (GameObject* go : made)
        for (const auto& c : go->components()) c->OnCloned(map);
    // Activity top-down, then Awake/OnEnable in creation order, as for new objects.
    for (GameObject* go : made) {
        Transform* p = go->transform()->parent();
        bool parentActive = p ? p->gameObject()->activeInHierarchy() : true;
        w.SetHierarchyActive(go, parentActive && go->activeSelf());
    }
    return copy;
}

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    return Instantiate(original, parent ? parent->transform() : nullptr);
}

GameObject* Instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation, Transform* parent) {
    GameObject* go = Instantiate(original, parent);
    // Placement follows activation, so Awake and OnEnable of an active copy still see the copied
    // local placement.
    if (go) go->transform()->SetPositionAndRotation(position, rotation);
    return go;
}

void Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->destroying()) return;
    if (delaySeconds > 0.0f) {
        // Held weakly, because the object may be gone before the entry is due: at time 12 a delay
        // of 3 is due at 15. This path leaves destroying() false.
        W().timed.push_back({ObjectRef<Object>(object), Time::time + delaySeconds});
        return;
    }
    W().RequestDestroy(object);
}

void Destroy(Component* component, float delaySeconds) {
    if (!component || component->destroying()) return;
    if (delaySeconds > 0.0f) {
        W().timed.push_back({ObjectRef<Object>(component), Time::time + delaySeconds});
        return;
    }
    W().RequestDestroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroying()) return;
    GameObject* root = object->transform()->root()->gameObject();
    // A template in the hidden scene stays there; in the kept scene the searches above could find
    // it.
    if (root->sceneRecord() && root->sceneRecord()->hidden) return;
    W().SetSceneRecursive(root, W().kept);
}

}  // namespace engine

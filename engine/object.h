#pragma once
// The scene object model: GameObject, Component, Behaviour, ObjectRef.
//
// GameObjects are owned by the engine. Create them with GameObject::Create or Instantiate;
// end them with Destroy (never delete). A destroyed object is torn down at the end of the
// current frame phase (never in the middle of another object's callback): its behaviours get
// OnDisable and OnDestroy, their routines end, then the memory goes. Hold an ObjectRef<T>
// where a reference may outlive its object: it reads as null once the object is gone.
//
// Lifecycle of a Behaviour (see engine_loop.h for the frame order):
//   Awake      when added to an active object (or when its object first becomes active)
//   OnEnable   after Awake, and whenever it or its object becomes active/enabled again
//   Start      once, before its first Update (the next frame's start phase)
//   Update / LateUpdate   every frame while active and enabled
//   OnDisable  when disabled, deactivated or destroyed
//   OnDestroy  when destroyed (only if it was awoken)
// Deactivating an object ends the routines of all its behaviours (disabling one does not).
//
// A scene singleton registers itself in Awake and clears itself in OnDestroy:
//   void Awake() override { instance = this; }
//   void OnDestroy() override { if (instance == this) instance = nullptr; }
#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/transform.h"

namespace engine {

class GameObject;
class Component;
class Behaviour;
class Routine;
class Coroutine;
struct SceneRecord;

namespace detail {
struct Life {
    bool alive = true;
};
struct World;
}  // namespace detail

// Base of GameObject and Component: liveness that ObjectRef can observe.
class Object {
public:
    virtual ~Object();
    // False once Destroy was asked for (the object may still exist until the end of the phase).
    bool alive() const { return life_->alive && !destroying_; }
    bool destroying() const { return destroying_; }
    const std::shared_ptr<detail::Life>& life() const { return life_; }

protected:
    Object() : life_(std::make_shared<detail::Life>()) {}
    Object(const Object&) : life_(std::make_shared<detail::Life>()) {}
    Object& operator=(const Object&) { return *this; }

private:
    friend struct detail::World;
    std::shared_ptr<detail::Life> life_;
    bool destroying_ = false;
};

// A weak reference to an engine object: get() is nullptr once the object has been torn down.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(T* p) : life_(p ? p->life() : nullptr), ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ObjectRef(const ObjectRef<U>& o) : ObjectRef(static_cast<T*>(o.get())) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const {
        assert(get() && "ObjectRef: object is gone");
        return get();
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    std::shared_ptr<const detail::Life> life_;
    T* ptr_ = nullptr;
};

// Maps objects of an Instantiate'd original to their copies (for OnCloned).
class CloneMap {
public:
    GameObject* Map(const GameObject* original) const;
    Component* Map(const Component* original) const;
    Transform* Map(const Transform* original) const;
    template <class T>
    T* MapAs(const T* original) const {
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(Map(static_cast<const Component*>(original)));
        } else {
            return Map(original);
        }
    }
    // For fields: points a copied pointer at the copy when it pointed into the original tree;
    // pointers to objects outside the copied tree are kept.
    template <class T>
    void Remap(T*& field) const {
        if (!field) return;
        if (T* mapped = MapAs<T>(field)) field = mapped;
    }

private:
    friend struct detail::World;
    std::unordered_map<const void*, void*> pairs_;
    void* Find(const void* original) const;
};

class Component : public Object {
public:
    ~Component() override;
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Called on the copy after Instantiate, once every object of the copy exists, before its
    // Awake: point fields that referred into the original at the copies (map.Remap(field)).
    virtual void OnCloned(const CloneMap& map) { (void)map; }

protected:
    Component() = default;
    // Copies carry the component's settings, never its owner or engine state.
    Component(const Component& o) : Object(o) {}
    Component& operator=(const Component&) { return *this; }
    // Right after the component is attached (before Awake); UI parts add their RectTransform here.
    virtual void OnAttached() {}

private:
    friend class GameObject;
    friend struct detail::World;
    GameObject* gameObject_ = nullptr;
    Component* (*clone_)(const Component&) = nullptr;
};

// Base of every scene behaviour.
class Behaviour : public Component {
public:
    ~Behaviour() override;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Active in the hierarchy and enabled.
    bool isActiveAndEnabled() const;

    // Routines (routine.h). StartCoroutine runs the routine at once up to its first wait.
    // On an inactive object it logs and returns an empty Coroutine.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& coroutine);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) {}
    Behaviour& operator=(const Behaviour&) { return *this; }

private:
    friend class GameObject;
    friend struct detail::World;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnableCalled_ = false;  // between OnEnable and OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool wantsUpdate_ = true;
    bool wantsLateUpdate_ = true;
};

namespace detail {
template <class T>
Component* CloneComponent(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return new T(static_cast<const T&>(c));
    } else {
        return nullptr;
    }
}
template <class T>
constexpr bool OverridesUpdate() {
    // An Update the check cannot see (declared private) counts as overridden.
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return false;
    } else if constexpr (requires { &T::Update; }) {
        return !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
    } else {
        return true;
    }
}
template <class T>
constexpr bool OverridesLateUpdate() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return false;
    } else if constexpr (requires { &T::LateUpdate; }) {
        return !std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
    } else {
        return true;
    }
}
}  // namespace detail

class GameObject : public Object {
public:
    // A new empty object in the active scene (under parent when given, keeping local zero).
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    static GameObject* Create(std::string name, GameObject* parent) {
        return Create(std::move(name), parent ? parent->transform() : nullptr);
    }
    static GameObject* Create(std::string name, std::nullptr_t) {
        return Create(std::move(name), static_cast<Transform*>(nullptr));
    }
    // The same with a RectTransform, for UI.
    static GameObject* CreateUI(std::string name, Transform* parent = nullptr);
    static GameObject* CreateUI(std::string name, GameObject* parent) {
        return CreateUI(std::move(name), parent ? parent->transform() : nullptr);
    }
    static GameObject* CreateUI(std::string name, std::nullptr_t) {
        return CreateUI(std::move(name), static_cast<Transform*>(nullptr));
    }

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    RectTransform* rectTransform() const { return transform_.rectTransform(); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // The scene this object belongs to (its root's scene).
    SceneRecord* sceneRecord() const { return scene_; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
        T* c = new T(std::forward<A>(args)...);
        c->clone_ = &detail::CloneComponent<T>;
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            static_cast<Behaviour*>(c)->wantsUpdate_ = detail::OverridesUpdate<T>();
            static_cast<Behaviour*>(c)->wantsLateUpdate_ = detail::OverridesLateUpdate<T>();
        }
        Attach(c);
        return c;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (T* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    // Depth-first, this object first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const GameObject& go) {
            for (T* t : go.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Active objects only (as the platform does). nameOrPath may be "root/child/grandchild".
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Visits this object and its descendants depth-first; visit returns false to stop.
    void VisitTree(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const;

private:
    friend struct detail::World;
    friend class Transform;
    explicit GameObject(std::string n);
    void Attach(Component* c);
    void ReparentActivity(bool activeInHierarchy);

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    SceneRecord* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

// Copies an object with its components and children. The copy's local placement equals the
// original's, under parent (or at the root). It is active when the original is activeSelf;
// its behaviours get Awake/OnEnable at once when it is active in the hierarchy.
// Components that cannot be copied (not copy-constructible) are left out with a log line.
// Event handlers are not copied; behaviours wire their own children in Awake.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, GameObject* parent);
inline GameObject* Instantiate(const GameObject* original, std::nullptr_t) {
    return Instantiate(original, static_cast<Transform*>(nullptr));
}
GameObject* Instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation,
                        Transform* parent = nullptr);
// Copies the component's object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T* originalComponent, Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<Component, T>);
    if (!originalComponent) return nullptr;
    const GameObject* go = originalComponent->gameObject();
    const auto& comps = go->components();
    size_t index = 0;
    for (; index < comps.size(); ++index)
        if (comps[index].get() == originalComponent) break;
    GameObject* copy = Instantiate(go, parent);
    if (!copy) return nullptr;
    // Components that could not be copied are skipped, so search by type and order.
    size_t nth = 0;
    for (size_t i = 0; i < index; ++i)
        if (dynamic_cast<const T*>(comps[i].get())) ++nth;
    auto mine = copy->GetComponents<T>();
    return nth < mine.size() ? mine[nth] : nullptr;
}

// Ends an object (with its children) or a single component, now or after delaySeconds of
// game time. Safe on nullptr and on objects already being destroyed.
void Destroy(GameObject* object, float delaySeconds = 0.0f);
void Destroy(Component* component, float delaySeconds = 0.0f);
// Keeps the object's root alive across scene changes.
void DontDestroyOnLoad(GameObject* object);

template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

namespace detail {
// Every live object of the loaded scenes (and those kept across loads), in creation order.
std::vector<GameObject*> AllSceneObjects();
}  // namespace detail

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (GameObject* go : detail::AllSceneObjects()) {
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : detail::AllSceneObjects()) {
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (T* t : go->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

}  // namespace engine

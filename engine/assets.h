#pragma once
// The asset store: things loaded by reference (table models, floor materials, sprites, clips).
//
// The game ships no files of art: assets are registered by code at start-up, each with a
// factory that makes it when first loaded (so drawing a texture costs only when it is used).
// LoadAsync completes on the main thread in a later frame, like a real disk load; Release
// drops the handle's hold (the asset is made again on the next load once nobody holds it).
// Prefabs are template objects kept in a hidden place; InstantiateAsync copies one.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/async_operation.h"
#include "engine/object.h"

namespace engine {

class GameObject;
class Transform;

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

enum class AssetStatus { None, Loading, Succeeded, Failed };

namespace detail {
struct AssetLoad {
    std::string reference;
    AsyncOperation op;
    AssetStatus status = AssetStatus::None;
    std::shared_ptr<Asset> asset;
    ObjectRef<GameObject> instance;  // InstantiateAsync
    bool released = false;
};
}  // namespace detail

// What every load handle tells: done or not, how it ended. Copies share the load.
class LoadHandle {
public:
    bool IsValid() const { return load_ && !load_->released; }
    bool isDone() const { return !load_ || load_->op.isDone(); }
    AssetStatus status() const { return load_ ? load_->status : AssetStatus::None; }
    void OnCompleted(std::function<void()> fn) const {
        if (load_)
            load_->op.OnCompleted(std::move(fn));
        else
            fn();
    }
    const std::string& reference() const {
        static const std::string empty;
        return load_ ? load_->reference : empty;
    }

protected:
    friend class Assets;
    std::shared_ptr<detail::AssetLoad> load_;
};

// The state of one asset load. Awaitable in routines (co_await handle).
template <class T>
class AssetHandle : public LoadHandle {
public:
    // The loaded asset (nullptr until loaded, after a failure, or when of another type).
    std::shared_ptr<T> Result() const {
        return load_ && load_->status == AssetStatus::Succeeded ? std::dynamic_pointer_cast<T>(load_->asset) : nullptr;
    }
};

// A load of a prefab copy: Result() is the new object (null until done or after failure).
class InstanceHandle : public LoadHandle {
public:
    GameObject* Result() const;
};

class Assets {
public:
    using Factory = std::function<std::shared_ptr<Asset>()>;
    // Registering a reference again replaces it.
    static void Register(const std::string& reference, Factory factory);
    // An asset that already exists (made at start-up).
    static void Add(const std::string& reference, std::shared_ptr<Asset> asset);
    // A template object built once, on first use, under a hidden inactive holder.
    static void RegisterPrefab(const std::string& reference, std::function<void(GameObject& root)> build);
    static bool Exists(const std::string& reference);
    static std::vector<std::string> References();

    // Loads in a later frame. An unknown reference, or a factory that fails, gives status
    // Failed (with a log line) and a null result.
    template <class T>
    static AssetHandle<T> LoadAsync(const std::string& reference) {
        AssetHandle<T> h;
        h.load_ = StartLoad(reference, false, nullptr);
        return h;
    }
    // Loads now (start-up code, sprites looked up by name). nullptr when unknown or of another type.
    template <class T>
    static std::shared_ptr<T> Get(const std::string& reference) {
        return std::dynamic_pointer_cast<T>(GetNow(reference));
    }
    template <class T>
    static void Release(AssetHandle<T>& handle) {
        ReleaseLoad(handle.load_);
        handle.load_.reset();
    }

    static InstanceHandle InstantiateAsync(const std::string& reference, Transform* parent = nullptr);
    // Destroys the copy made by the handle.
    static void ReleaseInstance(InstanceHandle& handle);
    // The prefab's template object (built on first call), or nullptr.
    static GameObject* PrefabTemplate(const std::string& reference);
    // The hidden inactive holder of templates: children of it are never updated or found.
    static GameObject* TemplateRoot();

    // How many handles currently hold a reference (tests).
    static int HoldCount(const std::string& reference);
    // Drops every registration and cached asset (Engine::Reset).
    static void Clear();

private:
    static std::shared_ptr<detail::AssetLoad> StartLoad(const std::string& reference, bool instantiate,
                                                        Transform* parent);
    static std::shared_ptr<Asset> GetNow(const std::string& reference);
    static void ReleaseLoad(const std::shared_ptr<detail::AssetLoad>& load);
};

}  // namespace engine

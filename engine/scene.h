#pragma once
// Scenes: registered by name with a builder that creates their objects.
//
// LoadScene and LoadSceneAsync take effect at the start of the next frame (never in the
// middle of the frame that asked): the objects of the old scene that are not kept with
// DontDestroyOnLoad are destroyed (OnDisable, OnDestroy), the new scene becomes active, its
// builder runs (its objects get Awake/OnEnable as they are created), activeSceneChanged(old,
// new) fires, sceneLoaded(new) fires, the async operation completes, and then, in the same
// frame, the new objects Start.
#include <functional>
#include <string>
#include <vector>

#include "engine/async_operation.h"
#include "engine/event.h"

namespace engine {

class GameObject;

// Engine-side record of a loaded scene (objects point at it).
struct SceneRecord {
    int handle = 0;
    std::string name;
    bool keepAcrossLoads = false;  // the scene of DontDestroyOnLoad objects
    bool hidden = false;           // asset templates: never found, updated or unloaded
};

// What the game sees of a scene.
struct Scene {
    int handle = 0;
    std::string name;
    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene& o) const { return handle == o.handle; }
    // Root objects of this scene, in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
};

class SceneManager {
public:
    using Builder = std::function<void()>;
    // Registering a name again replaces its builder.
    static void RegisterScene(const std::string& name, Builder builder);
    static bool HasScene(const std::string& name);

    // False (with a log line) for a name that is not registered; nothing changes then.
    static bool LoadScene(const std::string& name);
    // For an unknown name the operation completes at once, nothing changes, and a log line says so.
    static AsyncOperation LoadSceneAsync(const std::string& name);
    static Scene GetActiveScene();
    // True while a load has been asked for and not yet carried out.
    static bool loadPending();

    static inline Event<Scene, Scene> activeSceneChanged;
    static inline Event<Scene> sceneLoaded;
    static inline Event<Scene> sceneUnloaded;

    // Engine internals (engine_loop.cpp).
    static void ProcessPendingLoads();
    static void Reset();
};

}  // namespace engine

/*
 * Holds scene builders by name and a queue of requested loads, both in one static registry that
 * the methods here share. Asking for a load only checks the name and queues it;
 * ProcessPendingLoads does the work later: it clears out the old scene's roots, makes a new record
 * and runs the builder. A queued operation is completed there even when its builder has gone, so a
 * routine waiting on it can go on.
 */
#include "engine/scene.h"

#include <deque>
#include <map>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {
namespace {
using detail::W;

struct PendingLoad {
    std::string name;
    AsyncOperation op;
};
struct Registry {
    std::map<std::string, SceneManager::Builder> builders;
    std::deque<PendingLoad> pending;
};
Registry& R() {
    static Registry r;
    return r;
}

Scene ToScene(const SceneRecord* rec) { return rec ? Scene{rec->handle, rec->name} : Scene{}; }
}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (const auto& go : W().objects)
        if (!go->destroying() && !go->transform()->parent() && go->sceneRecord() && go->sceneRecord()->handle == handle)
            out.push_back(go.get());
    return out;
}

void SceneManager::RegisterScene(const std::string& name, Builder builder) { R().builders[name] = std::move(builder); }

bool SceneManager::HasScene(const std::string& name) { return R().builders.count(name) > 0; }

bool SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        LogError("LoadScene: no scene named \"" + name + "\"");
        return false;
    }
    R().pending.push_back({name, AsyncOperation{}});
    return true;
}

AsyncOperation SceneManager::LoadSceneAsync(const std::string& name) {
    AsyncOperation op;
    if (!HasScene(name)) {
        LogError("LoadSceneAsync: no scene named \"" + name + "\"");
        op.Complete();
        return op;
    }
    R().pending.push_back({name, op});
    return op;
}

Scene SceneManager::GetActiveScene() { return ToScene(W().active); }
bool SceneManager::loadPending() { return !R().pending.empty(); }

void SceneManager::ProcessPendingLoads() {
    // Loads asked for by the builders below wait for the next frame.
    std::deque<PendingLoad> now;
    // Pushing to a deque while a loop runs over it would break the loop's iterators, so the loop
    // gets its own.
    now.swap(R().pending);
    auto& w = W();
    // Two requests in one frame both run, in order: asking for A and then B builds A, clears it
    // away and builds B within this call.
    for (auto& load : now) {
        auto it = R().builders.find(load.name);
        if (it == R().builders.end()) {  // unregistered since the request
            load.op.Complete();
            continue;
        }
        // A copy, since a builder that registers its own name again replaces the function in the
        // map while it runs.
        Builder builder = it->second;
        SceneRecord* oldRec = w.active;
        Scene oldScene = ToScene(oldRec);
        for (const auto& go : w.objects)
            if (!go->transform()->parent() && go->sceneRecord() == oldRec) Destroy(go.get());
        // w.active still points at the old record here, so code run by the flush sees the old
        // scene as active.
        w.Flush();
        sceneUnloaded.Invoke(oldScene);
        // The old record stays (a few bytes): anything its OnDestroy calls made still points at it.
        w.active = w.NewScene(load.name);
        Time::timeSinceLevelLoad = 0.0;
        builder();
        Scene newScene = ToScene(w.active);
        activeSceneChanged.Invoke(oldScene, newScene);
        sceneLoaded.Invoke(newScene);
        Log("scene loaded: " + load.name);
        load.op.SetProgress(1.0f);
        load.op.Complete();
    }
}

void SceneManager::Reset() {
    R().builders.clear();
    R().pending.clear();
    activeSceneChanged.Clear();
    sceneLoaded.Clear();
    sceneUnloaded.Clear();
}

}  // namespace engine

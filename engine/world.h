#pragma once
// Engine internal: the registry of live objects, behaviours, routines and scenes that the
// frame loop walks. Not for game code.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace engine::detail {

struct Task : std::enable_shared_from_this<Task> {
    enum class Wait { None, NextFrame, EndOfFrame, GameTime, RealTime, Predicate, Signal, OtherTask };
    // The behaviour the routine belongs to; it reads as null once that is torn down, and
    // the teardown drops the task with it. Detached routines have none.
    ObjectRef<Behaviour> owner;
    bool detached = false;
    Routine root;
    std::coroutine_handle<> leaf;
    Wait wait = Wait::None;
    long long frame = 0;  // frame of the suspension
    uint64_t pass = 0;    // routine pass of the suspension
    uint64_t serial = 0;  // counts suspensions (stale completion callbacks are ignored)
    double until = 0.0;
    std::function<bool()> predicate;
    bool signalled = false;
    std::weak_ptr<Task> other;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

struct TimedDestroy {
    ObjectRef<Object> target;
    double due;
};

struct World {
    std::vector<std::unique_ptr<GameObject>> objects;  // creation order
    std::vector<Behaviour*> behaviours;                // creation order
    std::vector<Behaviour*> updates;
    std::vector<Behaviour*> lateUpdates;
    std::vector<Behaviour*> startQueue;
    std::vector<std::shared_ptr<Task>> tasks;
    std::vector<Object*> destroyQueue;
    std::vector<TimedDestroy> timed;

    std::vector<std::unique_ptr<SceneRecord>> scenes;
    SceneRecord* active = nullptr;
    SceneRecord* kept = nullptr;    // DontDestroyOnLoad
    SceneRecord* hidden = nullptr;  // asset templates
    int nextSceneHandle = 1;

    bool inFrame = false;
    int busy = 0;       // > 0 while callbacks or routines run (no teardown then)
    uint64_t pass = 0;  // routine passes so far
    int lifecycleDepth = 0;

    // Objects.
    void Register(GameObject* go);
    void AttachBehaviour(Behaviour* b);
    void SetHierarchyActive(GameObject* go, bool active);
    void Activate(Behaviour* b);  // Awake (once) and OnEnable when due
    void Deactivate(Behaviour* b);
    void EnableChanged(Behaviour* b);
    void MarkDestroying(Object* o);
    void RequestDestroy(Object* o);
    void Flush();
    GameObject* CloneTree(const GameObject* src, GameObject* parent, CloneMap& map, std::vector<GameObject*>& made);
    void SetSceneRecursive(GameObject* go, SceneRecord* scene);

    // Frame phases.
    void RunStarts();
    void RunUpdates(bool late);

    // Routines.
    void Resume(const std::shared_ptr<Task>& t);
    void Stop(Task* t);
    void StopOwnedBy(const Behaviour* b);
    void RoutinePass(bool endOfFrame);
    bool Ready(const Task& t, bool endOfFrame) const;

    SceneRecord* NewScene(const std::string& name);
    void ResetAll();
};

World& W();
void SetApplicationPlaying(bool playing);
// Per-frame work of other parts of the engine (their own files).
void AdvanceAnimators();
void ResetAnimators();
void ResetCameras();
void Suspend(Task* t, Task::Wait w, std::coroutine_handle<> leaf);

}  // namespace engine::detail

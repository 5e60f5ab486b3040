/*
 * Owns the game objects and takes each behaviour through Awake, OnEnable, Start, its updates,
 * OnDisable and OnDestroy. Attaching and activating fill raw-pointer lists that RunStarts and
 * RunUpdates walk. Destruction has two steps: RequestDestroy marks and queues, and Flush later
 * runs the last callbacks and frees the memory. The busy counter holds Flush back while callbacks
 * run, so pointers in a list being walked stay valid. CloneTree builds its copies inactive,
 * leaving their activation to the caller.
 */
#include "engine/world.h"

#include <algorithm>
#include <unordered_set>

#include "engine/log.h"
#include "engine/ui.h"

namespace engine::detail {

World& W() {
    // Never destroyed: objects may still be torn down by static destructors at exit.
    static World* w = [] {
        auto* p = new World;
        // Called on the pointer itself: going through W() here would re-enter a static that is
        // still being initialised.
        p->ResetAll();
        return p;
    }();
    return *w;
}

// Takes ownership: the object is freed when its entry leaves this list.
void World::Register(GameObject* go) { objects.emplace_back(go); }

// The two update flags are read at this moment, so they must be set beforehand; CloneTree copies
// them before it calls Attach.
void World::AttachBehaviour(Behaviour* b) {
    behaviours.push_back(b);
    if (b->wantsUpdate_) updates.push_back(b);
    if (b->wantsLateUpdate_) lateUpdates.push_back(b);
    if (b->gameObject()->activeInHierarchy_) Activate(b);
}

void World::Activate(Behaviour* b) {
    if (b->destroying()) return;
    GameObject* go = b->gameObject();
    // Awake runs once and does not ask for enabled_: a disabled behaviour on an active object
    // still wakes.
    if (!b->awoken_) {
        b->awoken_ = true;
        b->Awake();
    }
    // Awake may have disabled, deactivated or destroyed the behaviour, or already led to its
    // OnEnable, so everything is tested again. Setting onEnableCalled_ before the call stops a
    // nested Activate from enabling twice and pairs each OnEnable with one OnDisable.
    if (b->enabled_ && go->activeInHierarchy_ && !b->onEnableCalled_ && !b->destroying()) {
        b->onEnableCalled_ = true;
        b->OnEnable();
        // Start waits for RunStarts. The startQueued_ flag keeps a behaviour switched off and on
        // again from being queued twice.
        if (!b->started_ && !b->startQueued_) {
            b->startQueued_ = true;
            startQueue.push_back(b);
        }
    }
}

void World::Deactivate(Behaviour* b) {
    if (b->onEnableCalled_) {
        b->onEnableCalled_ = false;
        b->OnDisable();
    }
    // This is the difference from EnableChanged: deactivating the object stops the routines the
    // behaviour owns, while merely disabling the behaviour leaves them alone.
    StopOwnedBy(b);
}

void World::EnableChanged(Behaviour* b) {
    GameObject* go = b->gameObject();
    // On an inactive object only enabled_ changes; Activate takes it into account when the object
    // comes back.
    if (!go || !go->activeInHierarchy_ || b->destroying()) return;
    if (b->enabled_) {
        Activate(b);
    } else if (b->onEnableCalled_) {
        b->onEnableCalled_ = false;
        b->OnDisable();
    }
}

void World::SetHierarchyActive(GameObject* go, bool active) {
    if (go->activeInHierarchy_ == active || go->destroying()) return;
    // The flag changes before the callbacks, so they see the new state. The loop uses an index and
    // rereads the size because a callback may add components and move the storage.
    go->activeInHierarchy_ = active;
    for (size_t i = 0; i < go->components_.size(); ++i) {
        if (go->activeInHierarchy_ != active) return;  // a callback flipped it back
        if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get())) {
            if (active)
                Activate(b);
            else
                Deactivate(b);
        }
    }
    // A copy is walked because callbacks may reparent children while the original list is in use.
    std::vector<Transform*> children = go->transform_.children();
    for (Transform* c : children) {
        GameObject* child = c->gameObject();
        if (child->transform_.parent() != &go->transform_) continue;  // moved meanwhile
        // A child with activeSelf_ false stays inactive under an active parent, and the early
        // return at the top then spares its subtree.
        SetHierarchyActive(child, go->activeInHierarchy_ && child->activeSelf_);
    }
}

// Marks at once, long before the memory goes, so Activate, the update passes and cloning skip the
// object from now on. Destroying a component marks that component alone.
void World::MarkDestroying(Object* o) {
    o->destroying_ = true;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        for (auto& c : go->components_) c->destroying_ = true;
        for (Transform* child : go->transform_.children()) MarkDestroying(child->gameObject());
    }
}

void World::RequestDestroy(Object* o) {
    MarkDestroying(o);
    destroyQueue.push_back(o);
}

void World::Flush() {
    // The queue is kept, so the requests wait for a later call made when no callback is running.
    if (busy > 0) return;
    // OnDisable and OnDestroy may request more destruction; each such batch gets its own pass.
    while (!destroyQueue.empty()) {
        std::vector<Object*> batch;
        batch.swap(destroyQueue);
        std::unordered_set<const Object*> seen;
        std::vector<GameObject*> gos;   // every object of the batch, parents before children
        std::vector<GameObject*> tops;  // those whose parent survives
        std::vector<Component*> loose;  // components destroyed on their own
        for (Object* o : batch) {
            // Drops an object queued twice, or one already collected below an earlier entry.
            if (!o->life_->alive || seen.count(o)) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                tops.push_back(go);
                std::vector<GameObject*> stack{go};
                while (!stack.empty()) {
                    GameObject* g = stack.back();
                    stack.pop_back();
                    if (!seen.insert(g).second) continue;
                    gos.push_back(g);
                    for (Transform* ch : g->transform_.children()) stack.push_back(ch->gameObject());
                }
            } else {
                loose.push_back(static_cast<Component*>(o));
            }
        }
        // If a child was queued before its parent, both are in tops by now. The child is removed
        // since its parent is in seen, and only the parent gets detached.
        std::erase_if(tops, [&](GameObject* g) {
            Transform* p = g->transform_.parent();
            return p && seen.count(p->gameObject()) && p->gameObject() != g;
        });
        // A component whose object dies goes with that object. The insert also filters out a
        // component queued twice.
        std::erase_if(loose, [&](Component* c) { return seen.count(c->gameObject()) || !seen.insert(c).second; });

        std::vector<Behaviour*> dying;
        for (GameObject* g : gos)
            for (auto& c : g->components_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) dying.push_back(b);
        for (Component* c : loose)
            if (auto* b = dynamic_cast<Behaviour*>(c)) dying.push_back(b);

        // With busy raised, a Flush called from a callback returns at once and the objects in
        // dying stay allocated. Every OnDisable comes before the first OnDestroy, so an OnDestroy
        // can still reach the other dying objects.
        ++busy;
        for (Behaviour* b : dying)
            if (b->onEnableCalled_) {
                b->onEnableCalled_ = false;
                b->OnDisable();
            }
        for (auto& t : tasks)
            if (Behaviour* owner = t->owner.get(); owner && owner->destroying_) Stop(t.get());
        // A behaviour that was never awoken, because its object was never active, gets no
        // OnDestroy.
        for (Behaviour* b : dying)
            if (b->awoken_) b->OnDestroy();
        --busy;

        // Holds the loose components until the end of the pass, because the purge below still
        // reads their life records.
        std::vector<std::unique_ptr<Component>> graveyard;
        for (Component* c : loose) {
            GameObject* g = c->gameObject_;
            if (g->transform_.rect_ == c) g->transform_.rect_ = nullptr;
            auto it =
                std::find_if(g->components_.begin(), g->components_.end(), [c](const auto& u) { return u.get() == c; });
            if (it != g->components_.end()) {
                graveyard.push_back(std::move(*it));
                g->components_.erase(it);
            }
            c->life_->alive = false;
        }
        // Only the tops have a surviving parent whose child list needs correcting; their
        // descendants are freed along with them.
        for (GameObject* g : tops) g->transform_.DetachFromParent();
        for (GameObject* g : gos) {
            g->life_->alive = false;
            for (auto& c : g->components_) c->life_->alive = false;
        }
        // A routine dies with its owner: none is running here (busy is 0), so its task goes now
        // rather than at the next routine pass.
        std::erase_if(tasks, [](const std::shared_ptr<Task>& t) { return !t->detached && !t->owner && !t->running; });
        auto dead = [](const Object* o) { return !o->life()->alive; };
        // These lists must be purged before objects, since the test reads through each pointer and
        // erasing a game object frees its components.
        std::erase_if(behaviours, dead);
        std::erase_if(updates, dead);
        std::erase_if(lateUpdates, dead);
        std::erase_if(startQueue, dead);
        std::erase_if(objects, [](const std::unique_ptr<GameObject>& g) { return !g->life()->alive; });
        // graveyard frees the loose components here
    }
}

void World::RunStarts() {
    // Starts may create objects whose Starts also run this frame; bounded so a chain of
    // spawners cannot hang a frame.
    for (int round = 0; round < 16 && !startQueue.empty(); ++round) {
        // Swapping lets a Start queue new entries without disturbing this loop. Whatever is left
        // after 16 rounds stays queued for the next call.
        std::vector<Behaviour*> queue;
        queue.swap(startQueue);
        // The local queue is out of reach of Flush's purge, so Flush must not free anything while
        // it is walked.
        ++busy;
        for (Behaviour* b : queue) {
            if (!b->life()->alive || b->destroying() || b->started_) continue;
            // Cleared before the active test; otherwise Activate would take the behaviour for
            // still queued and its Start would be lost.
            b->startQueued_ = false;
            // One disabled again before its first frame waits for its next OnEnable.
            if (!b->isActiveAndEnabled()) continue;
            b->started_ = true;
            b->Start();
        }
        --busy;
    }
}

void World::RunUpdates(bool late) {
    std::vector<Behaviour*>& list = late ? lateUpdates : updates;
    ++busy;
    // The count is fixed up front, so behaviours attached during the pass wait for the next one.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        // Tested right before each call because an earlier behaviour in the same pass may have
        // disabled or destroyed this one. Requiring started_ keeps Update from running before
        // Start.
        if (!b->started_ || !b->enabled_ || b->destroying() || !b->gameObject()->activeInHierarchy_) continue;
        if (late)
            b->LateUpdate();
        else
            b->Update();
    }
    --busy;
}

// Copies parent before children and returns a tree that is still inactive. The map pairs each
// original object, transform and component with its copy, which is what OnCloned needs to redirect
// references; made lists the new objects, parents first.
GameObject* World::CloneTree(const GameObject* src, GameObject* parent, CloneMap& map, std::vector<GameObject*>& made) {
    auto* go = new GameObject(src->name);
    go->tag = src->tag;
    go->layer = src->layer;
    go->activeSelf_ = src->activeSelf_;
    go->activeInHierarchy_ = false;  // set once the whole copy exists
    go->scene_ = parent ? parent->scene_ : active;
    go->transform_.localPosition_ = src->transform_.localPosition_;
    go->transform_.localRotation_ = src->transform_.localRotation_;
    go->transform_.localScale_ = src->transform_.localScale_;
    Register(go);
    made.push_back(go);
    map.pairs_[src] = go;
    map.pairs_[&src->transform_] = &go->transform_;
    // Linked by hand, so the local position, rotation and scale copied above stay as they are.
    if (parent) {
        go->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&go->transform_);
    }
    for (const auto& comp : src->components_) {
        if (comp->destroying()) continue;
        Component* c = comp->clone_ ? comp->clone_(*comp) : nullptr;
        if (!c) {
            Log("Instantiate: a component of '" + src->name + "' cannot be copied and is left out");
            continue;
        }
        // Passed on so that the copy can itself be cloned.
        c->clone_ = comp->clone_;
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            auto* ob = static_cast<const Behaviour*>(comp.get());
            b->wantsUpdate_ = ob->wantsUpdate_;
            b->wantsLateUpdate_ = ob->wantsLateUpdate_;
        }
        map.pairs_[comp.get()] = c;
        // The object is inactive here, so attaching a behaviour does not wake it before the rest
        // of the tree exists.
        go->Attach(c);
        // Attaching re-places a rectangle from the transform; the copy keeps the original's layout.
        if (auto* rt = dynamic_cast<RectTransform*>(c))
            rt->anchoredPosition = static_cast<const RectTransform*>(comp.get())->anchoredPosition;
    }
    for (Transform* child : src->transform_.children()) {
        if (child->gameObject()->destroying()) continue;
        CloneTree(child->gameObject(), go, map, made);
    }
    return go;
}

void World::SetSceneRecursive(GameObject* go, SceneRecord* scene) {
    go->scene_ = scene;
    for (Transform* c : go->transform_.children()) SetSceneRecursive(c->gameObject(), scene);
}

// The record lives on the heap, so the returned pointer survives growth of the scenes vector and
// stays valid until ResetAll clears it.
SceneRecord* World::NewScene(const std::string& name) {
    auto rec = std::make_unique<SceneRecord>();
    rec->handle = nextSceneHandle++;
    rec->name = name;
    scenes.push_back(std::move(rec));
    return scenes.back().get();
}

void World::ResetAll() {
    // An OnDestroy may create new objects, so the sweep repeats, but at most 8 times.
    for (int round = 0; round < 8 && !objects.empty(); ++round) {
        // Only roots are queued, as Flush collects their children. Roots already marked are queued
        // again, and Flush drops the duplicates.
        for (auto& go : objects)
            if (!go->transform_.parent() && go->life()->alive && !go->destroying_)
                RequestDestroy(go.get());
            else if (!go->transform_.parent() && go->destroying_)
                destroyQueue.push_back(go.get());
        // A count left above zero would make Flush return without doing anything.
        busy = 0;
        Flush();
    }
    objects.clear();  // anything made by OnDestroy during the last round
    behaviours.clear();
    updates.clear();
    lateUpdates.clear();
    startQueue.clear();
    // Another holder of the shared pointer may keep a task alive, so it is stopped and its routine
    // released before the list is cleared.
    for (auto& t : tasks) {
        t->stopped = true;
        t->root = Routine{};
    }
    tasks.clear();
    destroyQueue.clear();
    timed.clear();
    // Frees every scene record, so active, kept and hidden must be set anew right away. Handles
    // restart too: the three scenes get 1, 2 and 3.
    scenes.clear();
    nextSceneHandle = 1;
    active = NewScene("Untitled");
    kept = NewScene("DontDestroyOnLoad");
    kept->keepAcrossLoads = true;
    hidden = NewScene("Templates");
    hidden->hidden = true;
    inFrame = false;
    busy = 0;
    pass = 0;
}

}  // namespace engine::detail

/*
 * Runs coroutines as tasks that are resumed once their wait is over. A Wait function records in
 * the task what its innermost coroutine, the leaf, waits for; RoutinePass() then asks Ready()
 * about each task and Resume() runs it to its next wait or its end. A new routine runs at once up
 * to its first wait. The task list owns the tasks, while handles and waits on other tasks hold
 * weak pointers and treat a vanished task as ended.
 */
#include "engine/routine.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {
namespace detail {
namespace {
// Game and real times are sums of frame steps; allow for their rounding.
constexpr double kTimeSlack = 1e-9;

Coroutine StartTask(Behaviour* owner, Routine routine);
}  // namespace

void Suspend(Task* t, Task::Wait w, std::coroutine_handle<> leaf) {
    t->wait = w;
    t->leaf = leaf;
    // Frame and pass record when the wait began, so Ready() can refuse to end it too early. The
    // new serial cuts off signal callbacks left from earlier waits.
    t->frame = Time::frameCount;
    t->pass = W().pass;
    ++t->serial;
}

void WaitNextFrame(Task* t, std::coroutine_handle<> leaf) { Suspend(t, Task::Wait::NextFrame, leaf); }
void WaitEndOfFrame(Task* t, std::coroutine_handle<> leaf) { Suspend(t, Task::Wait::EndOfFrame, leaf); }
void WaitGameSeconds(Task* t, std::coroutine_handle<> leaf, double seconds) {
    Suspend(t, Task::Wait::GameTime, leaf);
    // Even a wait of 0 seconds lasts until a later frame, because Ready() tests the frame as well.
    t->until = Time::time + seconds;
}
void WaitRealSeconds(Task* t, std::coroutine_handle<> leaf, double seconds) {
    Suspend(t, Task::Wait::RealTime, leaf);
    t->until = Time::realtimeSinceStartup + seconds;
}
void WaitPredicate(Task* t, std::coroutine_handle<> leaf, std::function<bool()> predicate) {
    Suspend(t, Task::Wait::Predicate, leaf);
    t->predicate = std::move(predicate);
}
std::function<void()> WaitSignal(Task* t, std::coroutine_handle<> leaf) {
    Suspend(t, Task::Wait::Signal, leaf);
    t->signalled = false;
    // The callback may outlive the task or this wait. The weak pointer and the serial turn a late
    // call into a no-op, and a timely one only sets a flag for the next pass to find.
    std::weak_ptr<Task> weak = t->weak_from_this();
    uint64_t serial = t->serial;
    return [weak, serial] {
        if (auto task = weak.lock(); task && task->serial == serial && task->wait == Task::Wait::Signal)
            task->signalled = true;
    };
}
void WaitTask(Task* t, std::coroutine_handle<> leaf, std::weak_ptr<Task> other) {
    Suspend(t, Task::Wait::OtherTask, leaf);
    t->other = std::move(other);
}
void SetLeaf(Task* t, std::coroutine_handle<> leaf) {
    if (t) t->leaf = leaf;
}

void World::Resume(const std::shared_ptr<Task>& t) {
    if (t->running || t->stopped || t->finished) return;
    // Cleared before resuming, because the coroutine records its next wait during resume() and
    // clearing afterwards would erase it.
    t->wait = Task::Wait::None;
    t->predicate = nullptr;
    t->running = true;
    ++busy;
    t->leaf.resume();
    --busy;
    t->running = false;
    auto root = t->root.handle();
    if (root && root.done()) {
        t->finished = true;
        // An exception ends only its own routine. It is rethrown here just to read its message for
        // the log.
        if (auto ex = root.promise().exception) {
            Behaviour* owner = t->owner.get();
            std::string who = owner ? "'" + owner->name() + "'" : "a detached routine";
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& e) {
                LogError("routine of " + who + " ended by an error: " + e.what());
            } catch (...) {
                LogError("routine of " + who + " ended by an unknown error");
            }
        }
    }
    // The frame is released only now that the coroutine is off the stack, which covers a routine
    // that stopped itself.
    if (t->finished || t->stopped) t->root = Routine{};
}

void World::Stop(Task* t) {
    if (t->stopped || t->finished) return;
    t->stopped = true;
    t->predicate = nullptr;
    // A routine stopping itself is on the stack: its frame goes when it next waits.
    if (!t->running) t->root = Routine{};
}

void World::StopOwnedBy(const Behaviour* b) {
    // Uses an index and reads the size again each turn, because releasing a frame runs destructors
    // that may start routines and grow the list.
    for (size_t i = 0; i < tasks.size(); ++i) {
        Task* t = tasks[i].get();
        if (t->owner == b) Stop(t);
    }
}

bool World::Ready(const Task& t, bool endOfFrame) const {
    // A wait begun in frame 10 can end from frame 11 on.
    const bool laterFrame = Time::frameCount > t.frame;
    switch (t.wait) {
        case Task::Wait::NextFrame: return !endOfFrame && laterFrame;
        // Compares passes, not frames: a wait begun in pass 7 can end in pass 8 of the same frame,
        // but one begun during an end-of-frame pass needs a later one.
        case Task::Wait::EndOfFrame: return endOfFrame && pass > t.pass;
        case Task::Wait::GameTime: return !endOfFrame && laterFrame && Time::time + kTimeSlack >= t.until;
        case Task::Wait::RealTime:
            return !endOfFrame && laterFrame && Time::realtimeSinceStartup + kTimeSlack >= t.until;
        case Task::Wait::Predicate: return !endOfFrame && laterFrame && t.predicate && t.predicate();
        // There is no frame test, so a signalled routine can go on within the same frame.
        case Task::Wait::Signal: return !endOfFrame && t.signalled;
        case Task::Wait::OtherTask: {
            if (endOfFrame) return false;
            auto other = t.other.lock();
            return !other || other->finished || other->stopped;
        }
        case Task::Wait::None: return false;
    }
    return false;
}

void World::RoutinePass(bool endOfFrame) {
    ++pass;
    // The count is fixed up front, so routines started during this pass wait for the next one. The
    // second bound covers a list that shrinks meanwhile.
    const size_t n = tasks.size();
    for (size_t i = 0; i < n && i < tasks.size(); ++i) {
        // The copy keeps the task alive even if the list changes while it runs.
        std::shared_ptr<Task> t = tasks[i];
        if (t->running || t->stopped || t->finished) continue;
        if (Ready(*t, endOfFrame)) Resume(t);
    }
    // Swept after the loop so that indexes stay valid. A task still on the stack is kept for a
    // later pass.
    std::erase_if(tasks, [](const std::shared_ptr<Task>& t) { return (t->finished || t->stopped) && !t->running; });
}

namespace {
Coroutine StartTask(Behaviour* owner, Routine routine) {
    auto t = std::make_shared<Task>();
    t->owner = owner;
    t->detached = owner == nullptr;
    t->root = std::move(routine);
    t->root.handle().promise().task = t.get();
    t->leaf = t->root.handle();
    // Listed before its first run, so that a StopAllCoroutines() call from within that run finds
    // it.
    W().tasks.push_back(t);
    W().Resume(t);
    return Coroutine::FromTask(t);
}
}  // namespace
}  // namespace detail

bool Coroutine::running() const {
    auto t = task_.lock();
    // True also while the routine is waiting, not just while it executes.
    return t && !t->finished && !t->stopped;
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    if (destroying() || !gameObject() || !gameObject()->activeInHierarchy()) {
        Log("StartCoroutine: '" + name() + "' is inactive or destroyed; the routine does not run");
        return {};
    }
    return detail::StartTask(this, std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& coroutine) {
    auto t = coroutine.task_.lock();
    // Another owner's routine is left alone, and a handle whose task is gone is ignored.
    if (t && t->owner == this) detail::W().Stop(t.get());
}

void Behaviour::StopAllCoroutines() { detail::W().StopOwnedBy(this); }

Coroutine StartDetachedCoroutine(Routine routine) {
    // No owner or active state is checked: a detached routine runs until it ends or is stopped
    // through its handle.
    if (!routine.valid() || routine.done()) return {};
    return detail::StartTask(nullptr, std::move(routine));
}

void StopDetachedCoroutine(const Coroutine& coroutine) {
    auto t = coroutine.task_.lock();
    if (t && t->detached) detail::W().Stop(t.get());
}

}  // namespace engine

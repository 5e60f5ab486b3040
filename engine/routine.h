#pragma once
// Routines: timed steps on the main thread, written as C++20 coroutines.
//
//   Routine Panel::FadeOut() {
//       for (float a = 1; a > 0; a -= Time::deltaTime) { image->color.a = a; co_await NextFrame{}; }
//       co_await WaitForSeconds{0.5f};           // game time (scaled by Time::timeScale)
//       co_await WaitForSecondsRealtime{3};      // real time
//       co_await WaitUntil{[this] { return ready; }};
//       co_await Other();                         // runs Other() as part of this routine
//       co_await request;                         // an AsyncOperation (or anything with
//   }                                             //   isDone() and OnCompleted(fn))
//   StartCoroutine(FadeOut());
//
// When a routine resumes (see engine_loop.h): NextFrame, WaitForSeconds, WaitForSecondsRealtime,
// WaitUntil and finished operations resume after Update of a later frame; EndOfFrame resumes
// at the end of the frame (after LateUpdate and drawing). Every wait lasts at least one frame,
// except co_await of a routine or of an operation that is already finished; an operation
// that finishes resumes its routine in the next routine pass after Update.
// WaitUntil checks its predicate once per frame, from the next frame on.
//
// A routine ends when it returns, when StopCoroutine/StopAllCoroutines is called, or when
// its owner is destroyed or deactivated. An ended routine's frame (and its locals) is
// destroyed; it never runs again. A routine stopping itself ends at its next wait.
// An exception escaping a routine is logged and ends it.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/async_operation.h"

namespace engine {

class Behaviour;

namespace detail {
struct Task;
// What the current innermost routine of a task waits for (set by the awaitables).
void WaitNextFrame(Task* task, std::coroutine_handle<> leaf);
void WaitEndOfFrame(Task* task, std::coroutine_handle<> leaf);
void WaitGameSeconds(Task* task, std::coroutine_handle<> leaf, double seconds);
void WaitRealSeconds(Task* task, std::coroutine_handle<> leaf, double seconds);
void WaitPredicate(Task* task, std::coroutine_handle<> leaf, std::function<bool()> predicate);
// Waits for an external completion; returns a callback that makes the task ready.
std::function<void()> WaitSignal(Task* task, std::coroutine_handle<> leaf);
void WaitTask(Task* task, std::coroutine_handle<> leaf, std::weak_ptr<Task> other);
void SetLeaf(Task* task, std::coroutine_handle<> leaf);
}  // namespace detail

class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::Task* task = nullptr;          // the started coroutine this frame runs in
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
        std::exception_ptr exception;

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    detail::SetLeaf(p.task, p.continuation);
                    return p.continuation;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

    // co_await a routine: it runs now, as part of the awaiting routine, which continues
    // when it returns. An exception in it passes on to the awaiting routine.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
        auto& p = h_.promise();
        p.task = awaiting.promise().task;
        p.continuation = awaiting;
        detail::SetLeaf(p.task, h_);
        return h_;
    }
    void await_resume() const {
        if (h_ && h_.promise().exception) std::rethrow_exception(h_.promise().exception);
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// A started routine (from StartCoroutine). Empty when it could not start. Awaiting it waits
// until it has ended (returned or stopped); it is not stopped with the awaiting routine.
class Coroutine {
public:
    Coroutine() = default;
    bool running() const;
    explicit operator bool() const { return running(); }

    bool await_ready() const noexcept { return !running(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> awaiting) const {
        detail::WaitTask(awaiting.promise().task, awaiting, task_);
    }
    void await_resume() const noexcept {}

    // Engine internal.
    static Coroutine FromTask(std::weak_ptr<detail::Task> t) {
        Coroutine c;
        c.task_ = std::move(t);
        return c;
    }

private:
    friend class Behaviour;
    friend void StopDetachedCoroutine(const Coroutine&);
    std::weak_ptr<detail::Task> task_;
};

// A routine that no object owns: it ends only when it returns, is stopped, or the engine is
// reset. For services that live outside the scenes.
Coroutine StartDetachedCoroutine(Routine routine);
void StopDetachedCoroutine(const Coroutine& coroutine);

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::WaitNextFrame(h.promise().task, h);
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::WaitEndOfFrame(h.promise().task, h);
    }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::WaitGameSeconds(h.promise().task, h, seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::WaitRealSeconds(h.promise().task, h, seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::WaitPredicate(h.promise().task, h, predicate);
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        auto pred = predicate;
        detail::WaitPredicate(h.promise().task, h, [pred] { return !pred(); });
    }
    void await_resume() const noexcept {}
};

// Anything that finishes on the main thread: AsyncOperation, web requests, asset loads.
template <class T>
concept Completable = requires(const T& op) {
    { op.isDone() } -> std::convertible_to<bool>;
    op.OnCompleted(std::function<void()>{});
};

// The awaited operation must outlive the wait (a temporary in the co_await expression does).
template <Completable Op>
struct OperationAwaiter {
    const Op& op;
    bool await_ready() const { return op.isDone(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        op.OnCompleted(detail::WaitSignal(h.promise().task, h));
    }
    const Op& await_resume() const { return op; }
};

template <Completable Op>
OperationAwaiter<Op> operator co_await(const Op& op) {
    return OperationAwaiter<Op>{op};
}

}  // namespace engine

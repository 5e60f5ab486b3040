#pragma once
// An asynchronous operation (web request, asset load, socket connect) as the game sees it:
// it is done or not, and it completes on the main thread. A routine waits for it with
// `co_await op` (see routine.h); plain code may poll isDone() or add a completion callback.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    AsyncOperation() : state_(std::make_shared<State>()) {}

    bool isDone() const { return state_->done; }
    float progress() const { return state_->done ? 1.0f : state_->progress; }

    // Runs fn on the main thread when the operation completes (at once if already done).
    void OnCompleted(std::function<void()> fn) const {
        if (state_->done) {
            fn();
        } else {
            state_->callbacks.push_back(std::move(fn));
        }
    }

    // Main thread only: marks the operation done and runs its callbacks.
    void Complete() const {
        if (state_->done) return;
        state_->done = true;
        auto callbacks = std::move(state_->callbacks);
        state_->callbacks.clear();
        for (auto& cb : callbacks) cb();
    }
    void SetProgress(float p) const { state_->progress = p; }

private:
    struct State {
        bool done = false;
        float progress = 0.0f;
        std::vector<std::function<void()>> callbacks;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine

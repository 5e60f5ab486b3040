// Frame cost of a busy scene (300 objects: 200 moving behaviours, 50 waiting routines, an
// animator, a canvas of 49 buttons) against a baseline measured in the same run: the movers'
// work as plain virtual calls with no engine around them. Prints both and their ratio.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/animator.h"
#include "engine/engine_loop.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/ui.h"

using namespace engine;

namespace {
// Each update writes a new x from the accumulated frame time, so a mover costs one virtual call
// and one transform write per frame, the same work PlainMover does.
struct Mover : Behaviour {
    float phase = 0;
    void Update() override {
        phase += Time::deltaTime;
        transform()->SetLocalPosition({phase, 0, 0});
    }
};
struct Waiter : Behaviour {
    // The loop has no exit, so a waiter started once holds its routine for the whole run and
    // resumes it after each 0.1 s wait.
    Routine Loop() {
        for (;;) co_await WaitForSeconds{0.1};
    }
    void Start() override { StartCoroutine(Loop()); }
};

struct PlainBase {
    // Virtual because main deletes PlainMover objects through unique_ptr<PlainBase>.
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainMover : PlainBase {
    // Not owned; main must set it before the first Update, which dereferences it unchecked.
    Transform* t;
    float phase = 0;
    void Update() override {
        // A fixed step keeps the baseline from reading the engine's clock.
        phase += 1.0f / 60.0f;
        t->SetLocalPosition({phase, 0, 0});
    }
};

void BuildScene() {
    for (int i = 0; i < 200; ++i) GameObject::Create("mover")->AddComponent<Mover>();
    for (int i = 0; i < 50; ++i) GameObject::Create("waiter")->AddComponent<Waiter>();
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("Idle", 1, true);
    GameObject::Create("wheel")->AddComponent<Animator>()->controller = ctrl;
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->referenceResolution = {1920, 1080};
    for (int i = 0; i < 49; ++i) {
        GameObject* b = GameObject::CreateUI("button", canvas);
        b->AddComponent<Image>();
        b->AddComponent<Button>();
    }
}

// Mean wall time of one call, loop overhead included; n must be above zero. For example, 2000
// calls in 0.1 s give 5e-05, which main prints as 50.00 us.
template <class F>
double SecondsPer(int n, F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}
}  // namespace

int main() {
    Harness h;
    BuildScene();
    // Untimed frames, so that first-frame work such as the waiters' Start stays out of the
    // figures.
    h.RunFrames(10);

    // Baseline: the movers' work (200 transform writes) through plain virtual calls, no engine.
    std::vector<GameObject*> targets;
    std::vector<std::unique_ptr<PlainBase>> plain;
    for (int i = 0; i < 200; ++i) {
        auto p = std::make_unique<PlainMover>();
        // These 200 bare objects join the scene BuildScene made, so they are present while h.Frame
        // is timed.
        targets.push_back(GameObject::Create("plain"));
        p->t = targets.back()->transform();
        plain.push_back(std::move(p));
    }
    const int frames = 2000;
    double base = SecondsPer(frames, [&] {
        for (auto& p : plain) p->Update();
    });
    double tick = SecondsPer(frames, [&] { h.Frame(); });
    std::printf("objects in scene: %zu, behaviours: %zu, routines: %zu\n", Engine::objectCount(),
                Engine::behaviourCount(), Engine::routineCount());
    std::printf("baseline (200 plain updates): %.2f us/frame\n", base * 1e6);
    std::printf("Engine::Tick:                 %.2f us/frame\n", tick * 1e6);
    // The tick also covers routines, animator and canvas, so this is not the movers' overhead
    // alone.
    std::printf("ratio tick/baseline:          %.1f\n", tick / base);
    return 0;
}

/*
 * Checks when routines resume from each kind of wait, how they nest, and what ends them. Starting
 * a routine runs it up to its first wait; after that the harness steps frames and the routine
 * resumes inside them. Tests follow the progress through marks and text logs, and through guard
 * objects whose destructor shows that a routine's frame was freed. A routine belongs to the
 * behaviour it was started on and ends when that object is deactivated or destroyed, while a
 * detached one runs until it is stopped or the engine is reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace engine;

namespace {
// Frame numbers and times at which a routine passed its steps.
struct Steps {
    // The two lists grow together: entry i of both belongs to the same mark.
    std::vector<long long> frames;
    std::vector<double> times;
    void Mark() {
        frames.push_back(Time::frameCount);
        times.push_back(Time::realtimeSinceStartup);
    }
};

// Its two timed waits mark a step before and after waiting, so one mark means still waiting and
// two mean done. The log places routine steps among the frame's callbacks.
class Host : public Behaviour {
public:
    Steps steps;
    std::vector<std::string> log;

    Routine WaitGame(double s) {
        steps.Mark();
        co_await WaitForSeconds{s};
        steps.Mark();
    }
    Routine WaitReal(double s) {
        steps.Mark();
        co_await WaitForSecondsRealtime{s};
        steps.Mark();
    }
    // n waits give n + 1 marks, the first of them before any wait.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            steps.Mark();
            co_await NextFrame{};
        }
        steps.Mark();
    }
    Routine Child(std::string tag, double s) {
        log.push_back(tag + " start");
        co_await WaitForSeconds{s};
        log.push_back(tag + " end");
    }
    Routine Parent() {
        log.push_back("parent start");
        // Awaiting the Routine itself runs the child as part of this one; it is never handed to
        // StartCoroutine.
        co_await Child("child", 0.5);
        log.push_back("parent after child");
        co_await Child("second", 0.25);
        log.push_back("parent end");
    }
    void Update() override { log.push_back("Update"); }
    void LateUpdate() override { log.push_back("LateUpdate"); }
};

// Counts its own destruction, so a test can see that a routine's frame was freed.
struct Guard {
    // Points outside the routine's frame, because the count is read after that frame has been
    // destroyed.
    int* count;
    explicit Guard(int* c) : count(c) {}
    // A copy would be destroyed as well and count the same frame twice.
    Guard(const Guard&) = delete;
    ~Guard() { ++*count; }
};

struct Routines : ::testing::Test {
    Harness h;
    Host* host = nullptr;
    // The host is there in every test, so it adds one to the object count, and its log gains an
    // Update and a LateUpdate in each frame.
    void SetUp() override { host = GameObject::Create("host")->AddComponent<Host>(); }
};
}  // namespace

TEST_F(Routines, StartRunsToTheFirstWaitAtOnce) {
    host->StartCoroutine(host->WaitGame(1.0));
    // No frame has run yet, so the mark was made inside StartCoroutine.
    EXPECT_EQ(host->steps.frames.size(), 1u);
}

TEST_F(Routines, WaitForSecondsFollowsGameTime) {
    struct Case {
        float timeScale;
        double wait;
        double realBefore;  // still waiting after this much real time
        double realAfter;   // done after this much
    };
    // A wait of 1 s of game time takes 1 / timeScale of real time: 1 s, 2 s and 0.5 s. Each case
    // looks 0.05 s before and after that moment.
    for (Case c : {Case{1.0f, 1.0, 0.95, 1.05}, Case{0.5f, 1.0, 1.95, 2.05}, Case{2.0f, 1.0, 0.45, 0.55}}) {
        Time::timeScale = c.timeScale;
        host->steps = {};
        host->StartCoroutine(host->WaitGame(c.wait));
        h.RunFor(c.realBefore, 100);
        EXPECT_EQ(host->steps.frames.size(), 1u) << "timeScale " << c.timeScale;
        h.RunFor(c.realAfter - c.realBefore, 100);
        EXPECT_EQ(host->steps.frames.size(), 2u) << "timeScale " << c.timeScale;
    }
}

TEST_F(Routines, WaitForSecondsStandsStillAtTimeScaleZeroButRealtimeGoesOn) {
    Time::timeScale = 0.0f;
    // A second host keeps the marks of the two waits apart.
    auto* other = GameObject::Create("other")->AddComponent<Host>();
    host->StartCoroutine(host->WaitGame(0.5));
    other->StartCoroutine(other->WaitReal(0.5));
    h.RunFor(3.0);
    EXPECT_EQ(host->steps.frames.size(), 1u) << "game time stands still";
    EXPECT_EQ(other->steps.frames.size(), 2u) << "real time does not";
    // A wait can end only when a frame comes round, so it may run over by up to one frame of 1/60
    // s.
    EXPECT_NEAR(other->steps.times[1] - other->steps.times[0], 0.5, 1.0 / 60 + 1e-9);
    Time::timeScale = 1.0f;
    // No game time passed during the 3 s at scale zero, so the whole 0.5 s is still to come.
    h.RunFor(0.55);
    EXPECT_EQ(host->steps.frames.size(), 2u);
}

TEST_F(Routines, RealtimeWaitIgnoresTimeScaleAndTheStepCap) {
    Time::timeScale = 0.25f;
    host->StartCoroutine(host->WaitReal(2.0));
    h.Frame(1.5);  // a hitch: game time is capped, real time is not
    EXPECT_EQ(host->steps.frames.size(), 1u);
    // 1.5 + 0.6 = 2.1 s of real time passes the 2 s. In game time, at scale 0.25, it would be
    // about 0.5 s at most, and the routine would still be waiting.
    h.Frame(0.6);
    EXPECT_EQ(host->steps.frames.size(), 2u);
}

TEST_F(Routines, EveryWaitLastsAtLeastOneFrame) {
    host->StartCoroutine(host->WaitGame(0.0));
    EXPECT_EQ(host->steps.frames.size(), 1u);
    h.Frame();
    ASSERT_EQ(host->steps.frames.size(), 2u);
    // Even a wait of zero seconds gives up the current frame; a loop around such a wait therefore
    // cannot hang a frame.
    EXPECT_EQ(host->steps.frames[1], host->steps.frames[0] + 1);
}

TEST_F(Routines, NextFrameResumesOncePerFrameAfterUpdate) {
    host->StartCoroutine(host->Frames(3));
    host->log.clear();
    // Writes into the host's log, so that its steps can be placed between the host's own
    // callbacks.
    struct Noter : Behaviour {
        Host* host;
        Routine Note() {
            for (;;) {
                co_await NextFrame{};
                host->log.push_back("routine");
            }
        }
    };
    auto* n = GameObject::Create("noter")->AddComponent<Noter>();
    n->host = host;
    n->StartCoroutine(n->Note());
    h.RunFrames(3);
    // The first mark is made before any frame, at count 0, and each of the three frames adds one
    // more.
    EXPECT_EQ(host->steps.frames, (std::vector<long long>{0, 1, 2, 3}));
    EXPECT_EQ(host->log, (std::vector<std::string>{"Update", "routine", "LateUpdate", "Update", "routine", "LateUpdate",
                                                   "Update", "routine", "LateUpdate"}));
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    struct EofHost : Behaviour {
        std::vector<std::string> log;
        void Update() override {
            // Starts the routine in frame 1 only; without the check every Update would add another
            // one.
            if (Time::frameCount == 1) StartCoroutine(Eof());
            log.push_back("Update");
        }
        void LateUpdate() override { log.push_back("LateUpdate"); }
        Routine Eof() {
            co_await EndOfFrame{};
            log.push_back("eof " + std::to_string(Time::frameCount));
            // This wait begins at the end of frame 1 and must last until the end of frame 2, not
            // finish again within the same frame.
            co_await EndOfFrame{};
            log.push_back("eof " + std::to_string(Time::frameCount));
        }
    };
    auto* e = GameObject::Create("eof")->AddComponent<EofHost>();
    h.RunFrames(2);
    EXPECT_EQ(e->log, (std::vector<std::string>{"Update", "LateUpdate", "eof 1", "Update", "LateUpdate", "eof 2"}));
}

TEST_F(Routines, WaitUntilChecksFromTheNextFrame) {
    struct Waiter : Behaviour {
        bool flag = false;
        int checks = 0;
        bool done = false;
        Routine Go() {
            // The condition is run once per frame while waiting, which the counter makes visible.
            co_await WaitUntil{[this] {
                ++checks;
                return flag;
            }};
            done = true;
        }
    };
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    w->flag = true;  // already true: still waits for the next frame
    w->StartCoroutine(w->Go());
    EXPECT_FALSE(w->done);
    // The condition is not even tried when the wait begins, so a flag that is already set saves no
    // time.
    EXPECT_EQ(w->checks, 0);
    h.Frame();
    EXPECT_TRUE(w->done);

    w->done = false;
    w->flag = false;
    w->checks = 0;
    w->StartCoroutine(w->Go());
    h.RunFrames(5);
    EXPECT_FALSE(w->done);
    EXPECT_EQ(w->checks, 5);
    w->flag = true;
    h.Frame();
    EXPECT_TRUE(w->done);
}

TEST_F(Routines, AwaitingARoutineRunsItInlineAndContinuesWhenItReturns) {
    host->StartCoroutine(host->Parent());
    // The host logs its own callbacks in every frame; they are taken out before each comparison,
    // so that only the routine's lines remain.
    std::erase(host->log, "Update");
    std::erase(host->log, "LateUpdate");
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent start", "child start"}));
    h.RunFor(0.45);
    std::erase(host->log, "Update");
    std::erase(host->log, "LateUpdate");
    // At 0.45 s the child's 0.5 s wait is still running, so nothing has been added.
    EXPECT_EQ(host->log.size(), 2u);
    h.RunFor(0.1);
    std::erase(host->log, "Update");
    std::erase(host->log, "LateUpdate");
    // The child's end, the parent's next step and the start of the second child all happen in one
    // go, without a frame between them.
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child",
                                                   "second start"}));
    h.RunFor(0.3);
    std::erase(host->log, "Update");
    std::erase(host->log, "LateUpdate");
    EXPECT_EQ(host->log.back(), "parent end");
}

TEST_F(Routines, AwaitingAStartedCoroutineWaitsForIt) {
    struct Pair : Behaviour {
        std::vector<std::string> log;
        Routine Slow() {
            co_await WaitForSeconds{1.0};
            log.push_back("slow done");
        }
        // Takes a handle to a routine that is already running. Waiting on it does not start it
        // again; it only holds this one back until the other has ended.
        Routine Waiter(Coroutine other) {
            co_await other;
            log.push_back("waiter done");
        }
    };
    auto* p = GameObject::Create("pair")->AddComponent<Pair>();
    Coroutine slow = p->StartCoroutine(p->Slow());
    EXPECT_TRUE(slow.running());
    p->StartCoroutine(p->Waiter(slow));
    h.RunFor(0.9);
    EXPECT_TRUE(p->log.empty());
    h.RunFor(0.2);
    // The waiter continues only after the routine it waits for has run its last line.
    EXPECT_EQ(p->log, (std::vector<std::string>{"slow done", "waiter done"}));
    EXPECT_FALSE(slow.running());
}

TEST_F(Routines, StopCoroutineEndsOneAndFreesItsFrame) {
    struct Stoppable : Behaviour {
        int freed = 0;
        int steps = 0;
        Routine Loop() {
            // The loop never returns, so this guard goes only when the routine's frame is
            // destroyed from outside.
            Guard g(&freed);
            for (;;) {
                ++steps;
                co_await WaitForSeconds{0.1};
            }
        }
    };
    auto* s = GameObject::Create("s")->AddComponent<Stoppable>();
    Coroutine a = s->StartCoroutine(s->Loop());
    // Both routines count into the same steps and freed fields.
    Coroutine b = s->StartCoroutine(s->Loop());
    h.RunFor(0.25);
    int before = s->steps;
    s->StopCoroutine(a);
    // The frame is freed within StopCoroutine itself, before another frame runs.
    EXPECT_EQ(s->freed, 1);
    EXPECT_FALSE(a.running());
    EXPECT_TRUE(b.running());
    h.RunFor(0.5);
    // Only b is left to raise the count, which shows that stopping a did not touch it.
    EXPECT_GT(s->steps, before);
    s->StopAllCoroutines();
    EXPECT_EQ(s->freed, 2);
    int after = s->steps;
    h.RunFor(0.5);
    EXPECT_EQ(s->steps, after);
    EXPECT_EQ(Engine::routineCount(), 0u);
}

TEST_F(Routines, StopAllFromInsideARoutineEndsItAtItsNextWait) {
    struct SelfStop : Behaviour {
        std::vector<std::string> log;
        Routine Go() {
            co_await NextFrame{};
            // The routine is running at this moment, so it cannot be cut off here: it goes on to
            // its next co_await and ends there.
            StopAllCoroutines();
            log.push_back("ran on to the wait");
            co_await NextFrame{};
            log.push_back("never");
        }
    };
    auto* s = GameObject::Create("s")->AddComponent<SelfStop>();
    s->StartCoroutine(s->Go());
    h.RunFrames(3);
    EXPECT_EQ(s->log, (std::vector<std::string>{"ran on to the wait"}));
}

TEST_F(Routines, DestroyingTheOwnerMidWaitEndsTheRoutineAndItsInnerRoutine) {
    struct Owner : Behaviour {
        // Both pointers lead to variables of the test, which are read after the owner has been
        // destroyed.
        int* freed;
        bool* resumed;
        Routine Inner() {
            Guard g(freed);
            co_await WaitForSeconds{1.0};
            *resumed = true;
        }
        Routine Outer() {
            Guard g(freed);
            // The inner routine is held by this await alone, so it has to go when the outer one
            // goes.
            co_await Inner();
            *resumed = true;
        }
    };
    int freed = 0;
    bool resumed = false;
    GameObject* go = GameObject::Create("owner");
    auto* o = go->AddComponent<Owner>();
    o->freed = &freed;
    o->resumed = &resumed;
    o->StartCoroutine(o->Outer());
    // Half of the 1 s wait has passed, so both routines are suspended when the owner goes.
    h.RunFor(0.5);
    Destroy(go);
    h.Frame();
    EXPECT_EQ(freed, 2) << "both frames were destroyed";
    // Runs past the moment at which the wait would have ended, to show that nothing wakes up late.
    h.RunFor(1.0);
    EXPECT_FALSE(resumed);
}

TEST_F(Routines, DestroyingItsOwnObjectFromInsideIsSafe) {
    struct Suicide : Behaviour {
        bool* after;
        Routine Go() {
            co_await NextFrame{};
            Destroy(gameObject());
            *after = true;  // still runs: the object goes at the end of the phase
            co_await NextFrame{};
            *after = false;
        }
    };
    bool after = false;
    auto* s = GameObject::Create("s")->AddComponent<Suicide>();
    s->after = &after;
    s->StartCoroutine(s->Go());
    h.RunFrames(3);
    // If the routine had resumed from its second wait, the flag would be false again.
    EXPECT_TRUE(after);
    EXPECT_EQ(Engine::objectCount(), 1u);  // the host only
}

TEST_F(Routines, DeactivatingTheOwnerEndsItsRoutinesAndStartingOnInactiveIsRefused) {
    host->StartCoroutine(host->WaitGame(0.5));
    host->gameObject()->SetActive(false);
    // Switching the object back on does not bring the routine back; it ended with the
    // deactivation.
    host->gameObject()->SetActive(true);
    h.RunFor(1.0);
    EXPECT_EQ(host->steps.frames.size(), 1u);

    host->gameObject()->SetActive(false);
    LogCapture logs;
    Coroutine c = host->StartCoroutine(host->WaitGame(0.1));
    // A refused start still returns a handle, one that reads as not running, and it logs a
    // message.
    EXPECT_FALSE(c.running());
    EXPECT_TRUE(logs.Contains("inactive"));

    // Disabling the behaviour alone does not stop its routines.
    host->gameObject()->SetActive(true);
    host->steps = {};
    host->StartCoroutine(host->WaitGame(0.2));
    host->SetEnabled(false);
    h.RunFor(0.3);
    // Unlike an inactive object, a disabled behaviour lets its routines run on, so the second mark
    // arrives.
    EXPECT_EQ(host->steps.frames.size(), 2u);
}

TEST_F(Routines, AwaitingAnOperationResumesOnTheMainThreadAfterCompletion) {
    struct Fetcher : Behaviour {
        AsyncOperation op;
        std::vector<std::string> log;
        Routine Go() {
            log.push_back("sent");
            co_await op;
            log.push_back("got " + std::to_string(Time::frameCount));
        }
    };
    auto* f = GameObject::Create("f")->AddComponent<Fetcher>();
    f->StartCoroutine(f->Go());
    h.RunFrames(2);
    EXPECT_EQ(f->log.size(), 1u);
    // The copy shares its state with the member: completing it wakes the routine that awaits the
    // original.
    AsyncOperation op = f->op;
    MainThread::Post([op] { op.Complete(); });  // as a network thread would
    h.Frame();
    // Two frames had passed; the posted call ran in the third, and the routine resumed in that
    // same frame.
    EXPECT_EQ(f->log, (std::vector<std::string>{"sent", "got 3"}));

    // An operation already finished does not wait at all.
    f->log.clear();
    // The operation stays completed, so the routine runs from start to end inside StartCoroutine,
    // with the frame count still at 3.
    f->StartCoroutine(f->Go());
    EXPECT_EQ(f->log, (std::vector<std::string>{"sent", "got 3"}));
}

TEST_F(Routines, AnErrorInARoutineIsLoggedAndEndsOnlyThatRoutine) {
    struct Thrower : Behaviour {
        bool caught = false;
        Routine Bad() {
            // The wait puts the error into a later frame, where the engine resumes the routine and
            // no caller of StartCoroutine could catch it.
            co_await NextFrame{};
            throw std::runtime_error("bad reply");
        }
        Routine Catcher() {
            try {
                // The inner routine's exception comes out of this co_await, so an ordinary try
                // block can handle it.
                co_await Bad();
            } catch (const std::exception&) {
                caught = true;
            }
        }
    };
    LogCapture logs;
    auto* t = GameObject::Create("t")->AddComponent<Thrower>();
    t->StartCoroutine(t->Bad());
    t->StartCoroutine(t->Catcher());
    host->StartCoroutine(host->Frames(3));
    h.RunFrames(4);
    EXPECT_TRUE(logs.Contains("bad reply"));
    EXPECT_TRUE(t->caught) << "an awaiting routine sees the inner routine's error";
    // Three waits give four marks, so the host's routine ran to its end next to the failing ones.
    EXPECT_EQ(host->steps.frames.size(), 4u);
}

TEST_F(Routines, DetachedRoutineOutlivesSceneObjectsUntilReset) {
    int steps = 0;
    // The counter comes in as a parameter because parameters are copied into the coroutine's
    // frame, while captures would stay in the lambda object and have to outlive the routine there.
    auto loop = [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await WaitForSecondsRealtime{1.0};
        }
    };
    Coroutine c = StartDetachedCoroutine(loop(&steps));
    h.RunFor(2.5);
    // Steps fall at the start and after about 1 s and 2 s; the next would come after 3 s.
    EXPECT_EQ(steps, 3);
    StopDetachedCoroutine(c);
    h.RunFor(2.0);
    EXPECT_EQ(steps, 3);
}

// A routine that another object started on a scene object (a loading bar's closing
// sequence, started by a loader kept across loads), the scene then changed by that loader:
// the routine goes with its object, and the frame phases after the change never reach back
// to the freed object (AddressSanitizer reported a use after free in the teardown here).
TEST_F(Routines, ARoutineGoesWithItsObjectWhenASceneChangeFreesIt) {
    struct Bar : Behaviour {
        // Points at a variable of the test, which can still be read after the bar has been freed.
        bool* hidden;
        Routine HideAfter(double s) {
            co_await WaitForSeconds{s};
            *hidden = true;
        }
    };
    struct Loader : Behaviour {
        ObjectRef<Bar> bar;
        Routine Go() {
            co_await NextFrame{};
            // The loader makes the call, but the routine belongs to the bar, so it has to end with
            // the bar although the loader lives on.
            bar->StartCoroutine(bar->HideAfter(1.0));
            SceneManager::LoadScene("Table");
        }
    };
    bool hidden = false;
    size_t tasksAtBuild = 0;
    SceneManager::RegisterScene("Splash", [&hidden] {
        auto* bar = GameObject::Create("LoadingScreen")->AddComponent<Bar>();
        bar->hidden = &hidden;
        GameObject* keeper = GameObject::Create("TableLoader");
        // Keeps the loader across the change of scene; the bar has no such protection and goes
        // with the old scene.
        DontDestroyOnLoad(keeper);
        auto* loader = keeper->AddComponent<Loader>();
        loader->bar = bar;
        loader->StartCoroutine(loader->Go());
    });
    SceneManager::RegisterScene("Table", [&tasksAtBuild] {
        // The old scene is torn down before its successor is built.
        tasksAtBuild = detail::W().tasks.size();
        // Work done while the table is built: a teardown pass walks the routines again.
        Destroy(GameObject::Create("scratch"));
    });
    SceneManager::LoadScene("Splash");
    h.Frame();
    ASSERT_EQ(SceneManager::GetActiveScene().name, "Splash");
    // The loader waits one frame before asking for the next scene, so a few frames are needed for
    // the change to happen.
    h.RunFrames(3);
    ASSERT_EQ(SceneManager::GetActiveScene().name, "Table");
    // The loader's own routine is not counted either: LoadScene was its last statement, so it had
    // already returned.
    EXPECT_EQ(tasksAtBuild, 0u) << "the bar's routine outlived the bar";
    // Twice as long as the bar's 1 s wait, so a routine that had survived would have set the flag
    // by now.
    h.RunFor(2.0);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(Engine::routineCount(), 0u);
}

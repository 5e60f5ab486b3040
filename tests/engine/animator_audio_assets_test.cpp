/*
 * Drives the animator, audio, application and asset systems through a Harness that advances the
 * engine by frames or by a span of time. Triggers, quit requests and asset loads are acted on when
 * a frame runs, so a check before Frame and one after it ask different things. Sound is judged by
 * what the null audio backend recorded, and log messages by a LogCapture, which is created just
 * before the calls whose messages matter.
 */
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/application.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/time.h"

using namespace engine;

namespace {
// The dice: idle until "Start", a 2.5 s tumble loop until a result trigger, then the result
// pose until "Reset".
std::shared_ptr<AnimatorController> DiceController() {
    auto c = std::make_shared<AnimatorController>();
    auto tumble = std::make_shared<AnimationClip>();
    tumble->length = 1.0f;
    tumble->loop = true;
    // One full turn about y in one second, so the angle can be worked out from the time: 0.25 s
    // gives 90 degrees.
    tumble->tracks.push_back({"", AnimationTrack::Property::LocalEuler, {{0, {0, 0, 0, 0}}, {1, {0, 360, 0, 0}}}});
    auto six = std::make_shared<AnimationClip>();
    six->length = 0.5f;
    six->tracks.push_back({"", AnimationTrack::Property::LocalPosition, {{0, {0, 1, 0, 0}}, {0.5f, {0, 0, 0, 0}}}});
    // Idle has no clip and is given its length directly. Six passes 0 along with a clip, and later
    // reports the clip's 0.5 s as its length.
    c->AddState("Idle", 1.0f, true)
        .AddState("Tumble", 0, true, tumble)
        .AddState("Six", 0, false, six)
        .AddParameter("Start", AnimatorParameterType::Trigger)
        .AddParameter("Reset", AnimatorParameterType::Trigger)
        .AddParameter("Result6", AnimatorParameterType::Trigger)
        .AddParameter("WinStack", AnimatorParameterType::Bool)
        .AddTransition({"", "Tumble", {{"Start"}}})
        .AddTransition({"Tumble", "Six", {{"Result6"}}})
        .AddTransition({"", "Idle", {{"Reset"}}});
    return c;
}

struct Table : Behaviour {
    // Shared by all instances, so it also counts an Awake on an object the test holds no pointer
    // to. It outlives a test and has to be set to zero before use.
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

struct Anim : ::testing::Test {
    Harness h;
    Animator* anim = nullptr;
    std::vector<std::string> entered;
    void SetUp() override {
        anim = GameObject::Create("dice1")->AddComponent<Animator>();
        anim->controller = DiceController();
        // Subscribed before the first frame, so that entering the start state is recorded as well;
        // the list of entered states begins with Idle for this reason.
        anim->stateEntered.Subscribe([this](const std::string& s) { entered.push_back(s); });
        h.Frame();
    }
};
}  // namespace

TEST_F(Anim, TriggersMoveThroughStatesAndAreConsumed) {
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetTrigger("Start");
    h.Frame();
    EXPECT_EQ(anim->currentState(), "Tumble");
    h.RunFor(0.25);
    // The 8 degrees allowed are about 0.022 s of turning, which leaves room for the frame in which
    // the state was entered.
    glm::vec3 e = anim->transform()->localEulerAngles();
    EXPECT_NEAR(e.y, 90.0f, 8.0f) << "the clip turns the die";
    h.RunFor(2.0);
    EXPECT_EQ(anim->currentState(), "Tumble") << "the start trigger was used up, the loop goes on";
    anim->SetTrigger(Animator::StringToHash("Result6"));
    h.Frame();
    EXPECT_EQ(anim->currentState(), "Six");
    EXPECT_NEAR(anim->GetCurrentStateLength(), 0.5f, 1e-6f);
    h.RunFor(1.0);
    EXPECT_NEAR(anim->transform()->localPosition().y, 0.0f, 1e-5f) << "a finished one-shot holds its last pose";
    EXPECT_GE(anim->GetCurrentNormalizedTime(), 1.0f);
    anim->SetTrigger("Reset");
    h.Frame();
    EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Tumble", "Six", "Idle"}));
}

TEST_F(Anim, TimeScaleSlowsAnimatorsAndUnknownParametersAreLogged) {
    anim->Play("Six");
    Time::timeScale = 0.5f;
    // Half a second at half speed is 0.25 s of animation, which is half of the 0.5 s clip: a
    // normalized time of 0.5.
    h.RunFor(0.5);
    EXPECT_NEAR(anim->GetCurrentNormalizedTime(), 0.5f, 0.05f);
    LogCapture logs;
    // Neither name is a declared parameter; "WinStack IPad" only resembles one. Each call logs one
    // message and the test goes on, so an unknown name is not fatal.
    anim->SetTrigger("Nope");
    anim->SetBool("WinStack IPad", true);
    EXPECT_EQ(logs.Count("no "), 2u);
    anim->SetBool("WinStack", true);
    EXPECT_TRUE(anim->GetBool("WinStack"));
    EXPECT_TRUE(anim->GetBool(Animator::StringToHash("WinStack")));
}

TEST_F(Anim, WinStackWaitsForTheStateLengthInARoutine) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Rest", 1, true)
        .AddState("Collect", 1.2f)
        .AddParameter("WinStack", AnimatorParameterType::Bool)
        .AddTransition({"Rest", "Collect", {{"WinStack", AnimatorCondition::Mode::If}}})
        .AddTransition({"Collect", "Rest", {{"WinStack", AnimatorCondition::Mode::IfNot}}});
    struct Stack : Behaviour {
        Animator* a;
        bool done = false;
        bool started = false;
        void Update() override {
            // The flag keeps Update from starting another copy of the routine on each later frame.
            if (!started) StartCoroutine(Go());
            started = true;
        }
        // The wait of one frame comes first because the animator changes state only after Update.
        // Read at once, the length would be that of Rest, 1 s, and not the 1.2 s of Collect.
        Routine Go() {
            a->SetBool("WinStack", true);
            co_await NextFrame{};
            co_await WaitForSeconds{a->GetCurrentStateLength()};
            a->SetBool("WinStack", false);
            done = true;
        }
    };
    GameObject* go = GameObject::Create("stack");
    auto* a = go->AddComponent<Animator>();
    a->controller = c;
    auto* s = go->AddComponent<Stack>();
    // The pointer has no initial value and the routine uses it in the first Update, so it must be
    // set before the first frame.
    s->a = a;
    h.Frame();  // the routine starts in Update; the animator moves later in the same frame
    EXPECT_EQ(a->currentState(), "Collect");
    h.Frame();  // next frame the routine reads the new state's length
    // 1.1 s is still short of the 1.2 s of Collect; the further 0.15 s makes 1.25 s and passes it.
    h.RunFor(1.1);
    EXPECT_FALSE(s->done);
    h.RunFor(0.15);
    EXPECT_TRUE(s->done);
    h.Frame();
    EXPECT_EQ(a->currentState(), "Rest");
}

TEST(AudioTest, SourcesPlayLoopStopAndFollowRealTime) {
    Harness h;
    auto* nb = Audio::nullBackend();
    ASSERT_NE(nb, nullptr);
    auto shake = AudioClip::Create("dice_shake_sound", std::vector<float>(44100, 0.0f));  // 1 s
    auto click = AudioClip::Create("buttonclick", std::vector<float>(4410, 0.0f));        // 0.1 s
    GameObject* go = GameObject::Create("fx");
    auto* loop = go->AddComponent<AudioSource>();
    loop->clip = shake;
    loop->loop = true;
    auto* one = go->AddComponent<AudioSource>();
    one->clip = click;
    EXPECT_NEAR(shake->length(), 1.0f, 1e-6f);

    loop->Play();
    one->PlayOneShot(click);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(one->isPlaying());
    // With game time stopped, the 0.1 s click must still end within 0.2 s. The 1 s loop then runs
    // for 3 s more, yet its play count stays 1: a repeat is not a new play.
    Time::timeScale = 0.0f;  // sound goes on in real time
    h.RunFor(0.2);
    EXPECT_FALSE(one->isPlaying());
    h.RunFor(3.0);
    EXPECT_TRUE(loop->isPlaying());
    loop->Stop();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(nb->PlayCount("dice_shake_sound"), 1);
    EXPECT_EQ(nb->StopCount("dice_shake_sound"), 1);
    EXPECT_EQ(nb->played(), (std::vector<std::string>{"dice_shake_sound", "buttonclick"}));

    loop->Play();
    // No Stop is called here; the second stop on record comes from the destruction of the object,
    // which is checked after a frame has run.
    Destroy(go);
    h.Frame();
    EXPECT_EQ(nb->StopCount("dice_shake_sound"), 2) << "a destroyed source falls silent";
    EXPECT_TRUE(nb->playingNow().empty());
}

TEST(AudioTest, PauseOfTheAppPausesSoundAndNotifiesBehaviours) {
    Harness h;
    struct Pausable : Behaviour {
        std::vector<bool> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p); }
    };
    // No frame runs between creation and the first notice, so a behaviour hears of a pause even
    // before its first Update. The repeated true changes nothing and is not passed on, which
    // leaves one true and one false.
    auto* p = GameObject::Create("p")->AddComponent<Pausable>();
    Application::NotifyPause(true);
    Application::NotifyPause(true);
    EXPECT_TRUE(Audio::nullBackend()->pausedAll);
    Application::NotifyPause(false);
    EXPECT_EQ(p->seen, (std::vector<bool>{true, false}));
}

TEST(ApplicationTest, QuitRunsOnApplicationQuitOnceAtTheEndOfTheFrame) {
    Harness h;
    struct Quitter : Behaviour {
        int quits = 0;
        bool askedInUpdate = false;
        void Update() override {
            if (!askedInUpdate) {
                askedInUpdate = true;
                Application::Quit();
            }
        }
        // -1 means that no LateUpdate has run yet. The first one stores the quit count as it
        // stands after Update in the same frame, so 0 shows that Quit only made a request and did
        // not call OnApplicationQuit itself.
        int quitsAtFirstLateUpdate = -1;
        void LateUpdate() override {
            if (quitsAtFirstLateUpdate < 0) quitsAtFirstLateUpdate = quits;
        }
        void OnApplicationQuit() override { ++quits; }
    };
    auto* q = GameObject::Create("q")->AddComponent<Quitter>();
    h.Frame();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(q->quitsAtFirstLateUpdate, 0) << "quit waits for the frame to end";
    EXPECT_EQ(q->quits, 1);
    // Asking again after the quit has been carried out must not call OnApplicationQuit a second
    // time.
    Application::Quit();
    h.Frame();
    EXPECT_EQ(q->quits, 1);
}

TEST(ApplicationTest, OpenUrlPassesOnlyWebLinks) {
    Harness h;
    std::vector<std::string> opened;
    Application::SetOpenURLHandler([&](const std::string& u) { opened.push_back(u); });
    LogCapture logs;
    Application::OpenURL("https://store.example.invalid/apps/sicbo");
    Application::OpenURL("file:///etc/passwd");
    Application::OpenURL("javascript:alert(1)");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.invalid/apps/sicbo"}));
    EXPECT_EQ(Application::openedURLs(), opened);
    EXPECT_TRUE(logs.Contains("not a web link"));
}

TEST(AssetsTest, LoadAsyncCompletesNextFrameAndReleaseDropsTheAsset) {
    Harness h;
    int made = 0;
    // The function runs when a load needs the asset, and the counter shows how often. It sets only
    // the colour; the name checked below is the key, given to the asset by the loading code.
    Assets::Register("floor/3", [&made] {
        ++made;
        auto m = std::make_shared<Material>();
        m->color = Color::green();
        return m;
    });
    auto handle = Assets::LoadAsync<Material>("floor/3");
    EXPECT_FALSE(handle.isDone());
    EXPECT_EQ(made, 0) << "nothing is made until the load runs";
    h.Frame();
    ASSERT_TRUE(handle.isDone());
    EXPECT_EQ(handle.status(), AssetStatus::Succeeded);
    ASSERT_NE(handle.Result(), nullptr);
    EXPECT_EQ(handle.Result()->color, Color::green());
    EXPECT_EQ(handle.Result()->name, "floor/3");
    EXPECT_EQ(Assets::HoldCount("floor/3"), 1);

    auto again = Assets::LoadAsync<Material>("floor/3");
    h.Frame();
    EXPECT_EQ(made, 1) << "a held asset is shared";
    // Each load holds the asset once, even when it is shared, so both handles have to be released
    // before the count reaches 0. Releasing also makes the handle itself invalid.
    Assets::Release(handle);
    Assets::Release(again);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(Assets::HoldCount("floor/3"), 0);
    auto third = Assets::LoadAsync<Material>("floor/3");
    h.Frame();
    EXPECT_EQ(made, 2) << "released by everyone, it is made anew";

    LogCapture logs;
    auto missing = Assets::LoadAsync<Material>("floor/99");
    // The third handle still holds floor/3 as a Material. Asking for the same key as a texture
    // gives null, not the material under a wrong type.
    auto wrongType = Assets::LoadAsync<Texture2D>("floor/3");
    h.Frame();
    EXPECT_EQ(missing.status(), AssetStatus::Failed);
    EXPECT_EQ(missing.Result(), nullptr);
    EXPECT_TRUE(logs.Contains("floor/99"));
    EXPECT_EQ(wrongType.Result(), nullptr);
}

TEST(AssetsTest, InstantiateAsyncCopiesThePrefabIntoTheScene) {
    Harness h;
    // The counter is static, so it starts from zero here, before the prefab is registered; an
    // Awake on the template would then show in the count.
    Table::awakes = 0;
    Assets::RegisterPrefab("table/0", [](GameObject& root) {
        root.AddComponent<Table>();
        GameObject::Create("felt", &root);
    });
    struct Loader : Behaviour {
        GameObject* table = nullptr;
        Routine Spawn() {
            InstanceHandle handle = Assets::InstantiateAsync("table/0", transform());
            // The routine is suspended until the instance exists, so table stays null up to then.
            // The two frames run below leave time for the load and for the routine to go on after
            // it.
            co_await handle;
            table = handle.Result();
        }
    };
    auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
    loader->StartCoroutine(loader->Spawn());
    h.RunFrames(2);
    ASSERT_NE(loader->table, nullptr);
    EXPECT_EQ(loader->table->transform()->parent(), loader->transform());
    EXPECT_EQ(loader->table->transform()->GetChild(0)->gameObject()->name, "felt");
    EXPECT_EQ(Table::awakes, 1) << "the template itself never wakes";
    EXPECT_EQ(GameObject::Find("felt"), loader->table->transform()->GetChild(0)->gameObject())
        << "templates are never found";
    EXPECT_EQ(FindObjectsOfType<Table>(true).size(), 1u);
}

/*
 * Checks how a scene load unfolds over frames: when it takes effect, which objects it destroys or
 * keeps, and the order of the callbacks. The fixture registers two scenes whose builders create an
 * object with a Marker, and the Marker callbacks and the activeSceneChanged subscriber append to
 * one shared events list, so that list shows how they interleave. A test asks SceneManager for a
 * scene, steps the Harness by a frame and then looks at the active scene, the events or the
 * objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

using namespace engine;

namespace {
std::vector<std::string> events;

class Marker : public Behaviour {
public:
    void Awake() override { events.push_back(name() + ".Awake"); }
    void Start() override { events.push_back(name() + ".Start"); }
    void OnDestroy() override { events.push_back(name() + ".OnDestroy"); }
};

struct Scenes : ::testing::Test {
    Harness h;
    void SetUp() override {
        // The list is global and outlives the fixture, so entries from the preceding test have to
        // go before a new one records.
        events.clear();
        SceneManager::RegisterScene("Home", [] { GameObject::Create("homeObj")->AddComponent<Marker>(); });
        SceneManager::RegisterScene("Table", [] { GameObject::Create("tableObj")->AddComponent<Marker>(); });
        SceneManager::activeSceneChanged.Subscribe(
            [](Scene from, Scene to) { events.push_back("changed " + from.name + "->" + to.name); });
    }
};
}  // namespace

TEST_F(Scenes, LoadReplacesObjectsKeepsDontDestroyOnLoadAndOrdersEvents) {
    ASSERT_TRUE(SceneManager::LoadScene("Home"));
    EXPECT_TRUE(events.empty()) << "a load takes effect in the next frame";
    h.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Home");

    GameObject* manager = GameObject::Create("manager");
    manager->AddComponent<Marker>();
    GameObject* managerChild = GameObject::Create("managerChild", manager);
    DontDestroyOnLoad(managerChild);  // keeps its whole root alive
    // The reference turns false once its object is destroyed, which a raw pointer could not show
    // after the load.
    ObjectRef<GameObject> home(GameObject::Find("homeObj"));
    ASSERT_TRUE(home);
    h.Frame();
    // The frame before this lets manager's Start run, so its entry is dropped here and the
    // comparison below sees the scene change alone.
    events.clear();

    SceneManager::LoadScene("Table");
    h.Frame();
    EXPECT_FALSE(home);
    EXPECT_EQ(GameObject::Find("manager"), manager);
    EXPECT_EQ(GameObject::Find("managerChild"), managerChild);
    ASSERT_NE(GameObject::Find("tableObj"), nullptr);
    // One frame destroys the old object, runs the builder, announces the change and only then
    // calls Start. The lack of manager.OnDestroy shows that the kept root was untouched.
    EXPECT_EQ(events, (std::vector<std::string>{"homeObj.OnDestroy", "tableObj.Awake", "changed Home->Table",
                                                "tableObj.Start"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Table");
}

TEST_F(Scenes, ObjectsCreatedByTheBuilderBelongToTheNewScene) {
    SceneManager::LoadScene("Home");
    h.Frame();
    auto roots = SceneManager::GetActiveScene().GetRootGameObjects();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name, "homeObj");
}

TEST_F(Scenes, AsyncLoadCompletesAfterTheSceneIsActive) {
    struct Loader : Behaviour {
        std::vector<std::string>* log;
        Routine Go() {
            AsyncOperation op = SceneManager::LoadSceneAsync("Table");
            co_await op;
            log->push_back("never: the loader belongs to the old scene");
        }
    };
    // Turns true when the callback finds Home already active, so it proves completion comes after
    // the switch.
    bool completedWithTable = false;
    AsyncOperation op = SceneManager::LoadSceneAsync("Home");
    op.OnCompleted([&] { completedWithTable = SceneManager::GetActiveScene().name == "Home"; });
    EXPECT_FALSE(op.isDone());
    h.Frame();
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(completedWithTable);

    std::vector<std::string> log;
    auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
    loader->log = &log;
    loader->StartCoroutine(loader->Go());
    // Enough frames for the load to finish and for a resumed routine to have written its line, so
    // an empty log means something.
    h.RunFrames(3);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Table");
    EXPECT_TRUE(log.empty()) << "a routine ends with its object when the scene goes";
}

TEST_F(Scenes, UnknownSceneIsRefusedWithALogLine) {
    LogCapture logs;
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    AsyncOperation op = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_TRUE(op.isDone()) << "nobody waits forever";
    h.Frame();
    EXPECT_NE(SceneManager::GetActiveScene().name, "Nowhere");
    // Two refusals, one from each kind of load, give one line apiece.
    EXPECT_EQ(logs.Count("Nowhere"), 2u);
}

TEST_F(Scenes, LoadAskedDuringUpdateFinishesThatFrameFirst) {
    struct Asker : Behaviour {
        int updates = 0;
        void Update() override {
            ++updates;
            SceneManager::LoadScene("Table");
        }
        void LateUpdate() override { events.push_back("asker.LateUpdate"); }
    };
    GameObject::Create("asker")->AddComponent<Asker>();
    h.Frame();
    // Had the load cut into the frame, LateUpdate would be missing or tableObj.Awake would be
    // listed. The switch comes in the second frame.
    EXPECT_EQ(events, (std::vector<std::string>{"asker.LateUpdate"}));
    h.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Table");
}

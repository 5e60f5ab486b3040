/*
 * Checks when the engine calls a component's lifecycle methods, and what happens to objects as
 * they are activated, copied, re-parented and destroyed. Recorder components append each callback
 * to one shared list; a test steps frames through the harness, takes the list and compares it with
 * the expected order. Awake, OnEnable and OnDisable show up at once when an object is built or
 * switched, while Start, the updates and the teardown after Destroy need a frame to run. A test
 * that skips taking the list sees the older calls in its next comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"

using namespace engine;

namespace {
// One list for all recorders, so that the order between different objects can be compared too.
std::vector<std::string> calls;

// Records every lifecycle callback as "<object>.<callback>".
class Recorder : public Behaviour {
public:
    void Awake() override { calls.push_back(name() + ".Awake"); }
    void OnEnable() override { calls.push_back(name() + ".OnEnable"); }
    void Start() override { calls.push_back(name() + ".Start"); }
    void Update() override { calls.push_back(name() + ".Update"); }
    void LateUpdate() override { calls.push_back(name() + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(name() + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(name() + ".OnDestroy"); }
};

// Publishes itself in a static pointer from Awake. A copy that wakes later takes the pointer over
// from its template, which lets a test see that the copy's Awake ran.
class Singleton : public Behaviour {
public:
    static inline Singleton* instance = nullptr;
    int value = 0;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        // Only the current holder clears the pointer; an older instance destroyed after a newer
        // one woke must not wipe the newer one's entry.
        if (instance == this) instance = nullptr;
    }
};

struct Lifecycle : ::testing::Test {
    Harness h;
    // Clearing before each test drops whatever was recorded after the previous test's last Take.
    void SetUp() override { calls.clear(); }
    // Hands out the calls made since the last Take and empties the list, so each comparison covers
    // one step only.
    std::vector<std::string> Take() {
        auto c = calls;
        calls.clear();
        return c;
    }
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(Lifecycle, OrderFromCreationToDestruction) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable"}));  // at once, not on the first frame

    h.Frame();
    EXPECT_EQ(Take(), (V{"a.Start", "a.Update", "a.LateUpdate"}));
    h.Frame();
    EXPECT_EQ(Take(), (V{"a.Update", "a.LateUpdate"}));

    Destroy(go);
    EXPECT_TRUE(calls.empty()) << "teardown waits for the end of the phase";
    h.Frame();
    // There is no Update here: a Destroy asked for between frames is carried out before the next
    // frame's updates.
    EXPECT_EQ(Take(), (V{"a.OnDisable", "a.OnDestroy"}));
    h.Frame();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Lifecycle, DestroyDuringUpdateSkipsTheRestOfTheFrame) {
    // Records nothing itself, so the list shows the victim's calls alone.
    struct Killer : Behaviour {
        GameObject* victim = nullptr;
        void Update() override { Destroy(victim); }
    };
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Recorder>();
    // Setting the victim after AddComponent is early enough, because Update does not run before
    // the frame.
    GameObject::Create("killer")->AddComponent<Killer>()->victim = victim;
    h.Frame();
    // The victim updated before the killer (creation order) but no LateUpdate after Destroy.
    EXPECT_EQ(Take(), (V{"victim.Awake", "victim.OnEnable", "victim.Start", "victim.Update", "victim.OnDisable",
                         "victim.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForActivationForAwakeAndStart) {
    GameObject* go = GameObject::Create("a");
    // The object must be inactive before the component is added, otherwise AddComponent would run
    // Awake and OnEnable on the spot.
    go->SetActive(false);
    go->AddComponent<Recorder>();
    h.Frame();
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable"}));
    h.Frame();
    EXPECT_EQ(Take(), (V{"a.Start", "a.Update", "a.LateUpdate"}));
    go->SetActive(false);
    EXPECT_EQ(Take(), (V{"a.OnDisable"}));
    go->SetActive(true);
    EXPECT_EQ(Take(), (V{"a.OnEnable"})) << "Awake and Start run once only";
    h.Frame();
    EXPECT_EQ(Take(), (V{"a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ParentDeactivationReachesChildren) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent);
    child->AddComponent<Recorder>();
    h.Frame();
    // Throws away the calls from creation and from the first frame, so that the next comparison
    // starts with the deactivation.
    Take();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf is the object's own flag, while activeInHierarchy also depends on its ancestors.
    // The child's own flag stays set, so reactivating the parent is enough to bring it back.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(Take(), (V{"c.OnDisable"}));
    h.Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(GameObject::Find("c"), nullptr) << "inactive objects are not found";
    parent->SetActive(true);
    EXPECT_EQ(GameObject::Find("c"), child);
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoUpdateAndNoStartUntilEnabled) {
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    // AddComponent has already woken and enabled the component when SetEnabled runs, which is why
    // a full enable and disable pair is recorded.
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    h.Frame();
    EXPECT_TRUE(Take().empty()) << "nothing runs while disabled";
    r->SetEnabled(true);
    h.Frame();
    // Start was put off, not dropped: it comes in the first frame after enabling. Awake is not
    // repeated.
    EXPECT_EQ(Take(), (V{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, SingletonInstanceIsClearedOnDestroy) {
    GameObject* go = GameObject::Create("single");
    auto* s = go->AddComponent<Singleton>();
    EXPECT_EQ(Singleton::instance, s);
    // The raw pointer s cannot tell that its object is gone; the reference can, so it is what the
    // test asks after the frame.
    ObjectRef<Singleton> ref(s);
    Destroy(go);
    h.Frame();
    EXPECT_EQ(Singleton::instance, nullptr);
    EXPECT_FALSE(ref) << "a reference reads null once the object is gone";
}

TEST_F(Lifecycle, InstantiateCopiesTreeComponentsAndSettings) {
    GameObject* templ = GameObject::Create("panel");
    templ->tag = "popup";
    templ->transform()->SetLocalPosition({1, 2, 3});
    // This sets Singleton::instance to the template's component, so the later check against the
    // copy's component proves that a second Awake ran.
    templ->AddComponent<Singleton>()->value = 42;
    GameObject* child = GameObject::Create("label", templ);
    child->transform()->SetLocalScale({2, 2, 2});
    GameObject* hidden = GameObject::Create("hidden", templ);
    // Switches off the child only, to show that the copy keeps each object's own active flag.
    hidden->SetActive(false);

    GameObject* holder = GameObject::Create("holder");
    GameObject* copy = Instantiate(templ, holder->transform());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, templ);
    EXPECT_EQ(copy->name, "panel");
    EXPECT_EQ(copy->tag, "popup");
    EXPECT_EQ(copy->transform()->parent(), holder->transform());
    // The local position is carried over as it stands; the new parent does not change it.
    EXPECT_EQ(copy->transform()->localPosition(), glm::vec3(1, 2, 3));
    // Children keep their order in the copy: "label" at index 0, "hidden" at index 1.
    ASSERT_EQ(copy->transform()->childCount(), 2);
    EXPECT_EQ(copy->transform()->GetChild(0)->gameObject()->name, "label");
    EXPECT_EQ(copy->transform()->GetChild(0)->localScale(), glm::vec3(2, 2, 2));
    EXPECT_FALSE(copy->transform()->GetChild(1)->gameObject()->activeSelf());
    auto* s = copy->GetComponent<Singleton>();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s, templ->GetComponent<Singleton>());
    EXPECT_EQ(s->value, 42);
    // Plain fields such as value are copied, but the link to the owning object must point at the
    // copy and not at the template.
    EXPECT_EQ(s->gameObject(), copy);
    EXPECT_EQ(Singleton::instance, s) << "the copy's Awake ran";

    // Changing the copy leaves the template alone.
    s->value = 7;
    copy->transform()->GetChild(0)->gameObject()->name = "renamed";
    EXPECT_EQ(templ->GetComponent<Singleton>()->value, 42);
    EXPECT_EQ(templ->transform()->GetChild(0)->gameObject()->name, "label");
}

TEST_F(Lifecycle, InstantiateRemapsReferencesIntoTheCopy) {
    struct Linked : Behaviour {
        GameObject* label = nullptr;
        GameObject* outside = nullptr;
        // Without this step the copied fields would still hold the template's pointers. Remap
        // replaces a pointer whose target was copied along with the tree and leaves any other as
        // it was: label changes, outside stays.
        void OnCloned(const CloneMap& map) override {
            map.Remap(label);
            map.Remap(outside);
        }
    };
    GameObject* other = GameObject::Create("other");
    GameObject* templ = GameObject::Create("t");
    auto* l = templ->AddComponent<Linked>();
    l->label = GameObject::Create("label", templ);
    l->outside = other;
    GameObject* copy = Instantiate(templ);
    auto* cl = copy->GetComponent<Linked>();
    EXPECT_EQ(cl->label, copy->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(cl->outside, other) << "a reference outside the copied tree is kept";
}

TEST_F(Lifecycle, InstantiateOfComponentReturnsTheCopysComponent) {
    GameObject* templ = GameObject::Create("t");
    templ->AddComponent<Recorder>();
    auto* second = templ->AddComponent<Singleton>();
    // Copying a component copies its whole object and returns the matching component of the copy.
    // The Recorder was added first so that the wanted component is not simply the first on the
    // object.
    Singleton* copied = Instantiate(second);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, second);
    EXPECT_EQ(copied->gameObject()->name, "t");
}

TEST_F(Lifecycle, InstantiateUnderInactiveParentDoesNotWake) {
    GameObject* holder = GameObject::Create("templates");
    holder->SetActive(false);
    GameObject* templ = GameObject::Create("t", holder);
    templ->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty());
    // The copy does not join its template under the inactive holder, which is why it can wake.
    GameObject* copy = Instantiate(templ);  // at the root: active
    EXPECT_TRUE(copy->activeInHierarchy());
    // Both objects are called "t", so it is the single pair of calls that shows only the copy
    // woke.
    EXPECT_EQ(Take(), (V{"t.Awake", "t.OnEnable"}));
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
    GameObject* go = GameObject::Create("toast");
    ObjectRef<GameObject> ref(go);
    Destroy(go, 2.0f);
    // 1.9 s is short of the 2 s delay; the further 0.2 s brings the total to 2.1 s and passes it.
    h.RunFor(1.9);
    EXPECT_TRUE(ref);
    h.RunFor(0.2);
    EXPECT_FALSE(ref);

    GameObject* slow = GameObject::Create("slow");
    ObjectRef<GameObject> slowRef(slow);
    Destroy(slow, 1.0f);
    Time::timeScale = 0.5f;
    h.RunFor(1.5);  // 0.75 s of game time
    EXPECT_TRUE(slowRef);
    // Adds 0.3 s of game time, 1.05 s in all, which passes the 1 s delay.
    h.RunFor(0.6);
    EXPECT_FALSE(slowRef);
}

TEST_F(Lifecycle, DestroyOfParentTakesChildrenAndComponentDestroyKeepsObject) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent);
    child->AddComponent<Recorder>();
    ObjectRef<GameObject> childRef(child);
    auto* r = parent->AddComponent<Recorder>();
    h.Frame();
    Take();
    Destroy(r);
    h.Frame();
    // The parent's component is torn down before the updates, and only that component: the child
    // still gets its Update and LateUpdate in the same frame.
    EXPECT_EQ(Take(), (V{"p.OnDisable", "p.OnDestroy", "c.Update", "c.LateUpdate"}));
    EXPECT_EQ(parent->GetComponent<Recorder>(), nullptr);
    Destroy(parent);
    h.Frame();
    EXPECT_FALSE(childRef);
    // Both objects are gone, although Destroy was called for the parent alone.
    EXPECT_EQ(Engine::objectCount(), 0u);
}

TEST_F(Lifecycle, FindByNamePathAndTag) {
    GameObject* root = GameObject::Create("Canvas");
    root->tag = "canvas";
    GameObject* panel = GameObject::Create("Panel", root);
    GameObject* button = GameObject::Create("Ok", panel);
    EXPECT_EQ(GameObject::Find("Ok"), button);
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Ok"), button);
    // Panel exists and is active, but it sits under Canvas, so a search among the roots misses it.
    EXPECT_EQ(GameObject::Find("/Panel"), nullptr) << "a leading slash asks for a root";
    EXPECT_EQ(GameObject::FindWithTag("canvas"), root);
    // The path starts below the transform it is called on, so Canvas itself is not part of it.
    EXPECT_EQ(root->transform()->Find("Panel/Ok"), button->transform());
    panel->SetActive(false);
    // The button's own flag is still set; it is the inactive parent that hides it from the search.
    EXPECT_EQ(GameObject::Find("Ok"), nullptr);
    EXPECT_EQ(root->transform()->Find("Panel/Ok"), button->transform()) << "a transform finds inactive children";
}

TEST_F(Lifecycle, SiblingOrderAndReparenting) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    a->transform()->SetPosition({10, 0, 0});
    b->transform()->SetPosition({1, 2, 3});
    // With true the world position is kept, so the local one is worked out anew: x becomes 1 - 10
    // = -9.
    b->transform()->SetParent(a->transform(), true);
    EXPECT_NEAR(glm::distance(b->transform()->position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    EXPECT_NEAR(b->transform()->localPosition().x, -9.0f, 1e-5f);
    GameObject* c = GameObject::Create("c", a);
    // c was added after b; moving it to the front pushes b from index 0 to index 1.
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(a->transform()->GetChild(0), c->transform());
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
    a->transform()->SetParent(c->transform());  // would be a loop: refused
    EXPECT_EQ(a->transform()->parent(), nullptr);
}

TEST_F(Lifecycle, CreatingObjectsInStartRunsTheirStartSameFrame) {
    struct Spawner : Behaviour {
        // The new object appears while the frame's Start calls are being made, and it must still
        // get its own Start before the Update of that frame.
        void Start() override { GameObject::Create("spawned")->AddComponent<Recorder>(); }
    };
    GameObject::Create("spawner")->AddComponent<Spawner>();
    h.Frame();
    EXPECT_EQ(Take(),
              (V{"spawned.Awake", "spawned.OnEnable", "spawned.Start", "spawned.Update", "spawned.LateUpdate"}));
}

// The reset tears down in bounded rounds; whatever the last round's OnDestroy made is freed
// without a teardown of its own, and a reference to it must still read as gone.
TEST_F(Lifecycle, AReferenceToAnObjectMadeDuringTheResetReadsAsGone) {
    // Each one that is destroyed creates the next, so a teardown that went on until nothing was
    // left would never end.
    struct Respawner : Behaviour {
        ObjectRef<GameObject>* last = nullptr;
        void OnDestroy() override {
            GameObject* next = GameObject::Create("respawned");
            // Handing the pointer on lets every generation overwrite the same reference, so at the
            // end it names the newest object, the one that got no teardown.
            next->AddComponent<Respawner>()->last = last;
            *last = next;
        }
    };
    // Lives in the test and not in a component, so it can still be read after the reset has freed
    // every object.
    ObjectRef<GameObject> last;
    GameObject::Create("first")->AddComponent<Respawner>()->last = &last;
    h.Frame();
    Engine::Reset();
    EXPECT_EQ(last.get(), nullptr);
    EXPECT_EQ(Engine::objectCount(), 0u);
}

/*
 * Runs the engine frame by frame and checks which component hooks fire, in what order, and how
 * activation, destruction, scene loads and templates change that. Recording components append
 * "id.Hook" strings to the shared g_log, and a test compares the log with the exact sequence it
 * expects. The engine is a singleton, so the fixture resets it around every test, and tests clear
 * the log between phases to see only the latest one. Objects that need an id or a state before
 * Awake are built inside a BuildScope, which holds Awake back until the scope closes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"

using namespace vx;

namespace {

// Shared by the recording components below. The order of entries is the thing under test, so most
// checks compare the whole vector and an extra hook fails them as surely as a missing one.
std::vector<std::string> g_log;

// Logs every hook under its id. The id has to be set before Awake runs, or the first entry would
// read ".Awake"; that is why probes are built inside a BuildScope.
struct Probe : Component {
    std::string id;
    void Awake() override { g_log.push_back(id + ".Awake"); }
    void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
    void Start() override { g_log.push_back(id + ".Start"); }
    void FixedUpdate() override { g_log.push_back(id + ".FixedUpdate"); }
    void Update() override { g_log.push_back(id + ".Update"); }
    void LateUpdate() override { g_log.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

// Creates another object from its Update, once.
struct Spawner : Component {
    // Keeps Update from creating another "S" object in each later frame, which would add entries
    // to the log.
    bool spawned = false;
    void Update() override {
        if (spawned) return;
        spawned = true;
        // Closes when Update returns, after the id is set, so Awake and OnEnable are logged as
        // "S.Awake" and "S.OnEnable" while the frame is still running.
        BuildScope b;
        auto* o = SceneObject::Create("spawned");
        auto* p = o->AddComponent<Probe>();
        p->id = "S";
    }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before the clear, so anything logged by objects going away in the reset is
        // dropped too.
        Engine::Get().Reset();
        g_log.clear();
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Advances 1/60 s. Whether a fixed step falls into it depends on Time::fixedDeltaTime, so
    // tests that compare FixedUpdate entries set that first: 1/60 gives one step a frame, 1 gives
    // none within a few frames.
    static void Frame() { Engine::Get().Frame(1.0 / 60.0); }
    static Probe* MakeProbe(const std::string& id, SceneObject* parent = nullptr) {
        BuildScope b;  // configure before Awake, as builders do
        auto* o = SceneObject::Create(id, parent);
        auto* p = o->AddComponent<Probe>();
        p->id = id;
        return p;
    }
};

// Awake and OnEnable belong to creation and are logged before any frame runs; Start waits for the
// first frame and comes ahead of its fixed step.
TEST_F(Lifecycle, HooksRunInFrameOrder) {
    MakeProbe("A");
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    g_log.clear();
    Time::fixedDeltaTime = 1.0f / 60.0f;  // exactly one fixed step a frame
    Frame();
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

// Per-frame hooks reach every component whose class (or a base class of it) overrides them,
// in the order the components were added, frame after frame, whatever else the others skip.
struct LateOnly : Component {
    void LateUpdate() override { g_log.push_back("L.LateUpdate"); }
};
struct Updating : Component {
    std::string id;
    void Update() override { g_log.push_back(id + ".Update"); }
};
// Overrides nothing itself, so its Update is found only if the search for overrides looks at base
// classes as well.
struct InheritsUpdate : Updating {};

TEST_F(Lifecycle, FrameHooksReachOverridesInOrderEveryFrame) {
    {
        BuildScope b;
        SceneObject* o = SceneObject::Create("mix");
        o->AddComponent<Updating>()->id = "U";
        o->AddComponent<LateOnly>();
        // Overrides no hook at all; it sits between the others to show that it neither adds an
        // entry nor disturbs their order.
        o->AddComponent<Component>();
        o->AddComponent<InheritsUpdate>()->id = "I";
    }
    Probe* late = MakeProbe("P");
    // Disabled before its first frame, so its Start is still owed when it is enabled further down.
    late->SetEnabled(false);
    // The four frames of this test add up to about 0.067 s, far below 1 s, so P never logs a
    // FixedUpdate.
    Time::fixedDeltaTime = 1.0f;  // no fixed step
    // The frame goes hook by hook, not component by component: L was added before I, yet I.Update
    // comes first because the Update pass ends before LateUpdate begins.
    const std::vector<std::string> frame = {"U.Update", "I.Update", "L.LateUpdate"};
    for (int i = 0; i < 3; ++i) {
        g_log.clear();
        Frame();
        EXPECT_EQ(g_log, frame) << "frame " << i;
    }
    // Disabled through the first frames, it still gets its hooks once enabled.
    late->SetEnabled(true);
    // Drops what enabling logged, leaving only the entries of the frame itself.
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"P.Start", "U.Update", "I.Update", "P.Update",
                                               "L.LateUpdate", "P.LateUpdate"}));
}

// A component switched off leaves the frame's work and comes back in its place among the
// others: switched on again during a pass, it is called in that pass when its place is still
// ahead, and from the next frame on when the pass is already past it.
struct Switcher : Component {
    std::string id;
    // Lets a test change other components in the middle of the Update pass, at this component's
    // place in it.
    std::function<void()> once;  // run from the next Update
    void Update() override {
        g_log.push_back(id + ".Update");
        // The callback is taken out before it runs, so it runs once and may itself set a new one.
        // A moved-from std::function has an unspecified value, hence the explicit nullptr.
        if (auto fn = std::move(once)) {
            once = nullptr;
            fn();
        }
    }
};

// Runs one script for three ways of switching B off. The update order is A, B, Z, so a callback in
// A acts before B's place in the pass and one in Z acts after it.
TEST_F(Lifecycle, SwitchedBackOnComponentsRunInTheirPlace) {
    struct Case {
        const char* name;
        // Switches B, its object or its parent on or off; the rest of the test does not know
        // which.
        std::function<void(Switcher*, bool on)> set;
    };
    const Case cases[] = {
        {"disabled", [](Switcher* s, bool on) { s->SetEnabled(on); }},
        {"object off", [](Switcher* s, bool on) { s->sceneObject()->SetActive(on); }},
        {"parent off", [](Switcher* s, bool on) { s->sceneObject()->parent()->SetActive(on); }},
    };
    using Log = std::vector<std::string>;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the objects of the previous case, so a, b and z must be made anew below before
        // they are used.
        Engine::Get().Reset();
        Switcher *a, *b, *z;
        {
            BuildScope build;
            auto make = [](const char* id, SceneObject* parent) {
                auto* s = SceneObject::Create(id, parent)->AddComponent<Switcher>();
                s->id = id;
                return s;
            };
            a = make("A", nullptr);
            // Only B gets a parent. Switching "holder" off therefore stops B and leaves A and Z
            // running.
            b = make("B", SceneObject::Create("holder"));
            z = make("Z", nullptr);
        }
        Time::fixedDeltaTime = 1.0f;  // no fixed steps
        // Lets all three run once first, so the checks below are about coming back and not about a
        // first Start.
        Frame();
        c.set(b, false);
        for (int i = 0; i < 3; ++i) {
            g_log.clear();
            Frame();
            EXPECT_EQ(g_log, (Log{"A.Update", "Z.Update"}));
        }
        // The lambda captures by reference; that holds because it runs inside the Frame call two
        // lines down, while c and b are still in scope.
        a->once = [&] { c.set(b, true); };  // ahead of B's place
        g_log.clear();
        Frame();
        EXPECT_EQ(g_log, (Log{"A.Update", "B.Update", "Z.Update"}));

        c.set(b, false);
        // A whole frame without B, so that B is really out of the pass before Z switches it on
        // again.
        Frame();
        z->once = [&] { c.set(b, true); };  // behind it
        g_log.clear();
        Frame();
        EXPECT_EQ(g_log, (Log{"A.Update", "Z.Update"}));
        g_log.clear();
        Frame();
        // B comes back between A and Z and not at the end, although it was the last to be switched
        // on.
        EXPECT_EQ(g_log, (Log{"A.Update", "B.Update", "Z.Update"})) << "in its place";
        // Switched off and on again within one pass, it runs in its place once.
        a->once = [&] {
            // Off and on while B's place is still ahead: B must neither be lost for this pass nor
            // be entered twice.
            c.set(b, false);
            c.set(b, true);
        };
        g_log.clear();
        Frame();
        EXPECT_EQ(g_log, (Log{"A.Update", "B.Update", "Z.Update"}));
    }
}

// Awake is postponed, not skipped: neither the end of the build scope nor a frame brings it while
// the object is inactive. The first activation calls it at once, and later ones bring only
// OnEnable.
TEST_F(Lifecycle, InactiveObjectAwakesOnFirstActivation) {
    SceneObject* o;
    {
        BuildScope b;
        o = SceneObject::Create("B");
        // Switched off inside the scope; after it, Awake would already have run.
        o->SetActive(false);
        o->AddComponent<Probe>()->id = "B";
    }
    Frame();
    EXPECT_TRUE(g_log.empty());
    o->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B.Awake", "B.OnEnable"}));
    g_log.clear();
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B.OnDisable", "B.OnEnable"}));
}

// A component that could not start (its object or a parent off, itself disabled) starts in
// the first frame after it can run, however many frames it waited.
TEST_F(Lifecycle, StartWaitsUntilTheComponentCanRun) {
    struct Case {
        const char* name;
        // Both take the probe and its parent, so that one signature serves every case; hold makes
        // the probe unable to run and release undoes that.
        std::function<void(Probe*p, SceneObject*parent)> hold, release;
    };
    const Case cases[] = {
        {"object off", [](Probe* p, SceneObject*) { p->sceneObject()->SetActive(false); },
         [](Probe* p, SceneObject*) { p->sceneObject()->SetActive(true); }},
        {"parent off", [](Probe*, SceneObject* parent) { parent->SetActive(false); },
         [](Probe*, SceneObject* parent) { parent->SetActive(true); }},
        {"component disabled", [](Probe* p, SceneObject*) { p->SetEnabled(false); },
         [](Probe* p, SceneObject*) { p->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        g_log.clear();
        SceneObject* parent;
        Probe* p;
        {
            BuildScope b;
            parent = SceneObject::Create("parent");
            p = MakeProbe("W", parent);
            // Applied before the scope closes, so there is no moment at which the probe could have
            // run.
            c.hold(p, parent);
        }
        Time::fixedDeltaTime = 1.0f;  // no fixed steps
        for (int i = 0; i < 3; ++i) Frame();
        // Counts one entry instead of comparing the whole log, so the check does not depend on
        // which other hooks a case fires.
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "W.Start"), 0);
        c.release(p, parent);
        Frame();
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "W.Start"), 1);
        // The first Update comes in the same frame as the late Start, not one frame after it.
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "W.Update"), 1);
        Frame();
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "W.Start"), 1) << "once";
    }
}

// Switching the parent off leaves the child's own flag alone: activeSelf stays true while
// activeInHierarchy turns false. OnDisable runs at once, parent before child.
TEST_F(Lifecycle, ParentDeactivationReachesChildren) {
    Probe* parent = MakeProbe("P");
    Probe* child = MakeProbe("C", parent->sceneObject());
    g_log.clear();
    parent->sceneObject()->SetActive(false);
    EXPECT_FALSE(child->sceneObject()->activeInHierarchy());
    EXPECT_TRUE(child->sceneObject()->activeSelf());
    EXPECT_EQ(g_log, (std::vector<std::string>{"P.OnDisable", "C.OnDisable"}));
    Frame();
    EXPECT_EQ(g_log.size(), 2u) << "inactive objects get no Update";
}

// The LateUpdate pass of the first frame still lies ahead when S is made, yet S is left out of it
// as well; its Start and per-frame hooks all begin with the second frame.
TEST_F(Lifecycle, ObjectsCreatedDuringAFrameStartNextFrame) {
    SceneObject::Create("spawner")->AddComponent<Spawner>();
    Frame();
    // S was made during Update: awake at once, no Update in the frame that made it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"S.Awake", "S.OnEnable"}));
    g_log.clear();
    Time::fixedDeltaTime = 1.0f;  // no fixed step this frame
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"S.Start", "S.Update", "S.LateUpdate"}));
}

// Destroying an object takes its children along. The two refs cover a component on the object
// itself and the object of its child.
TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndRefsEmpty) {
    Probe* a = MakeProbe("A");
    Probe* child = MakeProbe("C", a->sceneObject());
    Ref<Probe> ra(a);
    Ref<SceneObject> rc(child->sceneObject());
    g_log.clear();
    Destroy(a->sceneObject());
    EXPECT_TRUE(ra) << "still there until the end of the frame";
    EXPECT_EQ(SceneObject::Find("A"), nullptr) << "finds skip objects being destroyed";
    Time::fixedDeltaTime = 1.0f;
    // After this frame a and child dangle, so only the refs and the log are read. The log has no
    // Start or Update, as objects waiting to be destroyed get no frame hooks.
    Frame();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.OnDisable", "A.OnDestroy", "C.OnDisable",
                                               "C.OnDestroy"}));
    EXPECT_EQ(Engine::Get().ComponentCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
    Probe* a = MakeProbe("A");
    Ref<Probe> ra(a);
    Destroy(a->sceneObject(), 0.5f);
    // 29 frames are about 0.483 s, just short of the 0.5 s delay.
    for (int i = 0; i < 29; ++i) Frame();
    EXPECT_TRUE(ra);
    Time::timeScale = 0.0f;
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_TRUE(ra) << "delay stands still at time scale 0";
    Time::timeScale = 1.0f;
    // Frame 30 lands right on 0.5 s, where rounding could go either way; frame 31, at about 0.517
    // s, is clearly past it.
    Frame();
    Frame();
    EXPECT_FALSE(ra);
}

// Passing the component instead of its object removes just that component; the object stays and
// can still be found by name.
TEST_F(Lifecycle, DestroyComponentOnly) {
    Probe* a = MakeProbe("A");
    SceneObject* o = a->sceneObject();
    Destroy(a);
    Frame();
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_NE(SceneObject::Find("A"), nullptr);
}

TEST_F(Lifecycle, FindsByNameTagTypeAndInactive) {
    Probe* a = MakeProbe("Root");
    Probe* b = MakeProbe("Child", a->sceneObject());
    b->sceneObject()->SetTag("Moneda");
    Probe* c = MakeProbe("Hidden", a->sceneObject());
    c->sceneObject()->SetTag("Moneda");
    c->sceneObject()->SetActive(false);

    EXPECT_EQ(SceneObject::Find("Child"), b->sceneObject());
    // A slash makes the name a path from parent to child.
    EXPECT_EQ(SceneObject::Find("Root/Child"), b->sceneObject());
    EXPECT_EQ(SceneObject::Find("Hidden"), nullptr);
    EXPECT_EQ(SceneObject::FindIncludingInactive("Hidden"), c->sceneObject());
    EXPECT_EQ(SceneObject::FindGameObjectsWithTag("Moneda").size(), 1u);
    EXPECT_EQ(SceneObject::FindGameObjectsWithTag("Moneda", true).size(), 2u);
    // FindChild sees inactive children without being asked to, unlike Find.
    EXPECT_EQ(a->sceneObject()->FindChild("Hidden"), c->sceneObject());
    // The object's own Probe counts too: Root and Child make 2, and the inactive Hidden makes 3.
    EXPECT_EQ(a->sceneObject()->GetComponentsInChildren<Probe>().size(), 2u);
    EXPECT_EQ(a->sceneObject()->GetComponentsInChildren<Probe>(true).size(), 3u);
    EXPECT_EQ(SceneObject::FindObjectsOfType<Probe>().size(), 2u);
    EXPECT_EQ(SceneObject::FindObjectsOfType<Probe>(true).size(), 3u);
    // The search starts at the object itself, so it yields b and not the Probe on Root.
    EXPECT_EQ(b->sceneObject()->GetComponentInParent<Probe>(), b);
}

TEST_F(Lifecycle, TransformHierarchyKeepsWorldPose) {
    auto* parent = SceneObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(EulerDegrees(0, 90, 0));
    auto* child = SceneObject::Create("child");
    child->transform()->SetPosition({10, 0, 5});
    // Keeps the world pose by default and works out new local values. The child is (0, 0, 5) from
    // the parent in world space; undoing the parent's 90 degree turn about Y takes +Z to -X, which
    // gives (-5, 0, 0).
    child->transform()->SetParent(parent->transform());
    EXPECT_NEAR(glm::distance(child->transform()->position(), Vector3(10, 0, 5)), 0.0f, 1e-5f);
    // Forward of the parent is +X after a 90 degree turn about Y.
    EXPECT_NEAR(glm::distance(parent->transform()->forward(), Vector3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(child->transform()->localPosition(), Vector3(-5, 0, 0)), 0.0f, 1e-5f);
    // With false the local values are kept instead, so the old local (-5, 0, 0) becomes the world
    // position and the child jumps there from (10, 0, 5).
    child->transform()->SetParent(nullptr, false);
    EXPECT_NEAR(glm::distance(child->transform()->position(), Vector3(-5, 0, 0)), 0.0f, 1e-5f);
}

TEST_F(Lifecycle, DontDestroyOnLoadSurvivesSceneLoads) {
    SceneManager::Register("One", [](Scene&) { SceneObject::Create("inOne"); });
    SceneManager::Register("Two", [](Scene&) { SceneObject::Create("inTwo"); });
    ASSERT_TRUE(SceneManager::LoadScene("One"));
    // Made while "One" is active, so it lives through the same load that removes inOne.
    Probe* keeper = MakeProbe("Keeper");
    Ref<Probe> rk(keeper);
    DontDestroyOnLoad(keeper->sceneObject());
    ASSERT_TRUE(SceneManager::LoadScene("Two"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Two");
    EXPECT_TRUE(rk);
    EXPECT_EQ(SceneObject::Find("inOne"), nullptr);
    EXPECT_NE(SceneObject::Find("inTwo"), nullptr);
    EXPECT_NE(SceneObject::Find("Keeper"), nullptr);
}

TEST_F(Lifecycle, UnknownSceneChangesNothing) {
    SceneManager::Register("One", [](Scene&) { SceneObject::Create("inOne"); });
    SceneManager::LoadScene("One");
    Log::Capture log;
    EXPECT_FALSE(SceneManager::LoadScene("Nope"));
    // A failed async load still returns an operation, with failed set at once, so callers can read
    // it without waiting for a frame.
    auto op = SceneManager::LoadSceneAsync("Nope");
    EXPECT_TRUE(op->failed);
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "One");
    EXPECT_NE(SceneObject::Find("inOne"), nullptr);
    EXPECT_TRUE(log.Contains("no scene named 'Nope'"));
}

TEST_F(Lifecycle, AsyncLoadHoldsAtNinetyUntilAllowed) {
    SceneManager::Register("Next", [](Scene&) {
        auto* o = SceneObject::Create("nextRoot");
        o->AddComponent<Probe>()->id = "N";
    });
    auto op = SceneManager::LoadSceneAsync("Next");
    // Has to be set before the first frame, or the load could go on to activate during the frames
    // below.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress, 0.0f);
    // More frames than the load needs: progress stops at 0.9 and stays there until activation is
    // allowed.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneObject::Find("nextRoot"), nullptr) << "not active before activation";
    EXPECT_TRUE(g_log.empty()) << "no Awake before activation";
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Next");
    // N wakes in the activating frame but has no Start entry yet.
    EXPECT_EQ(g_log, (std::vector<std::string>{"N.Awake", "N.OnEnable"}));
}

// A reset starts a new run: a load still pending from the last one never activates.
TEST_F(Lifecycle, ResetForgetsLoadsStillPending) {
    SceneManager::Register("Next", [](Scene&) { SceneObject::Create("nextRoot"); });
    auto op = SceneManager::LoadSceneAsync("Next");
    op->allowSceneActivation = false;
    Frame();
    Engine::Get().Reset();
    // The caller's handle outlives the reset, but allowing activation on it now must not reach the
    // new run.
    op->allowSceneActivation = true;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(SceneObject::Find("nextRoot"), nullptr);
    EXPECT_NE(SceneManager::ActiveSceneName(), "Next");
}

TEST_F(Lifecycle, TemplateConfiguresBeforeAwake) {
    struct Configured : Component {
        int value = 0;
        // Starts at -1 so that a failure tells its cause: -1 means Awake never ran, 0 that it ran
        // before the builder set the value.
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    // The builder opens no BuildScope of its own; seeing 7 in Awake shows that Instantiate holds
    // Awake back until the builder is done.
    Template t("thing", [](SceneObject* parent) {
        auto* o = SceneObject::Create("thing", parent);
        o->AddComponent<Configured>()->value = 7;
        return o;
    });
    auto* root = SceneObject::Create("root");
    // The quaternion is the identity, as glm takes w first.
    SceneObject* made = Instantiate(t, {1, 2, 3}, Quaternion(1, 0, 0, 0), root);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetComponent<Configured>()->seenInAwake, 7);
    EXPECT_EQ(made->parent(), root);
    EXPECT_NEAR(made->transform()->position().y, 2.0f, 1e-6f);
    Log::Capture log;
    EXPECT_EQ(Instantiate(Template{}), nullptr);
    EXPECT_TRUE(log.Contains("empty template"));
}

}  // namespace

namespace {

// Destroys another object when it goes, as panels that clean up after themselves do.
struct TakesAlong : vx::Component {
    // A Ref and not a raw pointer, because the other object may already be gone when OnDestroy
    // runs.
    vx::Ref<vx::SceneObject> other;
    void OnDestroy() override { vx::Destroy(other.get()); }
};

// The objects a and b refer to each other, so whichever goes first asks for the other's
// destruction in the middle of the unload. The frame after the load then works through the destroy
// queue, which must not hold objects that were already freed with their scene.
TEST_F(Lifecycle, DestroyFromOnDestroyDuringSceneUnloadIsSafe) {
    vx::SceneManager::Register("Busy", [](vx::Scene&) {
        auto* a = vx::SceneObject::Create("a");
        auto* b = vx::SceneObject::Create("b");
        a->AddComponent<TakesAlong>()->other = b;
        b->AddComponent<TakesAlong>()->other = a;
    });
    vx::SceneManager::Register("Calm", [](vx::Scene&) { vx::SceneObject::Create("c"); });
    vx::SceneManager::LoadScene("Busy");
    Frame();
    vx::SceneManager::LoadScene("Calm");  // ASan: the queued objects went with their scene
    Frame();
    EXPECT_NE(vx::SceneObject::Find("c"), nullptr);
    EXPECT_EQ(vx::SceneObject::Find("a"), nullptr);
}

}  // namespace

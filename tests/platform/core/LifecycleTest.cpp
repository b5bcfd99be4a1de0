/*
 * Pins down which lifecycle hooks a component gets, how often and in what order. Probe components
 * append "id:hook" strings to one list held by the fixture; a test steps frames through the
 * harness and compares that list, or counts taken from it, with what it expects. Callbacks on a
 * probe let a test create, destroy or toggle things in the middle of a hook. Destroy requests take
 * effect at the end of a frame, so many tests look both before and after that point. The rest
 * covers lookups, transforms, Ref handles and the per-class hook masks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Harness.h"

namespace {

using Calls = std::vector<std::string>;

// Records every hook into a shared list, "<id>:<hook>", to compare with the expected sequence.
class Probe : public Component {
public:
    // Only a reference to the list is kept, which is what lets several probes write one common
    // sequence.
    Probe(Calls& calls, std::string id) : calls_(calls), id_(std::move(id)) {}

    // Each callback runs after its own hook has been recorded, so whatever it triggers shows up
    // later in the list. An empty one is skipped.
    std::function<void(Probe&)> onAwake, onUpdate, onLate, onDestroyed;

    void awake() override {
        rec("awake");
        if (onAwake) onAwake(*this);
    }
    void onEnable() override { rec("onEnable"); }
    void onDisable() override { rec("onDisable"); }
    void start() override { rec("start"); }
    void update(float) override {
        rec("update");
        if (onUpdate) onUpdate(*this);
    }
    void fixedUpdate() override { rec("fixedUpdate"); }
    void lateUpdate() override {
        rec("lateUpdate");
        if (onLate) onLate(*this);
    }
    void onDestroy() override {
        rec("onDestroy");
        if (onDestroyed) onDestroyed(*this);
    }
    void rec(const std::string& hook) { calls_.push_back(id_ + ":" + hook); }

    // Scans for the whole "id:hook" string, so it covers only what was recorded since the list was
    // last cleared, and probes sharing an id are counted together.
    int count(const std::string& hook) const {
        int n = 0;
        for (auto& c : calls_)
            if (c == id_ + ":" + hook) ++n;
        return n;
    }

private:
    Calls& calls_;
    std::string id_;
};

// Started outside a frame, this resumes in the very next frame, between update and lateUpdate. The
// coroutine keeps only a reference, so the probe must still be alive when it resumes.
Routine markNextFrame(Probe& p) {
    co_await nextFrame();
    p.rec("routine");
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.load(R"({"objects": []})")); }
    Scene& scene() { return h.scene(); }
    // On an active object awake and onEnable are already recorded when this returns, without any
    // frame being run.
    Probe& probe(GameObject& o, const std::string& id) { return o.addComponent<Probe>(calls, id); }

    Calls calls;  // outlives the harness: the scene's last hooks still write here
    Harness h;
};

TEST_F(Lifecycle, OneFrameRunsTheHooksInEngineOrder) {
    GameObject& a = scene().createObject("A");
    Probe& p = probe(a, "A");
    p.startRoutine(markNextFrame(p));
    // Posted work waits for the next frame and runs there ahead of start.
    h.engine().post([&] { calls.push_back("event"); });
    h.frames(1, 0.02f);  // exactly one fixed step
    // Set between the two frames, so the first one runs undisturbed and the request comes from the
    // second frame's lateUpdate. onDisable and onDestroy then close that same frame.
    p.onLate = [&](Probe& self) { self.scene().destroy(self.gameObject()); };
    h.frames(1, 0.02f);

    // The first frame reaches from "event" to the first lateUpdate. The second has no start, since
    // that hook runs once.
    const Calls expected = {"A:awake",      "A:onEnable",  "event",        "A:start",       "A:fixedUpdate",
                            "A:update",     "A:routine",   "A:lateUpdate", "A:fixedUpdate", "A:update",
                            "A:lateUpdate", "A:onDisable", "A:onDestroy"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(scene().find("A"), nullptr);
}

TEST_F(Lifecycle, FixedStepsPerFrameFollowScaledTime) {
    GameObject& a = scene().createObject("A");
    Probe& p = probe(a, "A");
    h.frames(1, 0.05f);  // 2.5 steps due: two now, the half carries over
    EXPECT_EQ(p.count("fixedUpdate"), 2);
    h.frames(1, 0.05f);
    // The half step carried over plus another 2.5 makes three whole steps, 2 + 3 = 5, while update
    // and lateUpdate stay at one call a frame.
    EXPECT_EQ(p.count("fixedUpdate"), 5);
    EXPECT_EQ(p.count("update"), 2);
    EXPECT_EQ(p.count("lateUpdate"), 2);
}

// Totals for a whole case, including the awake and onEnable that come from adding the probe before
// act runs.
struct Counts {
    int awake, enable, disable;
};

struct ActivationCase {
    const char* name;
    // Builds parent P with child C (probe on C); then changes activation.
    std::function<void(GameObject& parent, GameObject& child, Probe& probe)> act;
    Counts expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a case by its name in
// failure messages.
void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class ActivationHooks : public Lifecycle, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(ActivationHooks, EnableAndDisableMatchEveryChange) {
    GameObject& parent = scene().createObject("P");
    GameObject& child = scene().createObject("C", &parent);
    Probe& p = probe(child, "C");
    GetParam().act(parent, child, p);
    Counts c = GetParam().expected;
    EXPECT_EQ(p.count("awake"), c.awake);
    EXPECT_EQ(p.count("onEnable"), c.enable);
    EXPECT_EQ(p.count("onDisable"), c.disable);
    // Matched pairs: the component is live exactly when the last change left it enabled.
    EXPECT_EQ(p.isActiveAndEnabled(), c.enable > c.disable);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ActivationHooks,
    ::testing::Values(ActivationCase{"AddedToActiveObject", [](GameObject&, GameObject&, Probe&) {}, {1, 1, 0}},
                      ActivationCase{"ObjectOffAndOn",
                                     [](GameObject&, GameObject& c, Probe&) {
                                         c.setActive(false);
                                         c.setActive(true);
                                     },
                                     {1, 2, 1}},
                      ActivationCase{"RepeatedSameValueIsNoChange",
                                     [](GameObject&, GameObject& c, Probe&) {
                                         // The object is already active, so this fires nothing.
                                         // The first switch to false gives the one onDisable and
                                         // the second gives none.
                                         c.setActive(true);
                                         c.setActive(false);
                                         c.setActive(false);
                                     },
                                     {1, 1, 1}},
                      ActivationCase{"ParentOffAndOn",
                                     [](GameObject& p, GameObject&, Probe&) {
                                         // The probe sits on the child, so its hooks follow the
                                         // parent's state as well as that of its own object.
                                         p.setActive(false);
                                         p.setActive(true);
                                     },
                                     {1, 2, 1}},
                      ActivationCase{"ParentTogglesWhileChildIsOff",
                                     [](GameObject& p, GameObject& c, Probe&) {
                                         // This is the only change the probe notices. With the
                                         // child itself off, the parent's two switches leave the
                                         // effective state as it was.
                                         c.setActive(false);
                                         p.setActive(false);
                                         p.setActive(true);
                                     },
                                     {1, 1, 1}},
                      ActivationCase{"ChildOnWhileParentIsOff",
                                     [](GameObject& p, GameObject& c, Probe&) {
                                         // The onDisable comes from here. The child's own switches
                                         // then change nothing, because it cannot become active in
                                         // the hierarchy under an inactive parent, and the probe
                                         // ends disabled.
                                         p.setActive(false);
                                         c.setActive(false);
                                         c.setActive(true);
                                     },
                                     {1, 1, 1}},
                      ActivationCase{"ComponentOffAndOn",
                                     [](GameObject&, GameObject&, Probe& pr) {
                                         pr.setEnabled(false);
                                         pr.setEnabled(true);
                                     },
                                     {1, 2, 1}},
                      ActivationCase{"ComponentOffThenObjectToggles",
                                     [](GameObject&, GameObject& c, Probe& pr) {
                                         // The component's own flag stays off, so switching its
                                         // object off and on brings neither a second onDisable nor
                                         // a new onEnable.
                                         pr.setEnabled(false);
                                         c.setActive(false);
                                         c.setActive(true);
                                     },
                                     {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, AwakeWaitsForTheFirstActivation) {
    GameObject& off = scene().createObject("Off");
    off.setActive(false);
    Probe& p = probe(off, "X");
    Probe& disabled = probe(off, "D");
    // Neither this nor adding the probes fires a hook, because the object has not been active yet.
    disabled.setEnabled(false);
    EXPECT_TRUE(calls.empty());
    off.setActive(true);
    // A disabled component still wakes with its object, but is not enabled.
    EXPECT_EQ(calls, (Calls{"X:awake", "X:onEnable", "D:awake"}));
    // More than one frame is run to show that start is not repeated and that the disabled probe
    // gets neither start nor update.
    h.frames(3);
    EXPECT_EQ(p.count("start"), 1);
    EXPECT_EQ(disabled.count("start"), 0);
    EXPECT_EQ(disabled.count("update"), 0);
}

TEST_F(Lifecycle, StartRunsOnceBeforeTheFirstUpdate) {
    GameObject& a = scene().createObject("A");
    Probe& p = probe(a, "A");
    Probe* late = nullptr;
    p.onUpdate = [&](Probe& self) {
        // A component added during update starts in the next frame, before its first update.
        if (!late) late = &self.gameObject().addComponent<Probe>(calls, "L");
    };
    h.frames(1);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->count("start"), 0);
    EXPECT_EQ(late->count("update"), 0);
    // Disables and enables both components of the object. The first probe has already started and
    // must not start again; the late one has not, and still gets exactly one start.
    a.setActive(false);
    a.setActive(true);
    p.setEnabled(false);
    p.setEnabled(true);
    h.frames(2);
    EXPECT_EQ(p.count("start"), 1);
    EXPECT_EQ(late->count("start"), 1);
    // Added during the first frame, it takes part in both of the two frames that follow.
    EXPECT_EQ(late->count("update"), 2);
    // start comes before the first update of each component.
    auto firstOf = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c) - calls.begin(); };
    EXPECT_LT(firstOf("A:start"), firstOf("A:update"));
    EXPECT_LT(firstOf("L:start"), firstOf("L:update"));
}

TEST_F(Lifecycle, InactiveObjectsAndDisabledComponentsGetNoFrameCalls) {
    GameObject& parent = scene().createObject("P");
    GameObject& child = scene().createObject("C", &parent);
    Probe& underOff = probe(child, "C");
    GameObject& b = scene().createObject("B");
    Probe& disabled = probe(b, "B");
    h.frames(1);
    parent.setActive(false);
    disabled.setEnabled(false);
    // Drops the hooks of the first frame and the two onDisable calls, so anything in the list
    // afterwards was a call to something switched off.
    calls.clear();
    h.frames(5, 0.05f);
    // The message is evaluated only when the check fails, and then the list has a first entry to
    // show.
    EXPECT_TRUE(calls.empty()) << calls.front();
    parent.setActive(true);
    // The frames so far add up to 1/60 + 5 * 0.05 = 0.2667 s, which is 13 fixed steps and a third
    // of one. Another 0.02 s makes exactly one more step due.
    h.frames(1, 0.02f);
    EXPECT_EQ(underOff.count("update"), 1);
    EXPECT_EQ(underOff.count("fixedUpdate"), 1);
    EXPECT_EQ(underOff.count("lateUpdate"), 1);
    EXPECT_EQ(disabled.count("update"), 0);
}

TEST_F(Lifecycle, DestroyedObjectGoesAtFrameEndAndChildIndicesCloseUp) {
    GameObject& row = scene().createObject("Row");
    GameObject* kids[3];
    for (int i = 0; i < 3; ++i) kids[i] = &scene().createObject("K" + std::to_string(i), &row);
    GameObject& grandchild = scene().createObject("G", kids[1]);
    Probe& own = probe(*kids[1], "K1");
    Probe& below = probe(grandchild, "G");
    // Raw pointers to these objects dangle after the flush, so what became of them is read through
    // handles.
    Ref<GameObject> doomed = kids[1], deep = &grandchild, next = kids[2];
    Ref<Probe> ownRef = &own, belowRef = &below;

    Probe& driver = probe(row, "Row");
    int childCountDuringFrame = -1;
    driver.onUpdate = [&](Probe& self) {
        // The value -1 means the requests are still to be made. Once it is set, later updates
        // return here and kids[1] is not touched after it is gone.
        if (childCountDuringFrame >= 0) return;
        self.scene().destroy(*kids[1]);
        self.scene().destroy(*kids[1]);  // a second request changes nothing
        childCountDuringFrame = static_cast<int>(row.childCount());
    };
    h.frames(1);

    // Destroying only queues the object, so the row still counts all three children for the rest
    // of the frame.
    EXPECT_EQ(childCountDuringFrame, 3);
    EXPECT_FALSE(doomed);
    EXPECT_FALSE(deep);
    EXPECT_FALSE(ownRef);
    EXPECT_FALSE(belowRef);
    EXPECT_TRUE(next);
    // Fatal, because the next check reads child 1. K2 has moved from index 2 to index 1 to fill
    // the gap.
    ASSERT_EQ(row.childCount(), 2u);
    EXPECT_EQ(row.child(1), next.get());
    EXPECT_EQ(next->siblingIndex(), 1);
    int destroyed = 0;
    // Each match adds 1. The child is never destroyed by name, its hook comes from its parent
    // going.
    for (auto& c : calls) destroyed += c == "K1:onDestroy" || c == "G:onDestroy";
    EXPECT_EQ(destroyed, 2);
}

TEST_F(Lifecycle, DestroyedComponentLeavesItsObjectAtFrameEnd) {
    GameObject& a = scene().createObject("A");
    Probe& keep = probe(a, "Keep");
    Probe& gone = probe(a, "Gone");
    Ref<Probe> ref = &gone;
    // Keep was added first, so its update runs before the one Gone would get in this frame. That
    // is why Gone ends with no update at all.
    keep.onUpdate = [&](Probe& self) {
        if (!ref) return;
        self.scene().destroy(*ref);
        // From the request on, lookups no longer see it; the handle lives until the flush.
        EXPECT_TRUE(ref);
        EXPECT_EQ(a.getComponents<Probe>().size(), 1u);
    };
    h.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(a.components().size(), 1u);
    EXPECT_EQ(keep.count("onDestroy"), 0);
    // The probe no longer exists here, so its calls are counted in the shared list and not through
    // its own count.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Gone:onDestroy"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Gone:onDisable"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Gone:update"), 0);
    EXPECT_NE(scene().find("A"), nullptr);
}

// Two chains start from the requests below: Second going takes its own object B along, and A going
// takes Fourth away from C. Both must finish within one frame, though the later requests are made
// while the flush is running.
TEST_F(Lifecycle, DestructionQueuedByOnDestroyHappensInTheSameFlush) {
    GameObject& a = scene().createObject("A");
    GameObject& b = scene().createObject("B");
    GameObject& c = scene().createObject("C");
    Probe& first = probe(a, "First");
    Probe& second = probe(b, "Second");
    Probe& fourth = probe(c, "Fourth");
    probe(c, "Fifth");
    Ref<Probe> secondRef = &second, fourthRef = &fourth;
    Ref<GameObject> bRef = &b;
    first.onDestroyed = [&](Probe& self) {
        // The handle is tested first, so a request is made only for a component that still exists.
        if (fourthRef) self.scene().destroy(*fourthRef);
    };
    second.onDestroyed = [&](Probe& self) {
        if (bRef) self.scene().destroy(*bRef);
    };
    scene().destroy(second);
    scene().destroy(a);
    h.frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(fourthRef);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Fourth:onDestroy"), 1);
    // Only C is left, and of its two probes only Fifth remains, which shows that a request for one
    // component spares its neighbours.
    ASSERT_EQ(scene().roots().size(), 1u);
    EXPECT_EQ(c.components().size(), 1u);
}

TEST_F(Lifecycle, HooksMayChangeTheTreeWhileItIsTornDown) {
    GameObject& a = scene().createObject("A");
    GameObject& a1 = scene().createObject("A1", &a);
    scene().createObject("A2", &a);
    Probe& p = probe(a1, "A1");
    probe(a1, "A1b");
    // Runs in the middle of A's teardown: it adds children to the object whose children are going
    // and components to the very object this probe belongs to.
    p.onDestroyed = [&](Probe& self) {
        // Adding to dying objects must not disturb the walk over their children and components.
        for (int i = 0; i < 8; ++i) self.scene().createObject("late", &a);
        for (int i = 0; i < 8; ++i) self.gameObject().addComponent<Probe>(calls, "late");
    };
    scene().destroy(a);
    h.frames(1);
    // The eight late objects must go in the same flush as A, or they would still be counted here.
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "late:onDestroy"), 8);
}

// onDestroy is the counterpart of awake: an object that was never active goes without any hook
// being recorded.
TEST_F(Lifecycle, NeverAwokenComponentsGetNoDestroyHook) {
    GameObject& off = scene().createObject("Off");
    off.setActive(false);
    probe(off, "X");
    scene().destroy(off);
    h.frames(1);
    EXPECT_TRUE(calls.empty());
}

struct FindCase {
    const char* query;
    bool byTag;
    const char* expectPath;  // null: nothing found
};

TEST_F(Lifecycle, FindAndFindWithTagSeeActiveObjectsOnly) {
    // Replaces the empty scene from SetUp. Two objects are named Hidden and share a tag, one of
    // them inactive, so a lookup has to pass over the first to reach the second.
    ASSERT_TRUE(h.load(R"({"objects": [
        {"name": "Canvas", "children": [
            {"name": "Controls", "tag": "UI"},
            {"name": "Hidden", "active": false, "tag": "Gone", "children": [{"name": "Inner", "tag": "Deep"}]},
            {"name": "Dialogues", "tag": "UI"}]},
        {"name": "Hidden", "tag": "Gone"},
        {"name": "Bus", "tag": "Bus"}]})"));
    // A query with a leading slash is matched as a path from the root, any other as a name at
    // whatever depth. For a tag held by several objects the first in document order is expected.
    const FindCase cases[] = {
        {"Controls", false, "/Canvas/Controls"},
        {"Hidden", false, "/Hidden"},  // the inactive one of that name is skipped
        {"Inner", false, nullptr},     // under an inactive parent
        {"/Canvas/Hidden", false, nullptr},
        {"/Canvas/Dialogues", false, "/Canvas/Dialogues"},
        {"Nobody", false, nullptr},
        {"UI", true, "/Canvas/Controls"},
        {"Bus", true, "/Bus"},
        {"Gone", true, "/Hidden"},
        {"Deep", true, nullptr},
    };
    for (const auto& c : cases) {
        GameObject* o = c.byTag ? scene().findWithTag(c.query) : scene().find(c.query);
        // In the second branch o->path() is evaluated only after the null check has failed, so o
        // is then a real object.
        if (c.expectPath)
            EXPECT_TRUE(o && o->path() == c.expectPath) << c.query << " found " << (o ? o->path() : "nothing");
        else
            EXPECT_EQ(o, nullptr) << c.query << " found " << o->path();
    }
    EXPECT_EQ(scene().findAllWithTag("UI").size(), 2u);
    // Path lookup for the loader and tests still sees inactive objects.
    EXPECT_NE(scene().findPath("/Canvas/Hidden/Inner"), nullptr);
}

TEST_F(Lifecycle, ChildIndexCountsInactiveChildren) {
    GameObject& panels = scene().createObject("Panels");
    // Created in index order 0, 1, 2 and all switched off. Code that picks a panel by index relies
    // on these positions not shifting with activation.
    for (const char* n : {"Pause", "Complete", "Failed"}) scene().createObject(n, &panels).setActive(false);
    panels.child(1)->setActive(true);
    ASSERT_EQ(panels.childCount(), 3u);
    EXPECT_EQ(panels.child(0)->name(), "Pause");
    EXPECT_EQ(panels.child(2)->name(), "Failed");
    EXPECT_EQ(panels.child(2)->siblingIndex(), 2);
    // An index equal to the child count gives null.
    EXPECT_EQ(panels.child(3), nullptr);
    EXPECT_TRUE(panels.child(1)->activeInHierarchy());
    EXPECT_FALSE(panels.child(0)->activeInHierarchy());
}

TEST_F(Lifecycle, ObjectsAreFoundByComponentType) {
    GameObject& a = scene().createObject("A");
    GameObject& b = scene().createObject("B");
    probe(a, "A");
    Probe& pb = probe(b, "B");
    // A comes first in the scene, so a search that ignored activation would return its probe.
    a.setActive(false);
    EXPECT_EQ(scene().findObjectOfType<Probe>(), &pb);
    EXPECT_EQ(scene().findObjectsOfType<Probe>().size(), 1u);
    // The search begins at the object itself: B is a root and still finds its own probe.
    EXPECT_EQ(b.getComponentInParent<Probe>(), &pb);
}

// Failures are reported at the lines in here, so the label is what tells one call from another.
void expectNear(vec3 got, vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(Lifecycle, TransformDerivesWorldValuesFromTheParent) {
    GameObject& parent = scene().createObject("P");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalRotation(eulerDegrees({0, 90, 0}));  // +Z forward turns to +X
    parent.setLocalScale({2, 2, 2});
    GameObject& child = scene().createObject("C", &parent);
    child.setLocalPosition({0, 0, 1});

    // Parent scale 2 takes (0, 0, 1) to (0, 0, 2), the 90 degree turn takes that to (2, 0, 0), and
    // the parent position makes it (12, 0, 0).
    expectNear(child.position(), {12, 0, 0}, "child world position");
    expectNear(child.forward(), {1, 0, 0}, "child forward");
    expectNear(child.right(), {0, 0, -1}, "child right");
    expectNear(child.lossyScale(), {2, 2, 2}, "child scale");

    child.setPosition({10, 4, 0});
    // The same steps backwards: (10, 4, 0) less the parent position is (0, 4, 0), the turn about Y
    // leaves it alone, and dividing by 2 gives (0, 2, 0).
    expectNear(child.localPosition(), {0, 2, 0}, "local from world");
    expectNear(parent.inverseTransformPoint(parent.transformPoint({1, 2, 3})), {1, 2, 3}, "round trip");

    // Sets the world rotation, so the child faces +Z although its parent is turned by 90 degrees.
    child.setRotation(eulerDegrees({0, 0, 0}));
    expectNear(child.forward(), {0, 0, 1}, "world rotation set");

    // Reparenting to the root keeps the world placement.
    vec3 before = child.position();
    // With no parent left, local and world position are the same, so the local one has to be
    // recomputed to keep the object at (10, 4, 0).
    child.setParent(nullptr);
    expectNear(child.position(), before, "kept on reparent");
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(parent.childCount(), 0u);

    // An object outside any scene has no list to leave: reparenting it changes nothing.
    GameObject loose("Loose");
    loose.setParent(&parent);
    EXPECT_EQ(loose.parent(), nullptr);
    EXPECT_EQ(parent.childCount(), 0u);
}

TEST_F(Lifecycle, MovingAlongOwnAxes) {
    struct Case {
        float yaw;
        vec3 delta;
        vec3 expected;
    };
    // A yaw of 90 sends local +Z to world +X and local +X to world -Z. At -90 the delta (0, 2, 3)
    // becomes (-3, 2, 0): the 3 along Z turns to -X and the height stays.
    const Case cases[] = {
        {0, {0, 0, 5}, {0, 0, 5}},   {90, {0, 0, 5}, {5, 0, 0}},   {180, {0, 0, 5}, {0, 0, -5}},
        {90, {1, 0, 0}, {0, 0, -1}}, {-90, {0, 2, 3}, {-3, 2, 0}},
    };
    for (const auto& c : cases) {
        GameObject& o = scene().createObject("Mover");
        o.setLocalRotation(eulerDegrees({0, c.yaw, 0}));
        o.translateSelf(c.delta);
        expectNear(o.position(), c.expected, ("yaw " + std::to_string(c.yaw)).c_str());
        // Moves along the world axis whatever the yaw, so each case simply gains 1 on Z.
        o.translateWorld({0, 0, 1});
        expectNear(o.position(), c.expected + vec3(0, 0, 1), "world move");
    }
}

TEST(EngineShutdown, TheLastHooksMayStillUseTheEngine) {
    // Both variables live outside the block because the engine's destructor still runs hooks that
    // write to the list and capture the counter.
    Calls calls;
    int posted = 0;
    {
        EngineConfig cfg;
        cfg.memoryStore = true;
        cfg.echoLog = false;
        Engine engine(cfg);
        ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": []})", "shutdown.json", 1));
        Probe& p = engine.scene()->createObject("A").addComponent<Probe>(calls, "A");
        // During shutdown the hook posts work, logs and asks for another scene. All three calls
        // must be accepted, though the posted work is never run.
        p.onDestroyed = [&](Probe& self) {
            self.engine().post([&] { ++posted; });
            self.engine().log().info("bye");
            self.engine().scenes().loadScene(2);
        };
    }
    EXPECT_EQ(calls.back(), "A:onDestroy");
    EXPECT_EQ(posted, 0) << "nothing runs after shutdown";
}

TEST_F(Lifecycle, RefReadsEmptyOnceItsTargetIsGone) {
    GameObject& a = scene().createObject("A");
    Probe& p = probe(a, "A");
    Ref<GameObject> obj = &a;
    // A handle to a derived type converts to one of its base and still refers to the same
    // component.
    Ref<Component> asBase = Ref<Probe>(&p);
    Ref<Probe> copy = Ref<Probe>(&p);
    EXPECT_TRUE(obj == &a);
    EXPECT_EQ(asBase.get(), &p);
    EXPECT_FALSE(Ref<GameObject>());
    scene().destroy(a);
    EXPECT_TRUE(obj);  // still there until the end of the frame
    h.frames(1);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(asBase);
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy.get(), nullptr);
}

// Hook lists: each walk sees only the components whose class overrides the hook, in the order
// they were added, whatever enabling and disabling happened in between.
struct Quiet : Component {};
struct UpdatesOnly : Component {
    void update(float) override {}
};
struct Base : Component {
    // Null until a test sets it, and update dereferences it unchecked, so it must be set before
    // the first frame runs.
    Calls* calls = nullptr;
    void update(float) override { calls->push_back("base:update"); }
};
struct Derived : Base {};  // overrides nothing itself: the base's update is still its hook
// The mask is worked out from the class at compile time, so a wrong result stops the build instead
// of failing a test.
static_assert(hooksOf<Quiet>() == 0);
static_assert(hooksOf<UpdatesOnly>() == kHookUpdate);
static_assert(hooksOf<Derived>() == kHookUpdate);
// Probe also overrides awake, start and the enable hooks, but those are not part of the mask; it
// covers the calls made in every frame.
static_assert(hooksOf<Probe>() == (kHookUpdate | kHookFixedUpdate | kHookLateUpdate));

TEST_F(Lifecycle, ComponentEnabledDuringUpdateIsReachedIfStillAhead) {
    // The enabler sits before or after the target in the walk; the target was live and started,
    // then disabled. Enabled from an earlier component's update it is called the same frame;
    // from a later one, only the next frame, as in one walk over every component.
    for (bool enablerFirst : {true, false}) {
        calls.clear();
        // A fresh scene for each order, since the order of adding is what decides the place in the
        // walk.
        ASSERT_TRUE(h.load(R"({"objects": []})"));
        GameObject& o = scene().createObject("O");
        Probe* enabler = nullptr;
        Probe* target = nullptr;
        if (enablerFirst) enabler = &probe(o, "E");
        target = &probe(o, "T");
        if (!enablerFirst) enabler = &probe(o, "E");
        h.frames(1, 0.02f);
        // Done after a full frame, so the target has already started and no start call can turn up
        // in the measured frame.
        target->setEnabled(false);
        h.frames(1, 0.02f);
        // Drops everything recorded while setting up, so the comparison covers the one frame in
        // which the target comes back.
        calls.clear();
        enabler->onUpdate = [&](Probe&) {
            if (!target->enabled()) target->setEnabled(true);
        };
        h.frames(1, 0.02f);
        // The target gets no fixedUpdate in either order, because that walk is over before the
        // enabler's update switches it on.
        const Calls first = {"E:fixedUpdate", "E:update", "T:onEnable", "T:update", "E:lateUpdate", "T:lateUpdate"};
        // The update walk has already passed the target, so it misses that call. The lateUpdate
        // walk has not begun, so it is called there, ahead of the enabler because it was added
        // first.
        const Calls later = {"E:fixedUpdate", "E:update", "T:onEnable", "T:lateUpdate", "E:lateUpdate"};
        EXPECT_EQ(calls, enablerFirst ? first : later) << (enablerFirst ? "enabler first" : "enabler last");
    }
}

TEST_F(Lifecycle, ReenabledComponentKeepsItsPlaceInEveryWalk) {
    GameObject& o = scene().createObject("O");
    Probe& a = probe(o, "A");
    probe(o, "B");
    GameObject& other = scene().createObject("Other");
    Probe& c = probe(other, "C");
    h.frames(1, 0.02f);
    a.setEnabled(false);
    other.setActive(false);
    // Enough churn for the lists to be pruned in between.
    for (int i = 0; i < 40; ++i) {
        GameObject& g = scene().createObject("g");
        // This class overrides update alone and records nothing, so the churn leaves no trace in
        // the list of calls.
        g.addComponent<UpdatesOnly>();
        scene().destroy(g);
        h.frames(1, 0.02f);
    }
    // C's own flag was never off, so this changes nothing; it comes back when its object is
    // activated on the next line. A follows last, so the order of return, C then A, differs from
    // the order of adding that is expected.
    c.setEnabled(true);
    other.setActive(true);
    a.setEnabled(true);
    calls.clear();
    h.frames(1, 0.02f);
    const Calls expected = {"A:fixedUpdate", "B:fixedUpdate", "C:fixedUpdate", "A:update",    "B:update",
                            "C:update",      "A:lateUpdate",  "B:lateUpdate",  "C:lateUpdate"};
    Calls got;
    // Two searches are needed because of the capital letter: "Update" matches fixedUpdate and
    // lateUpdate, "update" only the plain hook.
    for (auto& s : calls)
        if (s.find("Update") != std::string::npos || s.find("update") != std::string::npos) got.push_back(s);
    EXPECT_EQ(got, expected);
}

TEST_F(Lifecycle, HooksOfAnInheritedOverrideAndOfComponentsOfUnknownClassAreCalled) {
    GameObject& o = scene().createObject("O");
    o.addComponent<Derived>().calls = &calls;
    // Made without the engine knowing its class: every hook is walked for it.
    auto raw = std::make_unique<Derived>();
    raw->calls = &calls;
    EXPECT_EQ(raw->hooks(), kHookAll);
    // Ownership passes to the object here and raw is empty afterwards, so the list pointer had to
    // be set before.
    o.attach(std::move(raw));
    h.frames(1, 0.02f);
    // One entry from each component. The further hooks walked for the second one are not
    // overridden by its class and record nothing.
    EXPECT_EQ(calls, (Calls{"base:update", "base:update"}));
}

}  // namespace

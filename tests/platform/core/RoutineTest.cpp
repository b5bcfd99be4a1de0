/*
 * Drives coroutines on a component through a real engine loop and checks in which frame a wait
 * resumes and what ends a routine early. A test starts a coroutine with startRoutine, advances the
 * loop with h.frames, then reads frame numbers, flags or log lines that the coroutine wrote
 * through pointers or into the component. The Routines fixture builds a new scene with one Waiter
 * for each test, and the two parameterized fixtures reuse it for wait lengths and for ways of
 * stopping.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Harness.h"

namespace {

// Sets a flag when the coroutine frame that holds it is destroyed, so a test can see that a
// stopped routine was freed rather than left hanging.
struct FrameGuard {
    // Not owned. The destructor writes through it, so the flag has to outlive the coroutine frame.
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

// The coroutines report only after a wait has returned, apart from the first log line of steps. A
// result left at its starting value therefore means the wait never resumed.
class Waiter : public Component {
public:
    std::vector<std::string> log;
    // Runs test code inside the update phase of a frame, which h.frames alone cannot do from
    // outside the loop.
    std::function<void(Waiter&)> onUpdate;
    long frameNow() { return engine().time().frameCount; }

    void update(float) override {
        if (onUpdate) onUpdate(*this);
    }

    Routine gameWait(double s, long* resumedAt) {
        co_await seconds(s);
        *resumedAt = frameNow();
    }
    Routine realWait(double s, long* resumedAt) {
        co_await realSeconds(s);
        *resumedAt = frameNow();
    }
    // Waits before recording, so the first entry is the frame after the start and n = 0 records
    // nothing.
    Routine everyFrame(int n, std::vector<long>* frames) {
        for (int i = 0; i < n; ++i) {
            co_await nextFrame();
            frames->push_back(frameNow());
        }
    }
    // The condition is held by value, but whatever its lambda captured by reference must stay
    // alive until the wait ends.
    Routine until(std::function<bool()> cond, long* resumedAt) {
        co_await waitUntil(std::move(cond));
        *resumedAt = frameNow();
    }
    Routine guarded(bool* freed, bool* resumed) {
        // Lives in the coroutine frame across the wait, so its destructor runs even if the frame
        // is destroyed while suspended.
        FrameGuard g{freed};
        co_await seconds(1);
        *resumed = true;
    }
    // The id is taken by value because it is read after suspensions; a reference to the caller's
    // temporary string would dangle by then.
    Routine steps(std::string id) {
        log.push_back(id + ":0");
        co_await seconds(0.5);
        log.push_back(id + ":1");
        co_await nextFrame();
        log.push_back(id + ":2");
    }
    Routine stopsItself(bool* after) {
        co_await nextFrame();
        // The call returns into the coroutine that is being stopped, which runs on to the next
        // co_await and must not come back from it.
        stopAllRoutines();
        co_await nextFrame();
        *after = true;
    }
};

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so no test runs with
        // obj and w still null.
        ASSERT_TRUE(h.load(R"({"objects": []})"));
        obj = &h.scene().createObject("W");
        w = &obj->addComponent<Waiter>();
    }
    long now() { return h.engine().time().frameCount; }

    Harness h;
    GameObject* obj = nullptr;
    Waiter* w = nullptr;
};

struct TimedCase {
    const char* name;
    bool realTime;
    double seconds;
    float timeScale;
    long framesToResume;  // at 1/60 s per frame; -1: not within 600 frames
};

// Found by argument-dependent lookup, so it has to stay in the namespace of TimedCase; it makes
// failures print the case name.
void PrintTo(const TimedCase& c, std::ostream* os) { *os << c.name; }

class TimedWaits : public Routines, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedWaits, ResumeAfterTheirClock) {
    const TimedCase& c = GetParam();
    h.engine().setTimeScale(c.timeScale);
    long resumed = -1;
    long started = now();
    w->startRoutine(c.realTime ? w->realWait(c.seconds, &resumed) : w->gameWait(c.seconds, &resumed));
    // Steps one frame at a time so the count is exact, and gives up after 600 so that a wait that
    // never ends becomes -1 instead of hanging the test.
    for (int i = 0; i < 600 && resumed < 0; ++i) h.frames(1);
    EXPECT_EQ(resumed < 0 ? -1 : resumed - started, c.framesToResume);
}

// At half speed a 1/60 s frame adds only 1/120 s of game time, so one game second takes 120
// frames. Real waits ignore the scale: 0.5 s is 30 frames both frozen and at double speed.
INSTANTIATE_TEST_SUITE_P(Clocks, TimedWaits,
                         ::testing::Values(TimedCase{"GameSecond", false, 1.0, 1, 60},
                                           TimedCase{"GameSecondAtHalfSpeed", false, 1.0, 0.5f, 120},
                                           TimedCase{"GameSecondFrozen", false, 1.0, 0, -1},
                                           TimedCase{"ZeroGameSecondsIsNextFrame", false, 0, 1, 1},
                                           TimedCase{"RealHalfSecondFrozen", true, 0.5, 0, 30},
                                           TimedCase{"RealHalfSecondAtDoubleSpeed", true, 0.5, 2, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The half-second wait covers 30 frames: 29 pass in silence, the 30th logs a:1, and the nextFrame
// wait adds a:2 one frame later.
TEST_F(Routines, RunSynchronouslyToTheFirstWaitThenResumeOnTheLoop) {
    w->startRoutine(w->steps("a"));
    EXPECT_EQ(w->log, (std::vector<std::string>{"a:0"}));
    h.frames(29);
    EXPECT_EQ(w->log.size(), 1u);
    h.frames(1);
    EXPECT_EQ(w->log.back(), "a:1");
    h.frames(1);
    EXPECT_EQ(w->log.back(), "a:2");
    h.frames(1);
    EXPECT_EQ(w->routineCount(), 0u);
}

// Runs two frames more than the four waits need, so a resume too many would show up as an extra
// entry.
TEST_F(Routines, NextFrameResumesOncePerFrame) {
    std::vector<long> frames;
    long start = now();
    w->startRoutine(w->everyFrame(4, &frames));
    h.frames(6);
    EXPECT_EQ(frames, (std::vector<long>{start + 1, start + 2, start + 3, start + 4}));
}

TEST_F(Routines, WaitUntilAndPendingRequests) {
    struct Request {
        bool finished = false;
        bool done() const { return finished; }
    };
    auto request = std::make_shared<Request>();
    bool flag = false;
    long byFlag = -1, byRequest = -1;
    w->startRoutine(w->until([&] { return flag; }, &byFlag));
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine frame,
    // while captures would stay in the temporary closure, which is gone after this statement.
    w->startRoutine([](Waiter& self, std::shared_ptr<Request> r, long* at) -> Routine {
        co_await waitFor(r);
        *at = self.frameNow();
    }(*w, request, &byRequest));
    h.frames(10);
    EXPECT_EQ(byFlag, -1);
    EXPECT_EQ(byRequest, -1);
    // The condition captured flag by reference, so the next frame's check sees the change and
    // resumes in that same frame.
    flag = true;
    h.frames(1);
    EXPECT_EQ(byFlag, now());
    request->finished = true;
    h.frames(1);
    EXPECT_EQ(byRequest, now());
}

// Counting from the start of a, its half second ends at frame 30 and a:2 follows at 31. The other
// two start at frame 10, so they log :1 at 40 and :2 at 41, in the order they were started.
TEST_F(Routines, SeveralRunAtOnceOnOneComponent) {
    w->startRoutine(w->steps("a"));
    h.frames(10);
    w->startRoutine(w->steps("b"));
    w->startRoutine(w->steps("c"));
    EXPECT_EQ(w->routineCount(), 3u);
    h.frames(40);
    const std::vector<std::string> expected = {"a:0", "b:0", "c:0", "a:1", "a:2", "b:1", "c:1", "b:2", "c:2"};
    EXPECT_EQ(w->log, expected);
}

TEST_F(Routines, StartedInsideARoutineWaitsForTheNextFrame) {
    std::vector<long> inner;
    long outerAt = -1, start = now();
    w->onUpdate = [&](Waiter& self) {
        // The hook runs in all four frames; outerAt serves only as a latch that lets the first one
        // start the outer routine.
        if (outerAt >= 0) return;
        outerAt = 0;
        self.startRoutine([](Waiter& s, std::vector<long>* frames) -> Routine {
            co_await nextFrame();
            s.startRoutine(s.everyFrame(1, frames));
        }(self, &inner));
    };
    h.frames(4);
    // Started in frame start+1, resumed in start+2 where it starts the inner one, due in start+3.
    EXPECT_EQ(inner, (std::vector<long>{start + 3}));
}

struct EndCase {
    const char* name;
    std::function<void(Harness&, GameObject&, Waiter&)> end;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RoutineEnds : public Routines, public ::testing::WithParamInterface<EndCase> {};

// The routine sits on a child object so that deactivating the parent can be tried too. The ending
// comes 10 frames into a 60-frame wait, and 120 more frames give a surviving routine ample time to
// resume.
TEST_P(RoutineEnds, StopsAndFreesTheWait) {
    GameObject& child = h.scene().createObject("Child", obj);
    Waiter& inner = child.addComponent<Waiter>();
    bool freed = false, resumed = false;
    inner.startRoutine(inner.guarded(&freed, &resumed));
    h.frames(10);
    GetParam().end(h, child, inner);
    // The component may no longer exist from here on, so the checks read only local flags.
    h.frames(120);
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(freed);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineEnds,
    ::testing::Values(EndCase{"StopAll", [](Harness&, GameObject&, Waiter& c) { c.stopAllRoutines(); }},
                      EndCase{"ComponentDestroyed", [](Harness& h, GameObject&, Waiter& c) { h.scene().destroy(c); }},
                      EndCase{"ObjectDestroyed", [](Harness& h, GameObject& o, Waiter&) { h.scene().destroy(o); }},
                      EndCase{"ObjectDeactivatedAndBack",
                              [](Harness&, GameObject& o, Waiter&) {
                                  // Off and on again with no frame between: the routine has to end
                                  // at the deactivation itself, since the loop never sees the
                                  // object inactive.
                                  o.setActive(false);
                                  o.setActive(true);
                              }},
                      EndCase{"ParentDeactivated",
                              [](Harness&, GameObject& o, Waiter&) { o.parent()->setActive(false); }},
                      EndCase{"SceneReplaced",
                              [](Harness& h, GameObject&, Waiter&) {
                                  h.engine().scenes().loadFromText(R"({"objects": []})", "next.json", 1);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, StopAllFromInsideItsOwnRoutine) {
    bool after = false;
    std::vector<long> other;
    w->startRoutine(w->stopsItself(&after));
    w->startRoutine(w->everyFrame(5, &other));
    h.frames(5);
    EXPECT_FALSE(after);
    // Whether the second routine got its first resume before the stop depends on the order within
    // that frame, so both zero and one are accepted.
    EXPECT_LE(other.size(), 1u);
    EXPECT_EQ(w->routineCount(), 0u);
}

TEST_F(Routines, ComponentDestroyedEarlierInTheFrameResumesNoMore) {
    GameObject& b = h.scene().createObject("B");
    Waiter& victim = b.addComponent<Waiter>();
    std::vector<long> frames;
    victim.startRoutine(victim.everyFrame(3, &frames));
    Ref<Waiter> target = &victim;
    // Updates run before routines resume, so the victim dies in the very frame in which its first
    // nextFrame wait would have ended. The test of target is needed because this hook runs again
    // in later frames.
    w->onUpdate = [&](Waiter& self) {
        if (target) self.scene().destroy(*target);
    };
    h.frames(3);
    EXPECT_TRUE(frames.empty());
}

// A start on an inactive object is dropped, not postponed: after reactivation 30 frames pass, far
// more than the 6 that 0.1 s needs, and nothing resumes.
TEST_F(Routines, StartedOnAnInactiveObjectDoesNotRun) {
    obj->setActive(false);
    long resumed = -1;
    w->startRoutine(w->gameWait(0.1, &resumed));
    EXPECT_EQ(w->routineCount(), 0u);
    obj->setActive(true);
    h.frames(30);
    EXPECT_EQ(resumed, -1);
}

}  // namespace

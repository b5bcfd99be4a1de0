// Every fail deserved, on the shipped scene: a bus that reaches a stop line on green is never
// failed by the line coming back under it, a crossing bus is on the driving camera's screen for a
// reaction time before it can touch the bus, and every crossing leaves gaps to cross in.
#include <gtest/gtest.h>

#include "support/GameStatics.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/CollisionDetection.h"
#include "level/MotorController.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/media/Camera.h"
#include "platform/paths/RoutePath.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/ui/Text.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "route/GroupOnly.h"
#include "route/SignalsHandling.h"
#include "route/UITrafficSignalTrigger.h"
#include "tests/support/Harness.h"

namespace {

constexpr int kGameplay = 5;
constexpr float kStep = 1.f / 30.f;
constexpr float kReaction = 1.f;  // a player's reaction time, seconds
constexpr float kAspect = 4.f / 3.f;  // the narrowest window the game is laid out for
const float kTopSpeed = VehicleControls::kUnitsPerStep * 10;

float flat(vec3 a, vec3 b) { return glm::distance(vec2(a.x, a.z), vec2(b.x, b.z)); }

// Whether the object is shown in one group only; the rest of a layout is the same in both.
bool groupOnly(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->getComponent<GroupOnly>()) return true;
    return false;
}

class FairRules : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    bool load(int layout) {
        LevelSelection::current_level = layout;
        if (!h().loadBuild(kGameplay)) return false;
        h().frames(1, kStep);
        h().comp<TimeSystem>("/EventHandling").time = 1e6f;  // these runs take longer than a level
        return true;
    }
    const SplinePath& route() { return h().comp<RoutePath>("/Route").spline(); }
    MotorController& motor() { return h().comp<MotorController>("/Bus"); }
    // From the bus's origin to its nose, along the route.
    float nose() {
        auto& body = h().comp<BoxCollider>("/Bus/Body");
        return body.center.z + body.size.z / 2;
    }
    float halfBody() { return h().comp<BoxCollider>("/Bus/Body").size.z / 2; }
    void throttle(int step) { h().drag("/Canvas/Controls/Driving/Speed", (static_cast<float>(step) + 0.5f) / 10.f); }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) h().frames(1, kStep);
    }
    // Runs until `done` holds, for at most `limit` seconds; whether it came to hold.
    bool runUntil(const std::function<bool()>& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit / kStep); ++i) {
            if (done()) return true;
            h().frames(1, kStep);
        }
        return done();
    }
    bool failed() { return h().obj("/Canvas/Dialogues/Failed").activeSelf(); }
    std::string cause() { return h().comp<Text>("/Canvas/Dialogues/Failed/Cause").text; }

    // The approach zones the route drives through, in the active layout.
    std::vector<UITrafficSignalTrigger*> routeZones() {
        std::vector<UITrafficSignalTrigger*> out;
        for (UITrafficSignalTrigger* z : h().scene().findObjectsOfType<UITrafficSignalTrigger>()) {
            const GameObject& o = z->gameObject();
            const float d = route().closestDistance(o.position());
            if (flat(route().pointAt(d), o.position()) < 1.f && glm::dot(route().tangentAt(d), o.forward()) > 0.7f)
                out.push_back(z);
        }
        return out;
    }

    // A new engine for the next layout.
    void fresh() {
        resetGameStatics();
        h_.reset();
        h_ = std::make_unique<Harness>();
    }
    Harness& h() { return *h_; }
    std::unique_ptr<Harness> h_ = std::make_unique<Harness>();
};

// ---- stop lines -------------------------------------------------------------------------------

// A bus moving off from the line just after green begins, or just before its green ends, at every
// throttle step: the amber and the red come while it is on or past the line, and it has run no
// light. Standing at the line until red and driving on then still fails.
TEST_F(FairRules, EnteringOnGreenNeverFailsAtAnyStepAndARedRunStillDoes) {
    ASSERT_TRUE(load(2));  // its junction straight on
    auto zones = routeZones();
    ASSERT_EQ(zones.size(), 1u);
    SignalsHandling& junction = *zones[0]->signalsHandling;
    const int pole = zones[0]->poleNo;
    GameObject& home = *junction.trigger_position[static_cast<size_t>(pole)];
    const float line = route().closestDistance(home.position());
    const float green = pole == 2 ? SignalsHandling::kShortGreenSeconds : SignalsHandling::kGreenSeconds;
    // Standing with the nose this far short of the line's near face.
    const float gap = 1.5f;
    const float standAt = line - 0.5f - nose() - gap;
    auto light = [&] { return junction.currentLight(pole); };
    auto standAtTheLine = [&] {
        throttle(0);
        motor().placeAt(standAt - 80);  // away first, so the bus is never set down across the line
        h().frames(1, kStep);
        motor().placeAt(standAt);
        h().frames(1, kStep);
    };
    auto awaitGreenStart = [&] {
        ASSERT_FALSE(failed()) << cause();
        ASSERT_TRUE(runUntil([&] { return light() != 2; }, 30));
        ASSERT_TRUE(runUntil([&] { return light() == 2; }, 30))
            << h().engine().timeScale() << " " << junction.green_index << " " << junction.check << " "
            << VehicleControls::brake << " " << cause() << " " << [&] {
                   std::string open;
                   for (auto& c : h().obj("/Canvas/Dialogues").children())
                       if (c->activeSelf()) open += c->name() + " ";
                   return open;
               }();
    };

    for (int step = 1; step <= 10; ++step) {
        const float speed = VehicleControls::kUnitsPerStep * static_cast<float>(step);
        const float reach = gap / speed;  // from moving off to the nose at the line
        for (float delay : {0.1f, green - 0.2f - reach}) {
            SCOPED_TRACE("step " + std::to_string(step) + ", moving off " + std::to_string(delay) + " s into green");
            standAtTheLine();
            awaitGreenStart();
            run(delay);
            ASSERT_EQ(light(), 2);
            throttle(step);
            bool redWhileOnIt = false;
            ASSERT_TRUE(runUntil(
                [&] {
                    const float front = motor().distance + nose(), rear = front - 2 * halfBody();
                    if (rear < line + 0.5f && front > line - 0.5f && light() == 0)
                        redWhileOnIt = true;
                    return failed() || rear > line + 3;
                },
                30));
            run(2);  // the next phase changes with the bus past the line
            ASSERT_FALSE(failed()) << cause();
            if (step <= 3 && delay > 1) EXPECT_TRUE(redWhileOnIt) << "the red came while the bus was on the line";
        }
    }

    // Red, the line back in place: driving into it fails.
    standAtTheLine();
    awaitGreenStart();
    ASSERT_TRUE(runUntil([&] { return light() == 0; }, 30));
    run(0.2);
    ASSERT_LT(glm::distance(junction.poles[static_cast<size_t>(pole)]->child(SignalsHandling::StopLine)->position(),
                            home.position()),
              1e-3f);
    throttle(4);
    ASSERT_TRUE(runUntil([&] { return failed(); }, 5));
    EXPECT_TRUE(h().obj("/Canvas/Dialogues/Failed/Reasons/Violation").activeSelf());
    EXPECT_EQ(cause(), "You ran a red light");
}

// ---- approach zones ---------------------------------------------------------------------------

// The indicator comes on where a bus at the top step, reacting a second late, can still stop:
// the throttle's steps take hold at once, so its stopping distance is the top speed times the
// reaction time.
TEST_F(FairRules, EveryApproachZoneLeavesRoomToStopFromTheTopSpeed) {
    int zones[2] = {0, 0};
    // Both groups: the rush hour has lights of its own.
    for (int g = 0; g < 20; ++g) {
        const int layout = g % 10;
        SCOPED_TRACE("global level " + std::to_string(g));
        fresh();
        LevelSelection::mode = g < 10 ? 0 : 10;
        ASSERT_TRUE(load(layout));
        const SplinePath& path = route();
        for (UITrafficSignalTrigger* z : h().scene().findObjectsOfType<UITrafficSignalTrigger>()) {
            const GameObject& o = z->gameObject();
            if (!o.activeInHierarchy()) continue;
            const float d = path.closestDistance(o.position());
            if (flat(path.pointAt(d), o.position()) > 1.f || glm::dot(path.tangentAt(d), o.forward()) < 0.7f) continue;
            ++zones[g / 10];
            auto* box = o.getComponent<BoxCollider>();
            ASSERT_NE(box, nullptr);
            const float start = path.closestDistance(box->worldCenter()) - box->worldHalfSize().z;
            GameObject& home = *z->signalsHandling->trigger_position[static_cast<size_t>(z->poleNo)];
            const float face = path.closestDistance(home.position()) - 0.5f;
            EXPECT_GE(face - start, kTopSpeed * kReaction) << o.path();
            EXPECT_LT(start + 2 * box->worldHalfSize().z, face + 2) << o.path() << " ends at the line";
        }
    }
    EXPECT_GE(zones[0], 10);
    EXPECT_GE(zones[1], zones[0] + 3) << "the rush hour's own lights";
}

// ---- crossings --------------------------------------------------------------------------------

struct CrossingRoad {
    GameObject* root;       // the crossing's object: its buses drive along its +z
    CrossingSetting* pool;  // recycler
    float at;               // where the route meets it, along the route
    float across;           // where the route meets it, along the crossing
};

class Crossings : public FairRules {
protected:
    std::vector<CrossingRoad> roads() {
        std::vector<CrossingRoad> out;
        for (CrossingSetting* s : h().scene().findObjectsOfType<CrossingSetting>()) {
            if (!s->gameObject().activeInHierarchy()) continue;
            GameObject* root = s->gameObject().parent();
            const vec3 o = root->position(), dir = root->forward();
            // The route point nearest the crossing's line: a coarse scan, then a fine one around
            // its best (each look-up walks the whole route, which is slow under the sanitizers).
            float best = 1e9f;
            CrossingRoad r{root, s, 0, 0};
            const auto look = [&](float u) {
                const vec3 p = o + dir * u;
                const float d = route().closestDistance(p);
                const float off = flat(route().pointAt(d), p);
                if (off < best) best = off, r.at = d, r.across = u;
            };
            for (float u = -80; u <= 80; u += 2) look(u);
            const float coarse = r.across;
            for (float u = std::max(-80.f, coarse - 2); u <= std::min(80.f, coarse + 2); u += 0.25f) look(u);
            if (best < 1) out.push_back(r);
        }
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at < b.at; });
        return out;
    }
    std::vector<GameObject*> buses(const CrossingRoad& r) {
        std::vector<GameObject*> out;
        for (auto& b : r.pool->buses) out.push_back(b.get());
        return out;
    }
    // Whether the bus's body centre is inside the main camera's view.
    bool inView(const GameObject& bus) {
        Camera* cam = Camera::main(h().scene());
        if (!cam) return false;
        const vec3 centre = h().comp<BoxCollider>(bus.path() + "/Body").worldCenter();
        const vec4 c = cam->projection(kAspect) * cam->view() * vec4(centre, 1);
        return c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && c.z >= -c.w && c.z <= c.w;
    }
};

// A driver that never looks, at each throttle step and at several moments of the crossing's cycle:
// whatever crossing bus its bus touches has been on the screen for a reaction time first. The bus's
// own rules are off, so one load serves every run: a touch is its body meeting a crossing bus's
// body, which is what fails the level (the front sensor only halts that bus).
TEST_F(Crossings, ACrossingBusIsInViewForAReactionTimeBeforeAnyTouch) {
    int touches = 0, runs = 0;
    // Both groups: the rush hour has crossings of its own.
    for (int g = 0; g < 20; ++g) {
        const int layout = g % 10;
        fresh();
        LevelSelection::mode = g < 10 ? 0 : 10;
        ASSERT_TRUE(load(layout));
        h().obj("/Level" + std::to_string(layout) + "/Stations").setActive(false);
        h().comp<CollisionDetection>("/Bus/Body").setEnabled(false);
        Collider& body = h().comp<BoxCollider>("/Bus/Body");
        for (const CrossingRoad& road : roads()) {
            if (g >= 10 && !groupOnly(*road.root)) continue;  // played in the first group already
            for (int step = 1; step <= 10; ++step) {
                for (int phase = 0; phase < 3; ++phase) {
                    SCOPED_TRACE("global level " + std::to_string(g) + " crossing at " + std::to_string(road.at) +
                                 ", step " + std::to_string(step) + ", phase " + std::to_string(phase));
                    ++runs;
                    // Crossing buses halted by an earlier run drive on, as fresh ones.
                    for (GameObject* b : buses(road)) b->getComponent<CrossFunctionality>()->check = false;
                    throttle(0);
                    motor().placeAt(road.at - 60);
                    run(1.5 + 1.3 * phase);  // the camera settles behind the bus
                    throttle(step);
                    std::vector<double> since(5, -1);
                    double t = 0;
                    bool touched = false;
                    while (!touched && motor().distance - 2 * halfBody() < road.at + 4 && t < 40) {
                        h().frames(1, kStep);
                        t += kStep;
                        for (size_t i = 0; i < 5; ++i) {
                            GameObject* b = buses(road)[i];
                            if (!b || !b->activeInHierarchy()) {
                                since[i] = -1;
                                continue;
                            }
                            if (!inView(*b)) since[i] = -1;
                            else if (since[i] < 0) since[i] = t;
                            if (!PhysicsWorld::overlap(body, h().comp<BoxCollider>(b->path() + "/Body"))) continue;
                            touched = true;
                            ++touches;
                            EXPECT_GE(since[i], 0) << "touched by a bus off the screen";
                            if (since[i] >= 0) EXPECT_GE(t - since[i], kReaction) << "on the screen only so long";
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(runs, 100);
    EXPECT_GT(touches, 10) << "a driver that never looks meets crossing buses";
}

// Where the route crosses, the crossing buses leave gaps long enough for a bus at a moderate step
// to react and drive across, and one comes at least every ten seconds.
TEST_F(Crossings, EveryCrossingLeavesAGapToCrossAtLeastEveryTenSeconds) {
    const int moderate = 5;
    const float speed = VehicleControls::kUnitsPerStep * moderate;
    int crossings = 0;
    for (int g = 0; g < 20; ++g) {
        const int layout = g % 10;
        fresh();
        LevelSelection::mode = g < 10 ? 0 : 10;
        ASSERT_TRUE(load(layout));
        motor().placeAt(0);  // the bus stays at the depot, out of every crossing's way
        for (const CrossingRoad& road : roads()) {
            if (g >= 10 && !groupOnly(*road.root)) continue;  // timed in the first group already
            SCOPED_TRACE("global level " + std::to_string(g) + " crossing at " + std::to_string(road.at));
            ++crossings;
            // A bus's width across the crossing, and a margin each side.
            const float half = h().comp<BoxCollider>("/Bus/Body").size.x / 2 + 1.f;
            // Standing a little short of the crossing bus's way, the bus must cover its own
            // length and the crossing bus's width, after a reaction time.
            const float needed = kReaction + (1.5f + 2 * halfBody() + 2.5f + 2.f) / speed;
            double t = 0, freeSince = 0, lastGapAt = 0, longestWait = 0;
            for (; t < 60; t += kStep) {
                h().frames(1, kStep);
                bool busy = false;
                for (GameObject* b : buses(road)) {
                    if (!b || !b->activeInHierarchy()) continue;
                    const float u = glm::dot(b->position() - road.root->position(), road.root->forward());
                    // Its body and its front sensor, from its centre along its way.
                    if (u - 5 < road.across + half && u + 7.5f > road.across - half) busy = true;
                }
                if (busy) freeSince = t + kStep;
                if (t + kStep - freeSince >= needed) lastGapAt = t;
                longestWait = std::max(longestWait, t - lastGapAt);
            }
            EXPECT_LE(longestWait, 10.0) << "seconds without a gap of " << needed << " s";
        }
    }
    EXPECT_GE(crossings, 10);
}

}  // namespace

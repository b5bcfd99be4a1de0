/*
 * Loads a small level for each test, runs it by frames or seconds, and reads back where the buses
 * stand and which flags are set. The first test follows one recycler's count as it swaps pooled
 * buses at a crossing. The fixture tests line up two buses and a block on one lane and watch
 * `check`, which is true while a bus is halted. One frame runs before anything is read, because
 * the start steps have to take effect first.
 */
#include <gtest/gtest.h>

#include "level/VehicleControls.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "tests/route/TrafficScene.h"

using namespace traffic_scene;

namespace {

// The reason is asked for as well as the panel, so a panel raised with another reason does not
// count.
bool failedByViolation(Harness& h) {
    return h.obj("/Dialogues/Panel2").activeSelf() && h.obj("/Dialogues/Panel2/Reasons/Violation").activeSelf();
}

// A crossing road well away from the player's bus, with a sixth bus in its pool list and an
// authored count the start must overwrite.
TEST(TrafficCrossingTest, PoolCyclesThroughFiveBusesOneAtATimeFromTheEntry) {
    route_scene::resetStatics();
    Harness h;
    Json crossing = {{"prefab", "crossing"},
                     {"position", {100, 0, 0}},
                     {"children", {{{"prefab", "crossing_bus"}, {"name", "Bus5"}, {"active", false}}}},
                     {"overrides",
                      {{"Recycler",
                        {{"components",
                          {{"CrossingSetting",
                            {{"buses", {"../Bus0", "../Bus1", "../Bus2", "../Bus3", "../Bus4", "../Bus5"}},
                             {"count", 3}}}}}}}}}};  // the start puts it back to 0
    ASSERT_TRUE(h.load(levelScene(Json::array({crossing}))));
    h.frames(1);
    ASSERT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    auto& recycler = h.comp<CrossingSetting>("/Crossing/Recycler");
    const vec3 entry = h.obj("/Crossing/Entry").position();

    // Seeded after the start frame, so the leading 0 in the expected order also shows that the
    // authored 3 was overwritten.
    std::vector<int> order{recycler.count};
    // At 60 frames a second this gives up after 25 seconds; a stalled recycler then fails the
    // order check below instead of looping for ever.
    for (int frame = 0; frame < 60 * 25 && order.size() < 7; ++frame) {
        h.frames(1);
        int visible = 0;
        for (int i = 0; i < 6; ++i) visible += h.obj("/Crossing/Bus" + std::to_string(i)).activeSelf();
        // Checked on every frame, so a swap has to hide the old bus and show the new one within
        // the same frame.
        ASSERT_EQ(visible, 1);
        if (recycler.count != order.back()) {
            order.push_back(recycler.count);
            GameObject& bus = h.obj("/Crossing/Bus" + std::to_string(recycler.count));
            EXPECT_TRUE(bus.activeSelf());
            // One frame at 15 units a second is 0.25 units, which fits within the 0.5 allowed.
            EXPECT_LT(glm::distance(bus.position(), entry), 0.5f);  // placed there, then one frame driven
        }
    }
    // The count wraps from 4 to 0 although the list holds six entries, so the sixth bus never gets
    // a turn.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    EXPECT_FALSE(h.obj("/Crossing/Bus5").activeSelf());
    EXPECT_TRUE(h.errorLines().empty());
}

// Two buses on one lane, and a block of the buses' tag in front of the first.
class CrossingBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        route_scene::resetStatics();
        Json bus = {{"prefab", "crossing_bus"}};
        Json ahead = bus, behind = bus;
        ahead["name"] = "Ahead";
        ahead["position"] = {100, 0, 25};
        behind["name"] = "Behind";
        behind["position"] = {100, 0, 0};
        Json block = object("Block", {{"tag", "OtherBus"},
                                      {"position", {100, 1.5, 40}},
                                      {"components", Json::array({{{"type", "BoxCollider"}, {"size", {3, 3, 1}}}})}});
        // Parked far off the lane until a test moves it into a bus's trigger.
        Json nose =
            object("PlayerNose", {{"tag", "Player"}, {"position", {0, 0, 300}}, {"components", {trigger({2, 2, 2})}}});
        ASSERT_TRUE(h.load(levelScene({ahead, behind, block, nose})));
        h.frames(1);
        ASSERT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
    CrossFunctionality& bus(const std::string& name) { return h.comp<CrossFunctionality>("/" + name); }
    float z(const std::string& name) { return h.obj("/" + name).position().z; }
    Harness h;
};

TEST_F(CrossingBusTest, DrivesFifteenUnitsASecondHaltsBehindAFellowAndGoesOnWhenItLeaves) {
    h.seconds(0.2);
    // The frame run in SetUp counts too: 15 * (0.2 + 1/60) is 3.25 units. The tolerance is smaller
    // than one frame's 0.25 units, so a missed frame would show.
    EXPECT_NEAR(z("Behind"), 15 * (0.2f + Harness::kFrame), 0.05f);
    h.seconds(2);  // the first meets the block, the second the first
    EXPECT_TRUE(bus("Ahead").check);
    EXPECT_TRUE(bus("Behind").check);
    const float ahead = z("Ahead"), behind = z("Behind");
    EXPECT_LT(ahead, 40.f);
    EXPECT_GT(behind, 15.f);
    EXPECT_LT(behind, ahead - 10);  // behind the first bus's body, not inside it
    h.seconds(1);
    // Exact equality is intended: a halted bus is not moved at all.
    EXPECT_EQ(z("Ahead"), ahead);
    EXPECT_EQ(z("Behind"), behind);

    h.obj("/Block").setActive(false);  // leaving ends the contact
    h.seconds(1);
    EXPECT_FALSE(bus("Ahead").check);
    EXPECT_FALSE(bus("Behind").check);
    EXPECT_GT(z("Ahead"), ahead + 10);
    // The second bus can start only after the first has cleared its front trigger, so less
    // distance is asked of it.
    EXPECT_GT(z("Behind"), behind + 5);
    EXPECT_FALSE(failedByViolation(h));
}

TEST_F(CrossingBusTest, ThePlayersBusHaltsItForGood) {
    // With the block and the first bus gone, the player's nose is all that can halt the bus
    // behind.
    h.obj("/Block").setActive(false);
    h.obj("/Ahead").setActive(false);
    h.obj("/PlayerNose").setPosition({100, 1, 7});  // in the front trigger of the bus behind
    h.frames(3);
    EXPECT_TRUE(bus("Behind").check);
    const float halted = z("Behind");
    // The contact ends here, yet `check` stays set, unlike after a fellow bus leaves.
    h.obj("/PlayerNose").setPosition({0, 0, 300});
    h.seconds(1);
    EXPECT_TRUE(bus("Behind").check);
    EXPECT_EQ(z("Behind"), halted);
}

TEST_F(CrossingBusTest, TouchingOneFailsTheLevelAtOnce) {
    // Puts the player's collision body inside the crossing bus's body without driving either
    // there.
    h.obj("/Bus/Body").setPosition(h.obj("/Ahead/Body").position() + vec3(0, 1.5f, 0));
    h.frames(2);
    EXPECT_TRUE(failedByViolation(h));
    EXPECT_EQ(h.engine().timeScale(), 0.f);
}

}  // namespace

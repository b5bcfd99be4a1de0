#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/PhysicsSpace.h"

namespace {

const quat kSquare{1, 0, 0, 0};

ShapeDef box(bool trigger = true) {
    ShapeDef d;
    d.trigger = trigger;
    return d;
}

ShapeDef ball(float radius, bool trigger = true) {
    ShapeDef d;
    d.kind = ShapeKind::Sphere;
    d.radius = radius;
    d.trigger = trigger;
    return d;
}

struct Space {
    PhysicsSpace space;
    ShapeId add(const ShapeDef& d, vec3 at) { return space.create(d, at, kSquare, vec3(1)); }
    void moveTo(ShapeId id, vec3 at) { space.move(id, at, kSquare, vec3(1)); }
    // The step's events as "begin 0-1" and so on, by slot.
    std::vector<std::string> step() {
        space.step();
        std::vector<std::string> out;
        for (const ContactEvent& e : space.events()) {
            const char* k = e.kind == ContactEventKind::Begin ? "begin" : e.kind == ContactEventKind::Stay ? "stay" : "end";
            EXPECT_TRUE(space.contains(e.a) && space.contains(e.b)) << "events name live shapes";
            EXPECT_LT(e.a.index, e.b.index);
            out.push_back(std::string(k) + " " + std::to_string(e.a.index) + "-" + std::to_string(e.b.index));
        }
        return out;
    }
};

using Events = std::vector<std::string>;

TEST(PhysicsSpace, EventsArePairsOfHandlesBeginStayOnlyWhenAskedAndEnd) {
    Space s;
    const ShapeId a = s.add(box(), {0, 0, 0});
    const ShapeId b = s.add(ball(0.5f), {0.8f, 0, 0});
    const ShapeId c = s.add(box(), {10, 0, 0});
    EXPECT_EQ(s.step(), Events{"begin 0-1"});
    EXPECT_EQ(s.step(), Events{}) << "a contact that goes on is not reported unless asked";
    s.space.setReportsStay(b, true);
    EXPECT_EQ(s.step(), Events{"stay 0-1"});
    s.moveTo(c, {-0.3f, 0, 0.9f});
    EXPECT_EQ(s.step(), (Events{"stay 0-1", "begin 0-2"})) << "in slot order, whatever moved";
    s.moveTo(a, {-5, 0, 0});
    EXPECT_EQ(s.step(), (Events{"end 0-1", "end 0-2"}));
    EXPECT_EQ(s.space.contactCount(), 0u);
    EXPECT_TRUE(s.space.contains(a));
}

TEST(PhysicsSpace, AStaleHandleNamesNothingEvenWhenItsSlotIsTakenAgain) {
    Space s;
    const ShapeId a = s.add(box(), {0, 0, 0});
    const ShapeId b = s.add(box(), {0.5f, 0, 0});
    s.step();
    std::vector<ShapeId> partners;
    s.space.contactsOf(a, partners);
    ASSERT_EQ(partners, std::vector<ShapeId>{b});

    s.space.destroy(a);
    EXPECT_FALSE(s.space.contains(a));
    EXPECT_EQ(s.space.contactCount(), 0u) << "its contacts go with it, without events";
    const ShapeId again = s.add(box(), {20, 0, 0});
    ASSERT_EQ(again.index, a.index) << "the freed slot is reused";
    EXPECT_NE(again.generation, a.generation);

    // Calls through the old handle touch nothing of the shape now in its slot.
    s.space.move(a, {0.5f, 0, 0}, kSquare, vec3(1));
    s.space.setShape(a, ball(100), {0, 0, 0}, kSquare, vec3(1));
    s.space.destroy(a);
    EXPECT_TRUE(s.space.contains(again));
    EXPECT_EQ(s.step(), Events{});
    EXPECT_EQ(s.space.shapeCount(), 2u);
    EXPECT_EQ(s.space.raycast({{20, 0, -5}, {0, 0, 1}})->shape, again);
}

TEST(PhysicsSpace, LayersAndMasksDecideWhichPairsMeet) {
    struct Case {
        uint32_t layerA, maskA, layerB, maskB;
        bool trigger;
        bool meet;
        const char* what;
    } cases[] = {
        {1, ~0u, 1, ~0u, true, true, "defaults meet"},
        {2, ~0u, 1, ~0u, true, true, "any layer in an open mask"},
        {1, 2, 1, ~0u, true, false, "b's layer not in a's mask"},
        {1, ~0u, 4, 2, true, false, "a's layer not in b's mask"},
        {2, 4, 4, 2, true, true, "each in the other's mask"},
        {1, ~0u, 1, ~0u, false, false, "two solids never meet"},
    };
    for (const Case& c : cases) {
        Space s;
        ShapeDef da = box(c.trigger), db = box(false);
        da.layer = c.layerA;
        da.mask = c.maskA;
        db.layer = c.layerB;
        db.mask = c.maskB;
        s.add(da, {0, 0, 0});
        s.add(db, {0.5f, 0, 0});
        s.step();
        EXPECT_EQ(s.space.contactCount(), c.meet ? 1u : 0u) << c.what;
    }
    // A mask changed on a shape in contact ends the contact at the next step.
    Space s;
    const ShapeId a = s.add(box(), {0, 0, 0});
    s.add(box(), {0.5f, 0, 0});
    s.step();
    ShapeDef lonely = box();
    lonely.mask = 0;
    s.space.setShape(a, lonely, {0, 0, 0}, kSquare, vec3(1));
    EXPECT_EQ(s.step(), Events{"end 0-1"});
}

TEST(PhysicsSpace, CastsAnswerInHandlesAndHonourTheMask) {
    Space s;
    ShapeDef near = box(), far = ball(1);
    near.layer = 2;
    const ShapeId n = s.add(near, {0, 0, 5});
    const ShapeId f = s.add(far, {0, 0, 10});
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    ASSERT_TRUE(s.space.raycast(ray));
    EXPECT_EQ(s.space.raycast(ray)->shape, n);
    EXPECT_FLOAT_EQ(s.space.raycast(ray)->distance, 4.5f);
    EXPECT_EQ(s.space.raycast(ray, 100, ~2u)->shape, f) << "the near box's layer is masked out";
    EXPECT_FLOAT_EQ(s.space.raycast(ray, 100, ~2u)->distance, 9.f);
    EXPECT_FALSE(s.space.raycast(ray, 100, 4u));
    EXPECT_EQ(s.space.sphereCast(ray, 0.5f, 100, 1u)->shape, f);
    // A turned shape is cast against as turned, and so is one that is square again.
    s.space.move(n, {0, 0, 5}, glm::angleAxis(glm::radians(45.f), vec3(0, 1, 0)), vec3(1));
    EXPECT_NEAR(s.space.raycast(ray)->distance, 5 - std::sqrt(0.5f), 1e-4f);
    s.space.move(n, {0, 0, 5}, kSquare, vec3(2));
    EXPECT_FLOAT_EQ(s.space.raycast(ray)->distance, 4.f);
}

TEST(PhysicsSpace, OnlyMovedPairsComparedGiveTheEventsOfAFullComparison) {
    // Two spaces take the same moves; in the second a far shape reports stays, so every held
    // contact is compared there each step. Their begins and ends must agree, few or many moving.
    std::mt19937 rnd(11);
    std::uniform_real_distribution<float> pos(0, 30), step(-0.6f, 0.6f), pick(0, 1);
    Space quick, full;
    std::vector<ShapeId> ids;
    std::vector<vec3> at;
    for (int i = 0; i < 300; ++i) {
        const ShapeDef d = i % 3 == 0 ? ball(0.4f, i % 2 == 0) : box(i % 4 != 1);
        at.push_back({pos(rnd), 0, pos(rnd)});
        ids.push_back(quick.add(d, at.back()));
        full.add(d, at.back());
    }
    full.space.setReportsStay(full.add(box(), {500, 0, 500}), true);
    auto withoutStays = [](Events e) {
        std::erase_if(e, [](const std::string& s) { return s.rfind("stay", 0) == 0; });
        return e;
    };
    for (int round = 0; round < 40; ++round) {
        const float share = round % 10 < 5 ? 0.03f : 1.f;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (pick(rnd) >= share) continue;
            at[i] += vec3(step(rnd), 0, step(rnd));
            quick.moveTo(ids[i], at[i]);
            full.moveTo(ids[i], at[i]);
        }
        if (round == 20) {
            quick.space.destroy(ids[7]);
            full.space.destroy(ids[7]);
        }
        const Events q = quick.step(), f = full.step();
        ASSERT_EQ(q, withoutStays(f)) << "round " << round;
        ASSERT_EQ(quick.space.contactCount(), full.space.contactCount()) << "round " << round;
    }
    EXPECT_GT(quick.space.contactCount(), 0u);
}

TEST(PhysicsSpace, AShapeRemadeOftenInOneStepAndAZoneWithManyPartnersGiveOrderedEvents) {
    // Slot 0 is a zone over a row of 40 balls (slots 1-40, every other one a trigger).
    Space s;
    ShapeDef zone = box();
    zone.size = vec3(6, 1, 6);
    s.add(zone, {0, 0, 0});
    std::vector<ShapeId> row;
    for (int i = 0; i < 40; ++i) row.push_back(s.add(ball(0.05f, i % 2 == 0), {-2.4f + 0.12f * i, 0, 0}));
    Events want;
    for (int i = 1; i <= 40; ++i) want.push_back("begin 0-" + std::to_string(i));
    EXPECT_EQ(s.step(), want) << "the zone's many pairs in order";

    // Slot 6 destroyed and taken again many times between two steps, moved each time: only its
    // last shape counts, and its contact with the zone went without an event.
    s.add(box(), {50, 0, 50});  // slot 41
    ShapeId again = row[5];
    for (int i = 0; i < 100; ++i) {
        s.space.destroy(again);
        again = s.add(ball(0.05f), {50, 0, 50});
        s.moveTo(again, i % 2 ? vec3(50, 0, 50) : vec3(0, 0, 0));
    }
    EXPECT_EQ(again.index, row[5].index);
    EXPECT_EQ(s.step(), Events{"begin 6-41"});
    EXPECT_EQ(s.space.contactCount(), 40u);

    // Two balls turned solid and put on the trigger ball in the middle (slot 21): each meets it
    // and keeps the zone, and the two solids do not meet.
    s.space.setShape(row[0], ball(0.05f, false), {0, 0, 0}, kSquare, vec3(1));
    s.space.setShape(row[1], ball(0.05f, false), {0, 0, 0}, kSquare, vec3(1));
    EXPECT_EQ(s.step(), (Events{"begin 1-21", "begin 2-21"}));
    // Turned a trigger again, one of them meets the other.
    s.space.setShape(row[1], ball(0.05f), {0, 0, 0}, kSquare, vec3(1));
    EXPECT_EQ(s.step(), Events{"begin 1-2"});
}

}  // namespace

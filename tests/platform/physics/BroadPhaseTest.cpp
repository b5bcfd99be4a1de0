#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/Aabb.h"
#include "platform/physics/BroadPhase.h"

namespace {

// Boxes that only share a face count as touching, because a gap on some axis must be strictly
// positive to separate them.
bool boundsTouch(const Aabb& a, const Aabb& b) {
    for (int i = 0; i < 3; ++i)
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) return false;
    return true;
}

struct Field {
    BroadPhase bp;
    std::vector<Aabb> boxes;
    std::vector<uint8_t> trigger, moved;
    std::mt19937 rnd{7};

    Aabb around(vec3 c, float half) { return {c - vec3(half), c + vec3(half)}; }
    void add(vec3 c, float half, bool isTrigger) {
        boxes.push_back(around(c, half));
        trigger.push_back(isTrigger);
        moved.push_back(0);
        bp.update(static_cast<int>(boxes.size()) - 1, boxes.back(), true, isTrigger);
    }
    // Pairs reported for the moved slots, each as (low, high); a pair reported twice fails.
    std::set<std::pair<int, int>> pairs(const std::vector<int>& movedSlots) {
        std::set<std::pair<int, int>> out;
        bp.movedPairs(movedSlots, moved, [&](int a, int b) {
            EXPECT_TRUE(out.insert({std::min(a, b), std::max(a, b)}).second) << "pair " << a << "-" << b << " twice";
        });
        return out;
    }
    // Every slot through one search (their first placement), flags cleared after; their slots.
    std::vector<int> placeAll() {
        std::vector<int> all(boxes.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        std::fill(moved.begin(), moved.end(), 1);
        pairs(all);
        std::fill(moved.begin(), moved.end(), 0);
        return all;
    }
    std::set<std::pair<int, int>> brute() const {
        std::set<std::pair<int, int>> out;
        for (int a = 0; a < static_cast<int>(boxes.size()); ++a)
            for (int b = a + 1; b < static_cast<int>(boxes.size()); ++b)
                if ((moved[a] || moved[b]) && (trigger[a] || trigger[b]) && boundsTouch(boxes[a], boxes[b]))
                    out.insert({a, b});
        return out;
    }
    // The same, among the slots marked valid only (invalid ones touch nothing).
    std::set<std::pair<int, int>> brute(const std::vector<uint8_t>& valid) const {
        std::set<std::pair<int, int>> out;
        for (const auto& p : brute())
            if (valid[p.first] && valid[p.second]) out.insert(p);
        return out;
    }
};

TEST(BroadPhase, PairsOfMovedSlotsEqualAnAllPairsCheck) {
    // From one mover to all of them: looked up one by one, or through the neighbour pairs.
    for (int movers : {1, 5, 60, 400}) {
        Field f;
        std::uniform_real_distribution<float> pos(0, 60), size(0.2f, 1.2f);
        for (int i = 0; i < 400; ++i) f.add({pos(f.rnd), 0, pos(f.rnd)}, size(f.rnd), i % 3 != 0);
        f.add({30, 0, 30}, 25, true);  // wide: tested against everything
        std::vector<int> all = f.placeAll();
        for (int step = 0; step < 20; ++step) {
            std::shuffle(all.begin(), all.end(), f.rnd);
            std::vector<int> moving(all.begin(), all.begin() + movers);
            std::uniform_real_distribution<float> nudge(-1.5f, 1.5f);
            for (int s : moving) {
                vec3 d{nudge(f.rnd), 0, nudge(f.rnd)};
                f.boxes[s] = {f.boxes[s].min + d, f.boxes[s].max + d};
                f.bp.update(s, f.boxes[s], true, f.trigger[s]);
                f.moved[s] = 1;
            }
            EXPECT_EQ(f.pairs(moving), f.brute()) << movers << " moving, step " << step;
            for (int s : moving) f.moved[s] = 0;
        }
    }
}

TEST(BroadPhase, CrowdedCellsFillingAndEmptyingStillGiveAllPairs) {
    // Forty slots drift between two heaps a few cells wide, so cells pass from a handful of
    // entries to dozens and back; few or all of them move at a step.
    Field f;
    std::uniform_real_distribution<float> jitter(-0.4f, 0.4f), pick(0, 1);
    for (int i = 0; i < 40; ++i) f.add({jitter(f.rnd), 0, jitter(f.rnd)}, 0.3f, i % 2 == 0);
    std::vector<int> all = f.placeAll();
    for (int step = 0; step < 60; ++step) {
        const float share = step % 4 == 0 ? 1.f : 0.1f;
        std::vector<int> moving;
        for (int s : all) {
            if (pick(f.rnd) >= share) continue;
            const vec3 heap = pick(f.rnd) < 0.5f ? vec3(0) : vec3(6, 0, 0);
            f.boxes[s] = f.around(heap + vec3(jitter(f.rnd), 0, jitter(f.rnd)), 0.3f);
            f.bp.update(s, f.boxes[s], true, f.trigger[s]);
            f.moved[s] = 1;
            moving.push_back(s);
        }
        EXPECT_EQ(f.pairs(moving), f.brute()) << "step " << step;
        for (int s : moving) f.moved[s] = 0;
    }
}

TEST(BroadPhase, SlotCrossingACellEdgeEveryStepKeepsThePairListBounded) {
    Field f;
    // Centres are 0.1 apart and boxes are 1 wide, so each one overlaps many neighbours.
    for (int i = 0; i < 40; ++i) f.add({0.1f * i, 0, 0}, 0.5f, true);
    std::vector<int> all(f.boxes.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    std::fill(f.moved.begin(), f.moved.end(), 1);
    f.pairs(all);
    const size_t start = f.bp.pairCount();
    for (int step = 0; step < 2000; ++step) {
        // Everything moves a hair; one slot jumps across a cell edge and back.
        for (int s : all) {
            vec3 d{step % 2 ? 1e-4f : -1e-4f, 0, 0};
            // Slot 0 alternates between x = -3, where it touches no other box, and x = 0, where it
            // overlaps its neighbours again.
            if (s == 0) d.x = step % 2 ? 3.f : -3.f;
            f.boxes[s] = {f.boxes[s].min + d, f.boxes[s].max + d};
            f.bp.update(s, f.boxes[s], true, true);
        }
        ASSERT_EQ(f.pairs(all), f.brute()) << "step " << step;
    }
    // The limit depends on the starting count and not on the number of steps, so stale pairs
    // cannot keep piling up with each crossing.
    EXPECT_LE(f.bp.pairCount(), 3 * start + 128);
}

TEST(BroadPhase, RoamingSlotsThatChangeFlagsAndAGrownCrowdStillGiveAllPairs) {
    // A few slots leap about a field far larger than the crowd, so most cells they pass through
    // are left empty; some turn invalid or change their trigger flag; halfway the crowd grows
    // with wider slots, so the cells are sized again under slots already filed.
    Field f;
    std::vector<uint8_t> valid;
    std::uniform_real_distribution<float> near(0, 60), far(0, 3000), size(0.3f, 1.0f);
    for (int i = 0; i < 60; ++i) {
        f.add({near(f.rnd), 0, near(f.rnd)}, size(f.rnd), i % 2 == 0);
        valid.push_back(1);
    }
    std::vector<int> all = f.placeAll();
    const int roamers = 8;
    for (int step = 0; step < 3000; ++step) {
        if (step == 1500)
            for (int i = 0; i < 200; ++i) {
                f.add({near(f.rnd), 0, near(f.rnd)}, 2.5f, i % 3 == 0);
                valid.push_back(1);
                f.moved.back() = 0;
            }
        std::vector<int> moving;
        for (int s = 0; s < roamers; ++s) {
            const bool home = f.rnd() % 2;
            const vec3 c{home ? near(f.rnd) : far(f.rnd), 0, home ? near(f.rnd) : far(f.rnd)};
            f.boxes[s] = f.around(c, size(f.rnd));
            if (f.rnd() % 17 == 0) f.trigger[s] = !f.trigger[s];
            valid[s] = f.rnd() % 13 != 0;
            f.bp.update(s, f.boxes[s], valid[s], f.trigger[s]);
            f.moved[s] = 1;
            moving.push_back(s);
        }
        if (step == 1500)
            for (int s = 60; s < static_cast<int>(f.boxes.size()); ++s) {
                f.moved[s] = 1;
                moving.push_back(s);
            }
        ASSERT_EQ(f.pairs(moving), f.brute(valid)) << "step " << step;
        for (int s : moving) f.moved[s] = 0;
    }
}

TEST(BroadPhase, SlotsStayingInMostOfTheirCellsWhileTheirFlagsChangeStillGiveAllPairs) {
    // A packed crowd drifting a little, so a slot that changes cells keeps most of them; now and
    // then one turns its trigger flag or goes invalid for a step, in place or while drifting.
    // Both searches: all moving (through the kept neighbour pairs) and a few at a time.
    for (int movers : {300, 6}) {
        Field f;
        std::vector<uint8_t> valid;
        std::uniform_real_distribution<float> pos(0, 30), size(0.4f, 1.0f), drift(-0.4f, 0.4f);
        for (int i = 0; i < 300; ++i) {
            f.add({pos(f.rnd), 0, pos(f.rnd)}, size(f.rnd), i % 2 == 0);
            valid.push_back(1);
        }
        std::vector<int> all = f.placeAll();
        for (int step = 0; step < 300; ++step) {
            std::shuffle(all.begin(), all.end(), f.rnd);
            std::vector<int> moving(all.begin(), all.begin() + movers);
            for (int s : moving) {
                if (f.rnd() % 3 != 0) {
                    const vec3 d{drift(f.rnd), 0, drift(f.rnd)};
                    f.boxes[s] = {f.boxes[s].min + d, f.boxes[s].max + d};
                }
                if (f.rnd() % 11 == 0) f.trigger[s] = !f.trigger[s];
                valid[s] = f.rnd() % 19 != 0;
                f.bp.update(s, f.boxes[s], valid[s], f.trigger[s]);
                f.moved[s] = 1;
            }
            ASSERT_EQ(f.pairs(moving), f.brute(valid)) << movers << " moving, step " << step;
            for (int s : moving) f.moved[s] = 0;
        }
    }
}

}  // namespace

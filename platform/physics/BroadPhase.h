#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/physics/Aabb.h"
#include "platform/physics/Lanes.h"

// Candidate pairs of overlapping bounds, kept between steps. The world is a flat city, so the
// grid is over the ground (x, z) and height is left to the bounds test. A slot keeps its cells
// until its bounds leave them, and only slots that moved are looked at, so a still city costs
// nothing. Cell entries sit in two sorted arrays: a large settled one, and a small one for slots
// that changed cells lately, folded into the large one once it has grown.
class BroadPhase {
public:
    // The slot joined or its bounds changed. Invalid slots touch nothing.
    void update(int slot, const Aabb& bounds, bool valid, bool trigger) { update(slot, box4(bounds), valid, trigger); }
    void update(int slot, Box4 bounds, bool valid, bool trigger) {
        // The common case, kept short: a known slot that moved within its cells.
        if (static_cast<size_t>(slot) < boxes_.size()) {
            const Slot& s = slots_[slot];
            boxes_[slot] = bounds;
            if (valid && s.valid && trigger == s.trigger && s.inGrid && within(bounds, spans_[slot])) return;
        }
        change(slot, bounds, valid, trigger);
    }

    void remove(int slot);

    // Calls pair(a, b) once for every pair with overlapping bounds, at least one trigger and at
    // least one slot in `moved` (`isMoved` flags them by slot).
    template <class F>
    void movedPairs(const std::vector<int>& moved, const std::vector<uint8_t>& isMoved, F&& pair);

    size_t size() const { return count_; }
    // Neighbour pairs held, void ones not yet swept included.
    size_t pairCount() const { return pairs_.size(); }

private:
    using Box = Box4;
    struct Range {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const Range&) const = default;
        int cells() const { return (x1 - x0 + 1) * (z1 - z0 + 1); }
    };
    enum Where : uint8_t { kNowhere, kSettled, kRecent };
    struct Slot {
        bool valid = false;
        bool trigger = false;
        bool inGrid = false;  // has cells (its entries may still be on their way)
        bool big = false;     // too wide for cells: tested against every slot instead
        bool regrid = false;
    };
    // An entry: cell key (40 bits), trigger flag, slot (23 bits). Sorting the words sorts by cell.
    static constexpr int kSlotBits = 23;
    static constexpr uint64_t kSlotMask = (uint64_t{1} << kSlotBits) - 1;
    static constexpr uint64_t kTriggerBit = uint64_t{1} << kSlotBits;
    static constexpr int kKeyShift = kSlotBits + 1;
    static constexpr int kBigSpan = 4;  // cells per side beyond which a slot is big
    static uint64_t key(int x, int z);
    // std::lower_bound without branches: the probes of a search are unpredictable.
    static const uint64_t* lowerBound(const std::vector<uint64_t>& v, uint64_t x) {
        const uint64_t* base = v.data();
        size_t n = v.size();
        if (n == 0) return base;
        while (n > 1) {
            const size_t half = n / 2;
            base = base[half] < x ? base + half : base;
            n -= half;
        }
        return base + (*base < x);
    }
    // First settled entry of the cell: straight from the cell table when it was built.
    const uint64_t* settledAt(int x, int z, uint64_t k) const {
        if (tableW_ == 0) return lowerBound(settled_, k << kKeyShift);
        const int i = x - tableX0_, j = z - tableZ0_;
        if (i < 0 || j < 0 || i >= tableW_ || j >= tableH_) return settled_.data() + settled_.size();
        return settled_.data() +
               cellStart_[static_cast<size_t>(i) * static_cast<size_t>(tableH_) + static_cast<size_t>(j)];
    }
    void indexSettled();
    static int slotOf(uint64_t item) { return static_cast<int>(item & kSlotMask); }
    int cellOf(float v) const {
        // Clamped so far-away or huge colliders cannot overflow the cell index.
        float f = v * inv_;
        f = f > 524287.f ? 524287.f : f;
        f = f < -524288.f ? -524288.f : f;
        const int i = static_cast<int>(f);
        return i - (f < static_cast<float>(i));  // floor
    }
    Range rangeOf(const Box& b) const { return {cellOf(b.min[0]), cellOf(b.min[2]), cellOf(b.max[0]), cellOf(b.max[2])}; }
    void change(int slot, Box4 bounds, bool valid, bool trigger);
    void grow(int slot);
    // A cell range as floats, to tell without rounding whether bounds still fall in it: a cell
    // index is the floor of the scaled coordinate, so x0 <= v * inv < x0 + 1 means cell x0.
    // Lanes: min x, min z, max x, max z.
    struct Span {
        F4 lo{1, 1, 1, 1}, hi{0, 0, 0, 0};  // empty: nothing falls in it
    };
    static Span spanOf(const Range& r) {
        const F4 lo{static_cast<float>(r.x0), static_cast<float>(r.z0), static_cast<float>(r.x1),
                    static_cast<float>(r.z1)};
        return {lo, lo + 1};
    }
    bool within(const Box& b, const Span& s) const {
        const F4 v = F4{b.min[0], b.min[2], b.max[0], b.max[2]} * inv_;
        return all((v >= s.lo) & (v < s.hi));
    }
    void place(int slot);
    // Files the entries of slots that changed cells; the neighbour pairs are kept up with them
    // only while many slots move (they are what a many-moved search walks), else dropped and
    // gathered afresh when they are next wanted.
    void applyRegrid(bool keepPairs);
    void gatherPairs();
    void chooseCell();
    bool overlaps(int a, int b) const {
        const Box& p = boxes_[a];
        const Box& q = boxes_[b];
        return all((p.max >= q.min) & (q.max >= p.min));
    }
    // A pair sharing several cells is taken only in the cell holding the low corner of their
    // ranges' overlap, so it is found once without a visited set.
    uint64_t lowCorner(int a, int b) const {
        const Range& ra = cells_[a];
        const Range& rb = cells_[b];
        return key(std::max(ra.x0, rb.x0), std::max(ra.z0, rb.z0));
    }
    bool current(uint64_t settledItem) const { return where_[slotOf(settledItem)] == kSettled; }

    std::vector<Slot> slots_;
    std::vector<Box> boxes_;         // by slot, apart: the pair tests read only these
    std::vector<uint8_t> where_;     // by slot: which array holds its current entries (Where)
    std::vector<Range> cells_;       // by slot
    std::vector<Span> spans_;        // by slot, the same ranges for the quick test
    std::vector<uint64_t> settled_;  // sorted; entries of slots no longer kSettled are stale
    std::vector<uint64_t> recent_;   // sorted, exact
    size_t stale_ = 0;               // stale entries in settled_
    // Where each cell's entries start in settled_, over the cells its entries span; left out
    // (tableW_ 0) when that span is far larger than the entries, as for a scattered world.
    std::vector<uint32_t> cellStart_;
    int tableX0_ = 0, tableZ0_ = 0, tableW_ = 0, tableH_ = 0;
    std::vector<uint64_t> adds_, merged_, run_;
    std::vector<int> regrid_;
    // Slot pairs sharing a cell, at least one a trigger: kept as slots change cells, so a crowd
    // that moves within its cells is paired without a search.
    struct Pair {
        int a, b;
        uint32_t versionA, versionB;  // of the slots' cells when paired: a later change voids it
    };
    std::vector<Pair> pairs_;
    std::vector<Pair> hits_;  // scratch of a many-moved search
    size_t sweptSize_ = 0;    // length of pairs_ after its last sweep
    bool pairsValid_ = false;
    std::vector<uint32_t> version_;  // by slot, bumped whenever its cells change
    std::vector<int> big_;
    size_t count_ = 0;  // valid slots
    float cell_ = 0, inv_ = 0;
    size_t countAtCell_ = 0;
    int sinceLook_ = 0;
};

template <class F>
void BroadPhase::movedPairs(const std::vector<int>& moved, const std::vector<uint8_t>& isMoved, F&& pair) {
    chooseCell();
    // Kept up while a fair share moves, so a count wavering near the line is not gathered
    // afresh every step; dropped once nearly everything stands still.
    const bool many = moved.size() * 8 >= count_;
    applyRegrid(many || (pairsValid_ && moved.size() * 32 >= count_));
    if (many && !pairsValid_) gatherPairs();
    if (many) {
        // Many moved: through the list of cell neighbours, without branches (most tests fail
        // at random), dropping pairs voided by a change of cells on the way. The candidates are
        // handed out after the walk.
        const size_t n = pairs_.size();
        hits_.resize(n);
        size_t kept = 0, hit = 0;
        auto walk = [&](auto everyMoved) {
            for (size_t i = 0; i < n; ++i) {
                const Pair p = pairs_[i];
                const bool live = (version_[p.a] == p.versionA) & (version_[p.b] == p.versionB);
                pairs_[kept] = p;
                kept += live;
                hits_[hit] = p;
                const bool moved = everyMoved || ((isMoved[p.a] | isMoved[p.b]) != 0);
                hit += live & moved & overlaps(p.a, p.b);
            }
        };
        // With everything moving (a crowd), the moved flags need not be read.
        size_t movedValid = 0;
        for (int a : moved) movedValid += slots_[a].valid;
        if (movedValid == count_)
            walk(std::true_type{});
        else
            walk(std::false_type{});
        pairs_.resize(kept);
        sweptSize_ = kept;
        for (size_t i = 0; i < hit; ++i) pair(hits_[i].a, hits_[i].b);
    } else {
        // Few moved: look up the cells of each.
        for (int a : moved) {
            const Slot& s = slots_[a];
            if (!s.inGrid) continue;
            const Range r = cells_[a];
            for (int x = r.x0; x <= r.x1; ++x)
                for (int z = r.z0; z <= r.z1; ++z) {
                    const uint64_t k = key(x, z);
                    auto visit = [&](const std::vector<uint64_t>& v, bool settled) {
                        const uint64_t* it = settled ? settledAt(x, z, k) : lowerBound(v, k << kKeyShift);
                        for (; it != v.data() + v.size() && (*it >> kKeyShift) == k; ++it) {
                            if (settled && !current(*it)) continue;
                            const int b = slotOf(*it);
                            if (b == a || (isMoved[b] && b < a)) continue;  // a moved pair is taken from its lower slot
                            if (!s.trigger && !(*it & kTriggerBit)) continue;
                            if (!overlaps(a, b) || lowCorner(a, b) != k) continue;
                            pair(a, b);
                        }
                    };
                    visit(settled_, true);
                    visit(recent_, false);
                }
        }
    }
    // Big slots against everything that could have changed with them.
    auto candidate = [&](int a, int b) {
        if (!slots_[a].trigger && !slots_[b].trigger) return;
        if (overlaps(a, b)) pair(a, b);
    };
    for (int b : big_) {
        if (isMoved[b]) {
            for (int o = 0; o < static_cast<int>(slots_.size()); ++o) {
                if (o == b || !slots_[o].valid) continue;
                if (slots_[o].big && isMoved[o] && o < b) continue;  // taken from the other side
                candidate(b, o);
            }
        } else {
            for (int o : moved)
                if (slots_[o].valid && !slots_[o].big) candidate(b, o);
        }
    }
}

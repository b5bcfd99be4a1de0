#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/physics/Aabb.h"
#include "platform/physics/Lanes.h"

// Candidate pairs of overlapping bounds, kept between steps. The world is a flat city, so the
// grid is over the ground (x, z) and height is left to the bounds test. A slot keeps its cells
// until its bounds leave them, and only slots that moved are looked at, so a still city costs
// nothing. Each cell is a small bucket of its slots, found through a hash of its key, so a slot
// changing cells leaves and joins a few buckets and reads its new neighbours straight from them.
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
    // A move of a slot that has been through update before, its trigger flag unchanged: its
    // cells are left only now and then, and that path takes the bounds from where they were just
    // kept. A slot's span is empty unless it is valid and in the grid, so the span alone decides.
    void moveKnown(int slot, Box4 bounds, bool valid) {
        boxes_[slot] = bounds;
        if (valid && within(bounds, spans_[slot])) return;
        changeKnown(slot, valid);
    }

    // The slot's trigger flag or validity changed where it stands (its bounds as last given).
    void retag(int slot, bool valid, bool trigger) { change(slot, boxes_[slot], valid, trigger); }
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
    struct Slot {
        bool valid = false;
        bool trigger = false;
        bool inGrid = false;  // has cells (its bucket entries may still be on their way)
        bool big = false;     // too wide for cells: tested against every slot instead
        bool regrid = false;
    };
    // A bucket entry: slot (23 bits) and trigger flag.
    static constexpr int kSlotBits = 23;
    static constexpr uint32_t kSlotMask = (uint32_t{1} << kSlotBits) - 1;
    static constexpr uint32_t kTriggerBit = uint32_t{1} << kSlotBits;
    static constexpr int kBigSpan = 4;  // cells per side beyond which a slot is big
    static uint64_t key(int x, int z);
    struct Bucket {
        uint64_t key = 0;
        std::vector<uint32_t> items;
    };
    // The cell's bucket, or null when it was never filled.
    const Bucket* find(uint64_t k) const {
        if (table_.empty()) return nullptr;
        const size_t m = table_.size() - 1;
        for (size_t i = hash(k) & m;; i = (i + 1) & m) {
            const int32_t b = table_[i];
            if (b < 0) return nullptr;
            if (buckets_[static_cast<size_t>(b)].key == k) return &buckets_[static_cast<size_t>(b)];
        }
    }
    Bucket* find(uint64_t k) { return const_cast<Bucket*>(std::as_const(*this).find(k)); }
    Bucket& findOrAdd(uint64_t k);
    static size_t hash(uint64_t k) { return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> 32); }
    void rehash(size_t size);
    // Buckets emptied over time (a crowd roaming a large field) are dropped once they are most.
    void dropEmpty();
    static int slotOf(uint32_t item) { return static_cast<int>(item & kSlotMask); }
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
    [[gnu::noinline]] void changeKnown(int slot, bool valid);
    void grow(int slot);
    // A cell range as floats, to tell without rounding whether bounds still fall in it: a cell
    // index is the floor of the scaled coordinate, so x0 <= v * inv < x0 + 1 means cell x0.
    // Lanes: min x, min z, max x, max z. Only the low ends are kept (a move reads less): cell
    // indices are whole and well inside a float's exact range, so lo + 1 is exact.
    struct Span {
        static constexpr float kNan = __builtin_nanf("");
        F4 lo{kNan, kNan, kNan, kNan};  // empty: nothing compares as falling in it
    };
    static Span spanOf(const Range& r) {
        return {F4{static_cast<float>(r.x0), static_cast<float>(r.z0), static_cast<float>(r.x1),
                   static_cast<float>(r.z1)}};
    }
    bool within(const Box& b, const Span& s) const {
        const F4 v = F4{b.min[0], b.min[2], b.max[0], b.max[2]} * inv_;
        return all((v >= s.lo) & (v < s.lo + 1));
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

    std::vector<Slot> slots_;
    std::vector<Box> boxes_;    // by slot, apart: the pair tests read only these
    std::vector<Range> cells_;  // by slot: the cells it belongs in
    std::vector<Range> filed_;  // by slot: the cells whose buckets hold it now
    std::vector<Span> spans_;   // by slot, the cells it belongs in for the quick test
    std::vector<Bucket> buckets_;
    std::vector<int32_t> table_;  // open addressing over buckets_, -1 free; size a power of two
    size_t emptyBuckets_ = 0;
    std::vector<uint64_t> merged_;
    std::vector<uint32_t> run_;
    std::vector<int> regrid_;
    // Slot pairs sharing a cell, at least one a trigger: kept as slots change cells, so a crowd
    // that moves within its cells is paired without a search.
    struct Pair {
        int a, b;
        uint32_t versionA, versionB;  // of the slots' cells when paired: a later change voids it
    };
    std::vector<Pair> pairs_;
    std::vector<uint32_t> hits_;  // scratch of a many-moved search: where its candidates were kept in pairs_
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
                const int live = static_cast<int>(version_[p.a] == p.versionA) & static_cast<int>(version_[p.b] == p.versionB);
                pairs_[kept] = p;
                hits_[hit] = static_cast<uint32_t>(kept);  // a candidate is live, so it stays there
                kept += static_cast<size_t>(live);
                const bool moved = everyMoved || ((isMoved[p.a] | isMoved[p.b]) != 0);
                hit += static_cast<size_t>(live & moved & overlaps(p.a, p.b));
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
        for (size_t i = 0; i < hit; ++i) pair(pairs_[hits_[i]].a, pairs_[hits_[i]].b);
    } else {
        // Few moved: look up the cells of each.
        for (int a : moved) {
            const Slot& s = slots_[a];
            if (!s.inGrid) continue;
            const Range r = cells_[a];
            for (int x = r.x0; x <= r.x1; ++x)
                for (int z = r.z0; z <= r.z1; ++z) {
                    const uint64_t k = key(x, z);
                    const Bucket* cell = find(k);
                    if (!cell) continue;
                    for (const uint32_t item : cell->items) {
                        const int b = slotOf(item);
                        if (b == a || (isMoved[b] && b < a)) continue;  // a moved pair is taken from its lower slot
                        if (!s.trigger && !(item & kTriggerBit)) continue;
                        if (!overlaps(a, b) || lowCorner(a, b) != k) continue;
                        pair(a, b);
                    }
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

#include "platform/physics/BroadPhase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "platform/physics/Aabb.h"

uint64_t BroadPhase::key(int x, int z) {
    return static_cast<uint64_t>(x + (1 << 19)) << 20 | static_cast<uint64_t>(z + (1 << 19));
}

void BroadPhase::change(int slot, Box4 bounds, bool valid, bool trigger) {
    if (slot < 0) return;
    // Slots beyond what an entry can name (eight million) touch nothing.
    if (slot > static_cast<int>(kSlotMask)) valid = false;
    grow(slot);
    Slot& s = slots_[slot];
    boxes_[slot] = bounds;
    if (valid != s.valid) count_ += valid ? 1 : -1;
    if (trigger != s.trigger && s.inGrid) {
        s.inGrid = false;  // the flag is in its entries: they are written again
        cells_[slot] = {};
        spans_[slot] = {};
        // Taken out of its buckets even when it goes nowhere now (turned invalid at once).
        if (!s.regrid) {
            s.regrid = true;
            regrid_.push_back(slot);
        }
    }
    s.valid = valid;
    s.trigger = trigger;
    place(slot);
}

void BroadPhase::changeKnown(int slot, bool valid) { change(slot, boxes_[slot], valid, slots_[slot].trigger); }

void BroadPhase::grow(int slot) {
    if (static_cast<size_t>(slot) < slots_.size()) return;
    slots_.resize(static_cast<size_t>(slot) + 1);
    boxes_.resize(static_cast<size_t>(slot) + 1);
    cells_.resize(static_cast<size_t>(slot) + 1);
    filed_.resize(static_cast<size_t>(slot) + 1);
    spans_.resize(static_cast<size_t>(slot) + 1);
    version_.resize(static_cast<size_t>(slot) + 1);
}

void BroadPhase::remove(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return;
    Slot& s = slots_[slot];
    if (s.valid) --count_;
    s.valid = false;
    place(slot);
}

// Decides where the slot's bounds go: cells, the big list or nowhere. Entries move at the next
// pair search, all together.
void BroadPhase::place(int slot) {
    Slot& s = slots_[slot];
    Range r;
    bool grid = false, big = false;
    if (s.valid && cell_ > 0) {
        r = rangeOf(boxes_[slot]);
        big = r.x1 - r.x0 >= kBigSpan || r.z1 - r.z0 >= kBigSpan;
        grid = !big;
    }
    if (big != s.big) {
        s.big = big;
        if (big)
            big_.push_back(slot);
        else
            big_.erase(std::find(big_.begin(), big_.end(), slot));
    }
    if (grid == s.inGrid && (!grid || r == cells_[slot])) return;
    if (!s.regrid) {
        s.regrid = true;
        regrid_.push_back(slot);
    }
    s.inGrid = grid;
    cells_[slot] = grid ? r : Range{};
    spans_[slot] = grid ? spanOf(r) : Span{};
}

void BroadPhase::chooseCell() {
    // Cells are about twice the mean footprint, so a collider lies in one to four cells. The size
    // is kept while the crowd stays alike: it is looked at again when the count has halved or
    // doubled, and every few hundred steps, and changed when the mean has.
    if (count_ == 0) return;
    const bool countChanged = count_ >= countAtCell_ * 2 + 64 || count_ * 2 + 64 <= countAtCell_;
    if (cell_ > 0 && !countChanged && ++sinceLook_ < 256) return;
    sinceLook_ = 0;
    double sum = 0;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].valid) {
            const F4 e = boxes_[i].max - boxes_[i].min;
            sum += std::max(e[0], e[2]);
        }
    const float want = std::max(3.f * static_cast<float>(sum / static_cast<double>(count_)), 1e-3f);
    countAtCell_ = count_;
    if (cell_ > 0 && want < cell_ * 2 && want > cell_ * 0.5f) return;
    cell_ = want;
    inv_ = 1 / cell_;
    // The buckets name cells of the old size: every slot is filed again from nothing.
    buckets_.clear();
    table_.clear();
    emptyBuckets_ = 0;
    std::fill(filed_.begin(), filed_.end(), Range{});
    for (size_t i = 0; i < slots_.size(); ++i) {
        // Every slot's entries are written again.
        slots_[i].inGrid = false;
        cells_[i] = {};
        spans_[i] = {};
        place(static_cast<int>(i));
    }
}

BroadPhase::Bucket& BroadPhase::findOrAdd(uint64_t k) {
    if ((buckets_.size() + 1) * 2 > table_.size()) rehash(std::max<size_t>(64, table_.size() * 2));
    const size_t m = table_.size() - 1;
    for (size_t i = hash(k) & m;; i = (i + 1) & m) {
        const int32_t b = table_[i];
        if (b < 0) {
            table_[i] = static_cast<int32_t>(buckets_.size());
            buckets_.push_back({k, {}});
            ++emptyBuckets_;
            return buckets_.back();
        }
        if (buckets_[static_cast<size_t>(b)].key == k) return buckets_[static_cast<size_t>(b)];
    }
}

void BroadPhase::rehash(size_t size) {
    table_.assign(size, -1);
    const size_t m = size - 1;
    for (size_t b = 0; b < buckets_.size(); ++b) {
        size_t i = hash(buckets_[b].key) & m;
        while (table_[i] >= 0) i = (i + 1) & m;
        table_[i] = static_cast<int32_t>(b);
    }
}

void BroadPhase::dropEmpty() {
    if (buckets_.size() < 4096 || emptyBuckets_ * 2 < buckets_.size()) return;
    std::erase_if(buckets_, [](const Bucket& b) { return b.items.empty(); });
    emptyBuckets_ = 0;
    size_t size = 64;
    while (size < buckets_.size() * 2 + 2) size *= 2;
    rehash(size);
}

void BroadPhase::gatherPairs() {
    pairs_.clear();
    merged_.clear();
    for (const Bucket& cell : buckets_) {
        const std::vector<uint32_t>& run = cell.items;
        for (size_t p = 0; p < run.size(); ++p)
            for (size_t q = p + 1; q < run.size(); ++q) {
                if (!((run[p] | run[q]) & kTriggerBit)) continue;
                const uint64_t a = static_cast<uint64_t>(slotOf(run[p])), b = static_cast<uint64_t>(slotOf(run[q]));
                merged_.push_back(std::min(a, b) << 32 | std::max(a, b));
            }
    }
    // A pair sharing several cells was met in each.
    std::sort(merged_.begin(), merged_.end());
    merged_.erase(std::unique(merged_.begin(), merged_.end()), merged_.end());
    for (uint64_t p : merged_) {
        const int a = static_cast<int>(p >> 32), b = static_cast<int>(p & 0xffffffff);
        pairs_.push_back({a, b, version_[a], version_[b]});
    }
    sweptSize_ = pairs_.size();
    pairsValid_ = true;
}

void BroadPhase::applyRegrid(bool keepPairs) {
    if (regrid_.empty()) return;
    // Out of the buckets they were in, all of them first.
    for (int slot : regrid_) {
        const Range& r = filed_[slot];
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) {
                Bucket* cell = find(key(x, z));
                if (!cell) continue;
                std::vector<uint32_t>& items = cell->items;
                for (size_t i = 0; i < items.size(); ++i)
                    if (slotOf(items[i]) == slot) {
                        items[i] = items.back();
                        items.pop_back();
                        emptyBuckets_ += items.empty();
                        break;
                    }
            }
        filed_[slot] = Range{};
    }
    if (!keepPairs) pairsValid_ = false;
    // Cell neighbours: the pairs of these slots are void now, and come back from their new cells.
    for (int slot : regrid_) ++version_[slot];
    // Each change voids about as many pairs as it adds: swept once the list has doubled.
    if (pairsValid_ && pairs_.size() > 2 * sweptSize_ + 64) {
        std::erase_if(pairs_,
                      [&](const Pair& p) { return version_[p.a] != p.versionA || version_[p.b] != p.versionB; });
        sweptSize_ = pairs_.size();
    }
    // Into the new buckets, pairing with what each already holds: of two changed slots sharing a
    // cell, the one filed second finds the other.
    for (int a : regrid_) {
        const Slot& s = slots_[a];
        if (!s.inGrid) continue;
        const uint32_t item = (s.trigger ? kTriggerBit : 0) | static_cast<uint32_t>(a);
        const Range& r = cells_[a];
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) {
                const uint64_t k = key(x, z);
                Bucket& cell = findOrAdd(k);
                emptyBuckets_ -= cell.items.empty();
                if (pairsValid_)
                    for (const uint32_t other : cell.items) {
                        if (!s.trigger && !(other & kTriggerBit)) continue;
                        const int b = slotOf(other);
                        // A pair sharing several cells is taken in one of them only.
                        if (lowCorner(a, b) != k) continue;
                        const int lo = std::min(a, b), hi = std::max(a, b);
                        pairs_.push_back({lo, hi, version_[lo], version_[hi]});
                    }
                cell.items.push_back(item);
            }
        filed_[a] = r;
    }
    for (int slot : regrid_) slots_[slot].regrid = false;
    regrid_.clear();
    dropEmpty();
}

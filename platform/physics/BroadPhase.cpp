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
    }
    s.valid = valid;
    s.trigger = trigger;
    place(slot);
}

void BroadPhase::grow(int slot) {
    if (static_cast<size_t>(slot) < slots_.size()) return;
    slots_.resize(static_cast<size_t>(slot) + 1);
    boxes_.resize(static_cast<size_t>(slot) + 1);
    where_.resize(static_cast<size_t>(slot) + 1, kNowhere);
    cells_.resize(static_cast<size_t>(slot) + 1);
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
    for (size_t i = 0; i < slots_.size(); ++i) {
        // Every slot's entries are written again.
        slots_[i].inGrid = false;
        cells_[i] = {};
        place(static_cast<int>(i));
    }
}

void BroadPhase::gatherPairs() {
    pairs_.clear();
    merged_.clear();
    const size_t ns = settled_.size(), nr = recent_.size();
    size_t i = 0, j = 0;
    for (;;) {
        while (i < ns && !current(settled_[i])) ++i;
        if (i == ns && j == nr) break;
        uint64_t k = ~uint64_t{0};
        if (i < ns) k = settled_[i] >> kKeyShift;
        if (j < nr) k = std::min(k, recent_[j] >> kKeyShift);
        run_.clear();
        for (; i < ns && (settled_[i] >> kKeyShift) == k; ++i)
            if (current(settled_[i])) run_.push_back(settled_[i]);
        for (; j < nr && (recent_[j] >> kKeyShift) == k; ++j) run_.push_back(recent_[j]);
        for (size_t p = 0; p < run_.size(); ++p)
            for (size_t q = p + 1; q < run_.size(); ++q) {
                if (!((run_[p] | run_[q]) & kTriggerBit)) continue;
                const uint64_t a = static_cast<uint64_t>(slotOf(run_[p])), b = static_cast<uint64_t>(slotOf(run_[q]));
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
    adds_.clear();
    for (int slot : regrid_) {
        Slot& s = slots_[slot];
        if (where_[slot] == kSettled) {
            stale_ += static_cast<size_t>(std::max(cells_[slot].cells(), 1));
            where_[slot] = kNowhere;
        }
        if (!s.inGrid) continue;
        const uint64_t low = (s.trigger ? kTriggerBit : 0) | static_cast<uint64_t>(slot);
        const Range& r = cells_[slot];
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) adds_.push_back(key(x, z) << kKeyShift | low);
    }
    std::sort(adds_.begin(), adds_.end());
    // The recent array: old entries of these slots out, new ones in.
    merged_.clear();
    size_t j = 0;
    for (uint64_t it : recent_) {
        if (slots_[slotOf(it)].regrid) continue;
        while (j < adds_.size() && adds_[j] < it) merged_.push_back(adds_[j++]);
        merged_.push_back(it);
    }
    while (j < adds_.size()) merged_.push_back(adds_[j++]);
    recent_.swap(merged_);
    for (int slot : regrid_) where_[slot] = slots_[slot].inGrid ? kRecent : kNowhere;
    if (!keepPairs) pairsValid_ = false;
    // Cell neighbours: the pairs of these slots are void now, and come back from their new cells.
    for (int slot : regrid_) ++version_[slot];
    // Each change voids about as many pairs as it adds: swept once the list has doubled.
    if (pairsValid_ && pairs_.size() > 2 * sweptSize_ + 64) {
        std::erase_if(pairs_,
                      [&](const Pair& p) { return version_[p.a] != p.versionA || version_[p.b] != p.versionB; });
        sweptSize_ = pairs_.size();
    }
    for (int a : regrid_) {
        if (!pairsValid_) break;
        const Slot& s = slots_[a];
        if (!s.inGrid) continue;
        const Range& r = cells_[a];
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) {
                const uint64_t k = key(x, z);
                auto collect = [&](const std::vector<uint64_t>& v, bool settled) {
                    const uint64_t* it = settled ? settledAt(x, z, k) : lowerBound(v, k << kKeyShift);
                    for (; it != v.data() + v.size() && (*it >> kKeyShift) == k; ++it) {
                        if (settled && !current(*it)) continue;
                        const int b = slotOf(*it);
                        if (b == a || (slots_[b].regrid && b < a)) continue;  // taken from the lower one
                        if (!s.trigger && !(*it & kTriggerBit)) continue;
                        // A pair sharing several cells is taken in one of them only.
                        if (lowCorner(a, b) != k) continue;
                        const int lo = std::min(a, b), hi = std::max(a, b);
                        pairs_.push_back({lo, hi, version_[lo], version_[hi]});
                    }
                };
                collect(settled_, true);
                collect(recent_, false);
            }
    }
    for (int slot : regrid_) slots_[slot].regrid = false;
    regrid_.clear();
    // Folded into the settled array once the recent one and the stale entries are a fair share.
    if (recent_.size() + stale_ < std::max<size_t>(256, settled_.size() / 2)) return;
    merged_.clear();
    merged_.reserve(settled_.size() + recent_.size());
    j = 0;
    for (uint64_t it : settled_) {
        if (!current(it)) continue;
        while (j < recent_.size() && recent_[j] < it) merged_.push_back(recent_[j++]);
        merged_.push_back(it);
    }
    while (j < recent_.size()) merged_.push_back(recent_[j++]);
    for (uint64_t it : recent_) where_[slotOf(it)] = kSettled;
    settled_.swap(merged_);
    recent_.clear();
    stale_ = 0;
    indexSettled();
}

void BroadPhase::indexSettled() {
    tableW_ = tableH_ = 0;
    const size_t n = settled_.size();
    if (n == 0 || n > std::numeric_limits<uint32_t>::max()) return;
    auto cellX = [](uint64_t item) { return static_cast<int>(item >> (kKeyShift + 20)) - (1 << 19); };
    auto cellZ = [](uint64_t item) { return static_cast<int>((item >> kKeyShift) & 0xfffff) - (1 << 19); };
    const int x0 = cellX(settled_.front()), x1 = cellX(settled_.back());
    int z0 = cellZ(settled_.front()), z1 = z0;
    for (uint64_t it : settled_) {
        z0 = std::min(z0, cellZ(it));
        z1 = std::max(z1, cellZ(it));
    }
    const size_t w = static_cast<size_t>(x1 - x0) + 1, h = static_cast<size_t>(z1 - z0) + 1;
    if (w * h > 4 * n + 4096) return;
    cellStart_.resize(w * h);
    size_t c = 0;  // cells before c have their start
    for (size_t e = 0; e < n; ++e) {
        const size_t at =
            static_cast<size_t>(cellX(settled_[e]) - x0) * h + static_cast<size_t>(cellZ(settled_[e]) - z0);
        if (at < c) continue;
        std::fill(cellStart_.begin() + static_cast<std::ptrdiff_t>(c),
                  cellStart_.begin() + static_cast<std::ptrdiff_t>(at) + 1, static_cast<uint32_t>(e));
        c = at + 1;
    }
    std::fill(cellStart_.begin() + static_cast<std::ptrdiff_t>(c), cellStart_.end(), static_cast<uint32_t>(n));
    tableX0_ = x0;
    tableZ0_ = z0;
    tableW_ = static_cast<int>(w);
    tableH_ = static_cast<int>(h);
}

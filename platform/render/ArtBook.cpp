/*
 * Keeps a registry of meshes and picture painters and turns names into small ids. Meshes get their
 * id when added; pictures get theirs on the first look-up, which picks a painter and remembers the
 * result, misses included. Adding a painter throws those picture ids away and draws a new version,
 * which is how ArtCache holders learn to ask again.
 */
#include "platform/render/ArtBook.h"

#include <atomic>

namespace {
// Versions are drawn from one counter so that no two books, even one made where another was
// destroyed, ever share one.
std::atomic<uint64_t> nextVersion{1};
}  // namespace

// Only uniqueness matters and no other memory is published through the counter, so relaxed order
// is enough. Drawn versions start at 1.
void ArtBook::changed() { version_ = nextVersion.fetch_add(1, std::memory_order_relaxed); }

// A miss is cached as 0 until the version moves. The cache records name and version but not the
// kind, so one cache must serve either meshes or pictures, not both.
uint32_t ArtBook::meshId(const std::string& name, ArtCache& cache) const {
    if (cache.book != version_ || cache.name != name) {
        cache.id = findMesh(name);
        cache.name = name;
        cache.book = version_;
    }
    return cache.id;
}

uint32_t ArtBook::pictureId(const std::string& name, ArtCache& cache) const {
    if (cache.book != version_ || cache.name != name) {
        cache.id = findPicture(name);
        cache.name = name;
        cache.book = version_;
    }
    return cache.id;
}

ArtBook::ArtBook() {
    meshes_.push_back({});  // id 0: none
    pictures_.push_back({});
    for (const std::string& name : Meshes::primitiveNames()) {
        ShapeMesh m;
        Meshes::primitive(name, m);
        addMesh(name, std::move(m));
    }
    quad_ = findMesh("quad");
    box_ = findMesh("box");
    changed();
}

uint32_t ArtBook::addMesh(const std::string& name, ShapeMesh mesh) {
    if (auto it = meshIds_.find(name); it != meshIds_.end()) {
        meshes_[it->second].mesh = std::move(mesh);
        return it->second;
    }
    const auto id = static_cast<uint32_t>(meshes_.size());
    meshes_.push_back({name, std::move(mesh)});
    meshIds_.emplace(name, id);
    changed();
    return id;
}

uint32_t ArtBook::findMesh(const std::string& name) const {
    ++lookups_;
    auto it = meshIds_.find(name);
    return it == meshIds_.end() ? 0 : it->second;
}

void ArtBook::addPicture(const std::string& name, PictureFn paint) {
    painters_.push_back(std::move(paint));
    exact_[name] = painters_.size() - 1;
    pictureIds_.clear();  // names looked up before may paint differently now
    // Slot 0 stays as "none"; ids from 1 up are dealt out afresh, so one held from before may now
    // name another picture.
    pictures_.resize(1);
    changed();
}

void ArtBook::addPictureFamily(const std::string& prefix, PictureFn paint) {
    painters_.push_back(std::move(paint));
    families_.emplace_back(prefix, painters_.size() - 1);
    pictureIds_.clear();
    pictures_.resize(1);
    changed();
}

uint32_t ArtBook::findPicture(const std::string& name) const {
    ++lookups_;
    if (name.empty()) return 0;
    if (auto it = pictureIds_.find(name); it != pictureIds_.end()) return it->second;
    // One past the last painter stands for "none found".
    size_t painter = painters_.size();
    if (auto it = exact_.find(name); it != exact_.end()) {
        painter = it->second;
    } else {
        // Strictly longer wins: "marker_played_12" takes "marker_played_" (14) over "marker_" (7).
        // Among equal prefixes the first added stays, and an empty prefix never matches.
        size_t best = 0;
        for (const auto& [prefix, p] : families_)
            if (prefix.size() > best && name.compare(0, prefix.size(), prefix) == 0) best = prefix.size(), painter = p;
    }
    uint32_t id = 0;
    if (painter < painters_.size()) {
        id = static_cast<uint32_t>(pictures_.size());
        pictures_.push_back({name, painter});
    }
    pictureIds_.emplace(name, id);
    return id;
}

void ArtBook::paint(uint32_t id, PictureCanvas& canvas, vec2 min, vec2 max, vec4 tint, float fill) const {
    // The fallback crops from the left too: x from 10 to 110 at fill 0.25 ends at 35.
    if (id == 0 || id >= pictures_.size()) {
        // No picture by that name: a plain rectangle in its colour.
        canvas.rect(min, {min.x + (max.x - min.x) * fill, max.y}, tint);
        return;
    }
    const Picture& p = pictures_[id];
    painters_[p.painter](canvas, {p.name, min, max, tint, fill});
}

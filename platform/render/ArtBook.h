#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/render/Meshes.h"
#include "platform/render/RenderList.h"

// Pieces every picture is painted with; the desktop renderer's atlas holds each of them.
enum class PictureShape : uint8_t { White, Circle, Ring, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Star, Count };

// Where a picture is painted: the renderer hands one in, the game's painter puts pieces on it.
class PictureCanvas {
public:
    virtual ~PictureCanvas() = default;
    virtual void rect(vec2 min, vec2 max, vec4 color, PictureShape shape = PictureShape::White) = 0;
    // A plain triangle in one colour.
    virtual void triangle(vec2 a, vec2 b, vec2 c, vec4 color) = 0;
    // A line of text centred in the rectangle, `px` pixels high.
    virtual void text(const std::string& s, UiRect::Font font, float px, vec2 min, vec2 max, vec4 color) = 0;
};

// One picture to paint: its rectangle on the screen, its tint, how full (fill bars crop from the
// left), and the name it was asked for by (a family's painter reads its number from it).
struct PictureRequest {
    const std::string& name;
    vec2 min, max;
    vec4 tint;
    float fill = 1;
};
using PictureFn = std::function<void(PictureCanvas&, const PictureRequest&)>;

// The meshes and pictures a game is drawn with, made once and named by ids. The renderer knows
// shapes and pieces, not buses: the game adds its own art here at start (EngineConfig::addArt),
// the render list carries ids, and a renderer turns each id into its own resource once.
// Id 0 is "none": no mesh (a renderer draws a box), or no picture (a plain rectangle).
class ArtBook {
public:
    // The renderer's own shapes (platform/render/Meshes) are in every book.
    ArtBook();
    // Caches know a book by its version; a copy would share it and then number pictures its own way.
    ArtBook(const ArtBook&) = delete;
    ArtBook& operator=(const ArtBook&) = delete;

    uint32_t addMesh(const std::string& name, ShapeMesh mesh);
    uint32_t findMesh(const std::string& name) const;
    const ShapeMesh& mesh(uint32_t id) const { return meshes_[id].mesh; }
    const std::string& meshName(uint32_t id) const { return meshes_[id].name; }
    size_t meshCount() const { return meshes_.size() - 1; }

    // A picture by its exact name, or a family of them by a prefix ("marker_played_" for
    // "marker_played_12"); the exact name, then the longest prefix, wins.
    void addPicture(const std::string& name, PictureFn paint);
    void addPictureFamily(const std::string& prefix, PictureFn paint);
    // The picture's id; a name is looked up once and keeps its id.
    uint32_t findPicture(const std::string& name) const;
    void paint(uint32_t id, PictureCanvas& canvas, vec2 min, vec2 max, vec4 tint, float fill = 1) const;

    // A name's id through the cache of the component that names it: looked up only when the
    // name or this book has changed since the cache was filled.
    uint32_t meshId(const std::string& name, ArtCache& cache) const;
    uint32_t pictureId(const std::string& name, ArtCache& cache) const;
    uint32_t quadId() const { return quad_; }
    uint32_t boxId() const { return box_; }
    // Changes whenever art is added; unique among books, so a cache never mistakes one for another.
    uint64_t version() const { return version_; }
    // Name look-ups so far (findMesh, findPicture), for tests that a steady frame makes none.
    size_t lookups() const { return lookups_; }

private:
    struct NamedMesh {
        std::string name;
        ShapeMesh mesh;
    };
    struct Picture {
        std::string name;
        size_t painter;
    };
    std::vector<NamedMesh> meshes_;
    std::unordered_map<std::string, uint32_t> meshIds_;
    std::vector<PictureFn> painters_;
    std::unordered_map<std::string, size_t> exact_;
    std::vector<std::pair<std::string, size_t>> families_;
    // Names asked for so far, each with its id (the builder runs on the main loop only).
    mutable std::vector<Picture> pictures_;
    mutable std::unordered_map<std::string, uint32_t> pictureIds_;
    uint32_t quad_ = 0, box_ = 0;
    uint64_t version_ = 0;
    mutable size_t lookups_ = 0;
    void changed();
};

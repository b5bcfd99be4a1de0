// The game's art: its meshes are sound, and every picture name resolves once to an id that
// paints what the name asks for.
#include <gtest/gtest.h>

#include "game/Art.h"
#include "platform/render/ArtBook.h"

namespace {

// Records the pieces a picture puts on the canvas.
struct Recorder : PictureCanvas {
    struct Piece {
        vec2 min, max;
        vec4 color;
        PictureShape shape;
    };
    std::vector<Piece> pieces;
    std::vector<std::string> texts;
    void rect(vec2 min, vec2 max, vec4 color, PictureShape shape) override {
        pieces.push_back({min, max, color, shape});
    }
    void text(const std::string& s, UiRect::Font, float, vec2, vec2, vec4) override { texts.push_back(s); }
    void triangle(vec2 a, vec2, vec2 c, vec4 color) override { pieces.push_back({a, c, color, PictureShape::White}); }
};

}  // namespace

TEST(GameArt, EveryMeshWindsClockwiseFromOutsideAndFillsItsBox) {
    ArtBook art;
    addGameArt(art);
    for (const char* name : {"wheel", "bus", "figure", "pole", "building"}) EXPECT_NE(art.findMesh(name), 0u) << name;
    for (uint32_t id = 1; id <= art.meshCount(); ++id) {
        const std::string& name = art.meshName(id);
        const ShapeMesh& m = art.mesh(id);
        ASSERT_FALSE(m.indices.empty()) << name;
        ASSERT_EQ(m.indices.size() % 3, 0u);
        vec3 lo(1e9f), hi(-1e9f);
        for (auto& v : m.vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
        size_t outward = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const ShapeVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                              &c = m.vertices[m.indices[i + 2]];
            vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::dot(n, a.normal + b.normal + c.normal) > 0) ++outward;
        }
        EXPECT_EQ(outward, m.indices.size() / 3) << name;
        if (name == "pole" || name == "wheel") continue;  // in metres
        vec3 size = hi - lo;
        EXPECT_LE(glm::max(size.x, glm::max(size.y, size.z)), name == "capsule" ? 2.01f : 1.05f) << name;
        EXPECT_GE(size.y, name == "quad" || name == "box" || name == "cylinder" ? 0.99f : 0.9f) << name;
    }
}

TEST(GameArt, PictureNamesResolveOnceByExactNameThenFamily) {
    ArtBook art;
    addGameArt(art);
    // The same name keeps its id; names of one family get ids of their own.
    const uint32_t played = art.findPicture("marker_played_4");
    EXPECT_NE(played, 0u);
    EXPECT_EQ(art.findPicture("marker_played_4"), played);
    EXPECT_NE(art.findPicture("marker_played_5"), played);
    // The exact name wins over the family it would fall in.
    Recorder highlight;
    art.paint(art.findPicture("marker_highlight"), highlight, {0, 0}, {10, 10}, vec4(1));
    ASSERT_EQ(highlight.pieces.size(), 1u);
    EXPECT_EQ(highlight.pieces[0].shape, PictureShape::Ring);
    // A played badge shows its level's number, counted from one.
    Recorder badge;
    art.paint(played, badge, {0, 0}, {40, 40}, vec4(1));
    ASSERT_EQ(badge.texts.size(), 1u);
    EXPECT_EQ(badge.texts[0], "5");
    // Unknown and empty names are plain rectangles in their colour, cropped by the fill.
    for (const char* name : {"no_such_picture", ""}) {
        EXPECT_EQ(art.findPicture(name), 0u) << name;
        Recorder plain;
        art.paint(art.findPicture(name), plain, {0, 0}, {100, 20}, vec4(0.5f), 0.25f);
        ASSERT_EQ(plain.pieces.size(), 1u) << name;
        EXPECT_FLOAT_EQ(plain.pieces[0].max.x, 25) << name;
        EXPECT_EQ(plain.pieces[0].color, vec4(0.5f)) << name;
    }
    // An upgraded bus adds its stripe and roof unit to the plain one.
    Recorder plainBus, upgradedBus;
    art.paint(art.findPicture("bus_2"), plainBus, {0, 0}, {260, 100}, vec4(1));
    art.paint(art.findPicture("bus_2_upgraded"), upgradedBus, {0, 0}, {260, 100}, vec4(1));
    EXPECT_EQ(upgradedBus.pieces.size(), plainBus.pieces.size() + 3);
}

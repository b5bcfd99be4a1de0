/*
 * Loads small JSON scenes through the Harness, runs a frame, then calls RenderListBuilder::build
 * and checks the RenderList it fills: meshes, shared materials, strips, particles, UI rectangles,
 * camera, light and fog. The builder reads the scene as it stands, so a test that changes input or
 * animation advances frames first and builds again afterwards. A list that is used twice is
 * cleared before the next build. The later tests pass an ArtBook as well and follow how picture
 * and mesh names turn into ids that are cached between frames. Shape meshes, the one-shot queue of
 * AudioSource and the content reader of an engine are tested directly, without a render list.
 */
#include "platform/render/RenderListBuilder.h"

#include <gtest/gtest.h>

#include "platform/core/ContentReader.h"
#include "platform/media/AnimatedPart.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/render/RenderList.h"
#include "platform/render/ArtBook.h"
#include "platform/render/Meshes.h"
#include "platform/services/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/Harness.h"

namespace {

// Tests address the results by position, so the order of objects matters here. The meshes are A,
// B, C and Leaf; the UI entries are Back, Go, Label, Speed and Toast, at indices 0 to 4. Inserting
// a drawn object in between shifts the indices used below.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10], "components": [{"type": "Camera"}]},
  {"name": "Materials", "children": [
    {"name": "Red", "components": [{"type": "Material", "color": "#FF0000"}]},
    {"name": "Glass", "components": [{"type": "Material", "color": "#30405080"}]}]},
  {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "box", "material": "/Materials/Red:Material"}]},
  {"name": "B", "position": [3, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "/Materials/Red:Material"}]},
  {"name": "C", "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "/Materials/Red:Material"}]},
  {"name": "Doors", "components": [{"type": "Animator", "clips": ["Open", "Close"]}], "children": [
    {"name": "Leaf", "position": [1, 0, 0], "components": [
      {"type": "MeshRenderer", "mesh": "box", "material": "/Materials/Glass:Material"},
      {"type": "AnimatedPart", "animator": "..:Animator", "offset": [0, 0, 2], "duration": 0.5}]}]},
  {"name": "Route", "components": [{"type": "RoutePath", "points": [[0, 0, 0], [0, 0, 50], [-20, 0, 80]]},
                                   {"type": "RoadStrip", "path": "/Route:RoutePath", "width": 6}]},
  {"name": "Rain", "components": [{"type": "ParticleSystem", "effect": "rain"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "components": [{"type": "Image", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0], "color": "#00000080"}]},
    {"name": "Go", "components": [{"type": "Button", "anchoredPosition": [0, -200], "size": [200, 80]}], "children": [
      {"name": "Label", "components": [{"type": "Text", "text": "Go", "fontSize": 30, "font": "Mono"}]}]},
    {"name": "Speed", "components": [{"type": "Slider", "value": 0.3, "anchoredPosition": [400, 0], "size": [100, 400]}]},
    {"name": "Empty", "components": [{"type": "Text", "text": ""}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Image"}]}]},
  {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
    {"name": "Toast", "components": [{"type": "Image", "sprite": "lamp_red"}]}]}
]})";

// Shared fixture: one harness with kScene loaded and one list that build() refills. A failed load
// is fatal in SetUp, so gtest skips the test body instead of running it on an empty scene.
struct RenderListBuilderTest : ::testing::Test {
    Harness h;
    RenderList list;
    void SetUp() override {
        ASSERT_TRUE(h.load(kScene));
        h.frames(1);
    }
    // Can be called several times in one test, because it clears the list first. The screen size
    // is set after the clear and before the build, since UI rectangles and font sizes are worked
    // out from it.
    void build(vec2 screen = {1280, 720}) {
        list.clear();
        list.screenSize = screen;
        RenderListBuilder::build(h.scene(), list, &h.engine().ui());
    }
};

TEST_F(RenderListBuilderTest, MeshesShareMaterialsAndBatchOnePerMeshAndMaterial) {
    build();
    // A, B, C and Leaf. The road strip is not among them; it goes into list.strips.
    EXPECT_EQ(list.meshes.size(), 4u);
    EXPECT_EQ(list.materials.size(), 3u);  // the strip has none of its own: the default look
    ASSERT_EQ(list.strips.size(), 1u);
    // The route has three points, so more than ten centre points shows that the path is subdivided
    // between them.
    EXPECT_GT(list.strips[0].centre.size(), 10u);
    ASSERT_EQ(list.particles.size(), 1u);
    // box+Red, sphere+Red, box+Glass, the strip, the rain, the sky and the UI.
    EXPECT_EQ(list.drawCalls(), 7u);
    HeadlessRenderer r;
    r.draw(list);
    // Batches count mesh and material pairs alone: four meshes make three, because A and B share
    // box and Red. The strip, the rain, the sky and the UI bring the total from 3 to 7.
    EXPECT_EQ(r.lastBatches, 3u);
    EXPECT_EQ(r.drawCalls(), 7u);
}

TEST_F(RenderListBuilderTest, UiComesInDrawOrderWithCanvasOrderAndScaledText) {
    // Twice 1280 by 720 in both directions, so UI lengths double while the order of the entries
    // stays the same.
    build({2560, 1440});
    std::vector<UiRect::Kind> kinds;
    for (auto& u : list.ui) kinds.push_back(u.kind);
    using K = UiRect::Kind;
    // The hidden image and the empty text draw nothing; the higher canvas comes last.
    EXPECT_EQ(kinds, (std::vector<K>{K::Image, K::Button, K::Text, K::Slider, K::Image}));
    // Toast sits on the canvas with sortingOrder 5, which puts it after the entries of the other
    // canvas.
    EXPECT_EQ(list.ui.back().sprite, "lamp_red");
    const UiRect& text = list.ui[2];
    EXPECT_EQ(text.text, "Go");
    EXPECT_EQ(text.font, UiRect::Font::Mono);
    EXPECT_FLOAT_EQ(text.fontSize, 60);  // twice the reference resolution
    // The expected rectangle comes from UiLayout for the same screen size, so drawing and layout
    // have to agree on where the button is.
    ScreenRect go = UiLayout::rectOf(h.obj("/Canvas/Go"), {2560, 1440});
    EXPECT_EQ(list.ui[1].min, go.min);
    EXPECT_EQ(list.ui[1].max, go.max);
    EXPECT_FLOAT_EQ(list.ui[3].value, 0.3f);
}

TEST_F(RenderListBuilderTest, AButtonHeldByAFingerIsDrawnPressed) {
    // The touch point is computed for the 1280 by 720 screen that build() uses by default. Index 1
    // in the UI list is the Go button.
    vec2 p = UiLayout::rectOf(h.obj("/Canvas/Go"), {1280, 720}).center();
    h.input().touch(TouchPhase::Began, p, 3);
    // The touch needs a frame to reach the button before the list is built; build() itself
    // advances nothing.
    h.frames(1);
    build();
    EXPECT_TRUE(list.ui[1].pressed);
    // The release carries the same finger id, 3, as the touch that began the press.
    h.input().touch(TouchPhase::Ended, p, 3);
    h.frames(1);
    build();
    EXPECT_FALSE(list.ui[1].pressed);
}

TEST_F(RenderListBuilderTest, AnimatedPartsSlideOpenWithTheClipAndBack) {
    // Finds the leaf by its see-through material: the alpha of Glass is 0x80, about 0.5, while Red
    // is opaque. The fourth column of the world matrix holds the position. If no such mesh is
    // listed, -99 comes back, which none of the expectations accept.
    auto leafZ = [&] {
        build();
        for (auto& m : list.meshes)
            if (list.materials[m.material].color.a < 1) return m.world[3].z;
        return -99.f;
    };
    EXPECT_FLOAT_EQ(leafZ(), 0);
    h.comp<Animator>("/Doors").play("Open");
    h.seconds(0.25);
    // Half of the 0.5 second duration has passed, so the leaf is halfway along its offset of 2, at
    // 1. The wide tolerance leaves room for time advancing in whole frames.
    EXPECT_NEAR(leafZ(), 1, 0.1);
    h.seconds(0.5);
    // 0.75 seconds in total is beyond the duration, and the leaf stays at its full offset instead
    // of sliding on.
    EXPECT_NEAR(leafZ(), 2, 1e-4);
    h.comp<Animator>("/Doors").play("Close");
    h.seconds(0.6);
    // 0.6 seconds again exceeds the 0.5 second duration, so the leaf is fully back at its starting
    // place.
    EXPECT_NEAR(leafZ(), 0, 1e-4);
}

TEST(Meshes, EveryShapeWindsClockwiseFromOutsideAndFillsItsBox) {
    ArtBook art;
    // A new ArtBook already holds the primitives, and nothing else.
    ASSERT_EQ(art.meshCount(), Meshes::primitiveNames().size());
    // Mesh ids run from 1 to meshCount() inclusive; 0 is kept for "not found", as the look-ups at
    // the end of this test show.
    for (uint32_t id = 1; id <= art.meshCount(); ++id) {
        const std::string& name = art.meshName(id);
        const ShapeMesh& m = art.mesh(id);
        ASSERT_FALSE(m.indices.empty()) << name;
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex sets both of them.
        vec3 lo(1e9f), hi(-1e9f);
        for (auto& v : m.vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
        size_t outward = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const ShapeVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                              &c = m.vertices[m.indices[i + 2]];
            // In left-handed axes this cross product points towards the side from which a, b, c
            // run clockwise. With a at the origin, b = (0,1,0) and c = (1,0,0) it is (0,0,-1),
            // towards a viewer at negative z.
            vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            // The three normals are summed because they can differ on a curved surface; just the
            // sign matters, not the length. A triangle collapsed to a line has a zero cross
            // product, is not counted, and so fails the check below.
            if (glm::dot(n, a.normal + b.normal + c.normal) > 0) ++outward;
        }
        // Every triangle faces the way its normals point (the quad's two sides included).
        EXPECT_EQ(outward, m.indices.size() / 3) << name;
        vec3 size = hi - lo;
        // A capsule may be 2 units long, the other shapes 1, each with a little slack.
        EXPECT_LE(glm::max(size.x, glm::max(size.y, size.z)), name == "capsule" ? 2.01f : 1.05f) << name;
        // The lower bound on y also fixes how a shape stands: a quad has to be upright, since one
        // lying flat would have no height.
        EXPECT_GE(size.y, name == "quad" || name == "box" || name == "cylinder" ? 0.99f : 0.9f) << name;
    }
    ShapeMesh none;
    // An unknown shape name is reported by the return value here, and by id 0 in the book.
    EXPECT_FALSE(Meshes::primitive("teapot", none));
    EXPECT_EQ(art.findMesh("teapot"), 0u);
    // The renderer knows shapes, not buses.
    EXPECT_EQ(art.findMesh("bus"), 0u);
}

TEST(Meshes, RoadStripLiesFlatAlongItsPathWithMarkings) {
    std::vector<vec3> centre;
    // 21 points, 2 units apart, straight along z from 0 to 40. The strip's width therefore shows
    // in x alone: a width of 8 gives edges at -4 and 4.
    for (int i = 0; i <= 20; ++i) centre.push_back({0, 0, i * 2.f});
    ShapeMesh m = Meshes::strip(centre, 8);
    float minX = 1e9f, maxX = -1e9f;
    size_t markings = 0;
    for (auto& v : m.vertices) {
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        EXPECT_GT(v.normal.y, 0.99f);
        // A vertex colour with alpha 0 is what tells the markings from the road surface. The
        // comparison adds 1 or 0.
        markings += v.color.a == 0;
    }
    EXPECT_FLOAT_EQ(minX, -4);
    EXPECT_FLOAT_EQ(maxX, 4);
    EXPECT_GT(markings, 0u);
    // A single point gives no direction to lay a road along, so the result is an empty mesh and
    // not an error.
    EXPECT_TRUE(Meshes::strip({{0, 0, 0}}, 8).vertices.empty());
}

TEST(AudioSourceQueue, OneShotsQueueForTheDeviceBoundedAndKeepTheirHistory) {
    AudioSource s;
    s.volume = 0.5f;
    // Clip names carry their number, so the check on the last entry can tell which shots survived.
    for (int i = 0; i < 40; ++i) s.playOneShot({"click" + std::to_string(i)}, 0.5f);
    EXPECT_EQ(s.pendingOneShots(), AudioSource::kQueueLimit);
    auto taken = s.takeOneShots();
    ASSERT_EQ(taken.size(), AudioSource::kQueueLimit);
    EXPECT_EQ(taken.back().clip, "click39");  // the latest are kept
    // The source's volume times the shot's own: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(taken.back().volume, 0.25f);
    EXPECT_EQ(s.pendingOneShots(), 0u);
    // The count is a history of plays, apart from the queue: click0 still counts once after
    // takeOneShots() has emptied it.
    EXPECT_EQ(s.oneShotCount("click0"), 1u);
    s.clip = {"horn"};
    uint32_t before = s.playSerial();
    s.play();
    s.play();
    // The serial rises with each call to play(), even when the clip is already playing, so a
    // restart can be told from a play that carries on.
    EXPECT_EQ(s.playSerial(), before + 2);
}

TEST(ContentReaderSlot, DiskByDefaultAndEachEngineItsOwnReaderForScenesAndSettings) {
    std::string out, error;
    // Without a custom reader a missing file is a plain false with a filled error text, not an
    // exception.
    EXPECT_FALSE(ContentReader().read("/nonexistent/file.json", out, error));
    EXPECT_FALSE(error.empty());
    std::vector<std::string> asked;
    EngineConfig cfg;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    cfg.contentDir = "/packed";
    // Records the paths asked for and serves a single scene from memory. The lambda captures the
    // vector by reference, so the vector has to outlive the engine that calls it.
    cfg.contentReader = [&](const std::filesystem::path& p, std::string& o, std::string& e) {
        asked.push_back(p.string());
        // The comma expression stores the error text first and then returns false.
        if (p != "/packed/scenes/0_startup.json") return e = "not packed", false;
        o = R"({"objects": [{"name": "Packed"}]})";
        return true;
    };
    Engine engine(cfg);
    ASSERT_FALSE(asked.empty());
    // Settings are requested while the engine is being constructed, before any scene. The reader
    // refuses them here, and the engine still comes up and loads scene 0.
    EXPECT_EQ(asked.front(), "/packed/settings.json");
    EXPECT_TRUE(engine.scenes().loadNow(0));
    EXPECT_NE(engine.scene()->find("Packed"), nullptr);
    // Another engine of the same process reads from disk: a reader is no process-wide state.
    cfg.contentReader = {};
    // The same configuration minus the reader: the scene that was just served from memory is now
    // looked for on disk, where /packed is expected not to exist.
    Engine other(cfg);
    EXPECT_FALSE(other.scenes().loadNow(0));
}

}  // namespace

namespace {

TEST(RenderListSprites, WorldSpritesAreQuadsBatchedByTintAndOrthographicViewsAreFlat) {
    Harness h;
    ASSERT_TRUE(h.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 5}]},
      {"name": "M1", "position": [1, 2, 0], "components": [{"type": "SpriteRenderer", "sprite": "marker", "color": "#FF0000"}]},
      {"name": "M2", "position": [3, 2, 0], "components": [{"type": "SpriteRenderer", "sprite": "marker", "color": "#FF0000"}]},
      {"name": "M3", "position": [5, 2, 0], "scale": [2, 2, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "marker", "color": "#00FF00"}]},
      {"name": "Map", "scale": [2, 2, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "map", "size": [30, 10]}]}]})"));
    // The meshes come out in scene order: M1, M2, M3, Map at indices 0 to 3.
    h.frames(1);
    RenderList list;
    RenderListBuilder::build(h.scene(), list);
    ASSERT_EQ(list.meshes.size(), 4u);
    for (auto& m : list.meshes) {
        EXPECT_EQ(m.mesh, "quad");
        EXPECT_TRUE(m.sprite);
    }
    // The size stretches the picture on top of the object's scale.
    EXPECT_FLOAT_EQ(list.meshes[3].world[0][0], 60);
    // The picture size is 30 by 10 and the scale is 2, which gives 60 by 20.
    EXPECT_FLOAT_EQ(list.meshes[3].world[1][1], 20);
    // Sprites are painted with the UI: one call for them all, beside the sky's.
    EXPECT_EQ(list.drawCalls(), 2u);
    // M1 and M2 have the same sprite and tint and so share a material entry; M3 differs in tint
    // alone and gets another.
    EXPECT_EQ(list.meshes[0].material, list.meshes[1].material);
    EXPECT_NE(list.meshes[0].material, list.meshes[2].material);
    // M3 gives no size, so its scale of 2 is the whole width: the default picture is 1 unit wide.
    EXPECT_FLOAT_EQ(list.meshes[2].world[0][0], 2);
    EXPECT_EQ(list.materials[list.meshes[2].material].color, (Color{0, 1, 0, 1}));
    EXPECT_TRUE(list.camera.orthographic);
    // An orthographic view pushes the fog out of reach and uses white ambient light, so distance
    // and light do not alter the colours of the sprites.
    EXPECT_GT(list.fogStart, 1e6f);
    EXPECT_EQ(list.ambient, (Color{1, 1, 1, 1}));

    // The list the engine keeps frame after frame: a scene shown next, with a camera of its own
    // and no sky, gets its own light and fog, not the flat map's.
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})"));
    h.frames(1);
    // The same list is reused on purpose. A fresh one would hide values left over from the
    // orthographic build.
    list.clear();
    RenderListBuilder::build(h.scene(), list);
    // A default-constructed list supplies the expected values, so the test need not repeat the
    // defaults.
    const RenderList fresh;
    EXPECT_FALSE(list.camera.orthographic);
    EXPECT_EQ(list.ambient, fresh.ambient);
    EXPECT_EQ(list.skyColor, fresh.skyColor);
    EXPECT_LT(list.fogStart, 1e6f);
    EXPECT_GT(list.lights.front().intensity, 0);
}

// One material per picture and tint, with an art book (by id) and without one (by name).
TEST(RenderListSprites, ASpriteMaterialIsOnePictureInOneTint) {
    Harness h;
    ASSERT_TRUE(h.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "lamp_red", "color": "#FF0000"}]},
      {"name": "B", "components": [{"type": "SpriteRenderer", "sprite": "lamp_red", "color": "#FF0000"}]},
      {"name": "C", "components": [{"type": "SpriteRenderer", "sprite": "lamp_green", "color": "#FF0000"}]},
      {"name": "D", "components": [{"type": "SpriteRenderer", "sprite": "lamp_red", "color": "#00FF00"}]}]})"));
    h.frames(1);
    ArtBook book;
    // The painter draws nothing, because the test compares ids and names and never looks at
    // pixels.
    auto painter = [](PictureCanvas&, const PictureRequest&) {};
    book.addPicture("lamp_red", painter);
    book.addPicture("lamp_green", painter);
    // The pass without a book comes second, when the components have already been built against
    // one. It has to fall back on names and not use the ids found earlier.
    for (const ArtBook* art : std::initializer_list<const ArtBook*>{&book, nullptr}) {
        SCOPED_TRACE(art ? "art book" : "no art book");
        for (int frame = 0; frame < 2; ++frame) {  // the second from the components' cached ids
            RenderList list;
            RenderListBuilder::build(h.scene(), list, nullptr, art);
            ASSERT_EQ(list.meshes.size(), 4u);
            auto mat = [&](size_t i) { return list.meshes[i].material; };
            EXPECT_EQ(mat(0), mat(1));
            EXPECT_NE(mat(0), mat(2));
            EXPECT_NE(mat(0), mat(3));
            EXPECT_NE(mat(2), mat(3));
            // Four sprites, three materials: A and B match, C differs in its picture, D in its
            // tint.
            EXPECT_EQ(list.materials.size(), 3u);
            // Named after the pictures, not the tints: both of these entries are tinted red.
            const RenderMaterial &red = list.materials[mat(0)], &green = list.materials[mat(2)];
            EXPECT_EQ(list.materials[mat(3)].color, (Color{0, 1, 0, 1}));
            if (art) {
                EXPECT_EQ(red.art, book.findPicture("lamp_red"));
                EXPECT_EQ(green.art, book.findPicture("lamp_green"));
            } else {
                EXPECT_EQ(red.texture.name, "lamp_red");
                EXPECT_EQ(green.texture.name, "lamp_green");
            }
        }
    }
}

// Names are looked up once: a steady frame copies ids, a name changed at run time (a swapped
// sprite) or art added later is found again, and unknown names keep the plain fallback.
TEST(RenderListArt, NamesResolveOnceAndAgainOnlyWhenTheyChange) {
    Harness h;
    ASSERT_TRUE(h.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Wheel", "components": [{"type": "MeshRenderer", "mesh": "wheel"}]},
      {"name": "Marker", "components": [{"type": "SpriteRenderer", "sprite": "lamp_red"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Lamp", "components": [{"type": "Image", "sprite": "lamp_red"}]}]}]})"));
    h.frames(1);
    ArtBook art;
    std::vector<std::string> painted;
    // Records the requested name, so painting an id reveals which picture it stands for.
    auto painter = [&](PictureCanvas&, const PictureRequest& r) { painted.push_back(r.name); };
    art.addPicture("lamp_red", painter);
    art.addPicture("lamp_green", painter);
    ShapeMesh cylinder;
    ASSERT_TRUE(Meshes::primitive("cylinder", cylinder));
    const uint32_t wheel = art.addMesh("wheel", cylinder);

    RenderList list;
    // Stands in for one engine frame, with the same list and book each time. Index 0 is the wheel
    // and index 1 the marker sprite; the lamp is the one UI entry.
    auto build = [&] {
        list.clear();
        list.screenSize = {1280, 720};
        RenderListBuilder::build(h.scene(), list, nullptr, &art);
        EXPECT_EQ(list.meshes.size(), 2u);
        EXPECT_EQ(list.ui.size(), 1u);
    };
    // A canvas whose drawing calls do nothing, just enough to let ArtBook::paint run a painter.
    struct Blank : PictureCanvas {
        void rect(vec2, vec2, vec4, PictureShape) override {}
        void triangle(vec2, vec2, vec2, vec4) override {}
        void text(const std::string&, UiRect::Font, float, vec2, vec2, vec4) override {}
    } canvas;
    // Turns an id back into a picture name by painting it. An empty string means that no painter
    // ran, which is what id 0 gives.
    auto paintedBy = [&](uint32_t id) {
        painted.clear();
        art.paint(id, canvas, {0, 0}, {1, 1}, vec4(1));
        return painted.empty() ? std::string() : painted.front();
    };
    auto spriteArt = [&] {
        for (const MeshInstance& m : list.meshes)
            if (m.sprite) return list.materials[m.material].art;
        // ADD_FAILURE is used because gtest's fatal checks need a function returning void, and
        // this lambda returns an id.
        ADD_FAILURE() << "no sprite drawn";
        return 0u;
    };

    build();
    EXPECT_EQ(list.meshes[0].meshId, wheel);
    EXPECT_EQ(list.meshes[1].meshId, art.quadId());
    EXPECT_EQ(paintedBy(list.ui[0].art), "lamp_red");
    EXPECT_EQ(paintedBy(spriteArt()), "lamp_red");

    // A steady frame asks the book for nothing.
    size_t lookups = art.lookups();
    build();
    build();
    EXPECT_EQ(art.lookups(), lookups);
    EXPECT_EQ(paintedBy(list.ui[0].art), "lamp_red");

    // Swapped at run time: the new picture, found once.
    h.comp<Image>("/Canvas/Lamp").sprite = Sprite{"lamp_green"};
    h.comp<SpriteRenderer>("/Marker").sprite.name = "lamp_green";
    build();
    EXPECT_EQ(paintedBy(list.ui[0].art), "lamp_green");
    EXPECT_EQ(paintedBy(spriteArt()), "lamp_green");
    // One look-up for each changed name; the wheel kept its name and adds none.
    EXPECT_EQ(art.lookups(), lookups + 2);
    lookups = art.lookups();
    build();
    EXPECT_EQ(art.lookups(), lookups);

    // Unknown names: no picture (a plain rectangle) and no mesh (a box), and no look-up next frame.
    h.comp<Image>("/Canvas/Lamp").sprite.name = "lamp_blue";
    h.comp<MeshRenderer>("/Wheel").mesh = "teapot";
    build();
    EXPECT_EQ(list.ui[0].art, 0u);
    EXPECT_EQ(list.meshes[0].meshId, 0u);
    EXPECT_EQ(paintedBy(list.ui[0].art), "");
    // Read after the build that missed, so the comparison below shows that a failed look-up is
    // remembered too.
    lookups = art.lookups();
    build();
    EXPECT_EQ(art.lookups(), lookups);

    // Art added later is found by the names that missed it.
    art.addPicture("lamp_blue", painter);
    build();
    EXPECT_EQ(paintedBy(list.ui[0].art), "lamp_blue");
    EXPECT_EQ(paintedBy(spriteArt()), "lamp_green");
    // The wheel still asks for "teapot", which was not added, so a renewed search leaves it at 0.
    EXPECT_EQ(list.meshes[0].meshId, 0u);
}

}  // namespace

/*
 * Checks how the engine changes scenes: when a load takes effect, what outlives it and what a
 * refused or broken load leaves behind. Scenes come either from a small generated content folder
 * or from JSON handed to the harness together with the build index it stands for. Probe components
 * in them count their hooks in a static map, which the tests read after the objects are gone.
 * loadNow switches within the call, loadScene at the end of the frame, and loadSceneAsync returns
 * a state that later frames bring to done, so tests of the last two must run frames before looking
 * at the result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/scene/Registry.h"
#include "tests/support/Harness.h"

namespace {

// Counts its hooks per id across scene changes; may look an object up while it wakes.
class SceneProbe : public Component {
public:
    // The counts live outside the components so that onDisable and onDestroy can still be read
    // once the probe is destroyed. The map is shared by all tests in the process, hence the clear
    // in Scenes::SetUp.
    static std::map<std::string, std::map<std::string, int>>& counts() {
        static std::map<std::string, std::map<std::string, int>> c;
        return c;
    }
    std::string id;
    std::string lookFor;
    std::string lookForTag;
    // -1 means no request, so a probe without this field in its JSON leaves the scene alone.
    int loadIndex = -1;  // asks for this scene in its first update
    bool foundInAwake = false;
    bool foundTagInAwake = false;

    void awake() override {
        ++counts()[id]["awake"];
        // The result is stored because the question is what was visible at this moment; a lookup
        // made after the load would succeed whatever the waking order.
        if (!lookFor.empty()) foundInAwake = scene().find(lookFor) != nullptr;
        if (!lookForTag.empty()) foundTagInAwake = scene().findWithTag(lookForTag) != nullptr;
    }
    void onEnable() override { ++counts()[id]["onEnable"]; }
    void onDisable() override { ++counts()[id]["onDisable"]; }
    void start() override { ++counts()[id]["start"]; }
    void update(float) override {
        ++counts()[id]["update"];
        if (loadIndex != -1) {
            // The switch waits for the end of the frame, so this probe still exists when the next
            // line resets loadIndex. The reset limits it to one request, even if it runs for
            // further frames.
            engine().scenes().loadScene(loadIndex);
            loadIndex = -1;
        }
    }
    void onDestroy() override { ++counts()[id]["onDestroy"]; }
};

// Makes the probe known to the scene loader; the strings are the keys used in the JSON below. The
// two found flags are left out, as they are results and not settings.
void registerSceneProbe(Registry& r) {
    r.add<SceneProbe>("SceneProbe")
        .field("id", &SceneProbe::id)
        .field("lookFor", &SceneProbe::lookFor)
        .field("lookForTag", &SceneProbe::lookForTag)
        .field("loadIndex", &SceneProbe::loadIndex);
}

// The position in the array is the build index, so the order has to agree with
// SceneManager::fileName. kNames runs parallel to it.
const char* const kFiles[] = {"0_startup.json",         "1_main_menu.json", "2_garage.json",
                              "3_level_selection.json", "4_loading.json",   "5_gameplay.json"};
const char* const kNames[] = {"startup", "main_menu", "garage", "level_selection", "loading", "gameplay"};

// A content folder of six small scenes, one marker object each, so the tests see which file
// an index loaded without depending on the game's own (growing) scenes.
struct FixtureContent {
    // Stays empty when mkdtemp fails. A constructor cannot use ASSERT, so Scenes::SetUp tests for
    // this instead.
    std::filesystem::path dir;
    FixtureContent() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "busgame-scenes-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        dir = tmpl;
        std::filesystem::create_directories(dir / "scenes");
        // The pieces join into one JSON text. For i = 2, 2_garage.json gets the scene name
        // "garage", a camera tagged MainCamera and an object named Screen2, which is what tells
        // the loaded files apart.
        for (int i = 0; i < 6; ++i)
            std::ofstream(dir / "scenes" / kFiles[i]) << R"({"scene": ")" << kNames[i] << R"(", "objects": [
                     {"name": "Main Camera", "tag": "MainCamera"}, {"name": "Screen)"
                                                      << i << R"("}]})";
    }
    ~FixtureContent() {
        std::error_code ec;
        // The constructor returns normally even without a folder, so this destructor still runs
        // and must skip the empty path.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(content.dir.empty());
        SceneProbe::counts().clear();
    }
    // operator[] adds a missing entry as 0, so a hook that was not called, or an id not seen,
    // reads as zero.
    int count(const std::string& id, const std::string& hook) { return SceneProbe::counts()[id][hook]; }
    SceneManager& scenes() { return h.engine().scenes(); }
    // Must be declared before h, whose initializer reads content.dir. Destruction runs in reverse,
    // so the folder is removed only after the harness is gone.
    FixtureContent content;
    Harness h{content.dir, registerSceneProbe};
};

// (The game's own six scenes, with every component of the game, are loaded by the runner test.)
TEST_F(Scenes, BuildIndicesNameTheSixSceneFiles) {
    ASSERT_EQ(SceneManager::kSceneCount, 6);
    for (int i = 0; i < SceneManager::kSceneCount; ++i) {
        EXPECT_STREQ(SceneManager::fileName(i), kFiles[i]);
        // Looks in the game's real content folder, while the loads below use the generated one; a
        // renamed game file is therefore noticed here too.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(BUSGAME_CONTENT_DIR) / "scenes" / kFiles[i]))
            << kFiles[i] << " is missing from the game's content";
        ASSERT_TRUE(h.loadBuild(i)) << kFiles[i] << ": " << (h.errorLines().empty() ? "" : h.errorLines().back());
        EXPECT_EQ(scenes().currentIndex(), i);
        EXPECT_EQ(h.scene().name(), kNames[i]);
        EXPECT_NE(h.scene().find("Screen" + std::to_string(i)), nullptr) << kFiles[i];
        // A few frames give the scene time to log errors from running, which the check after the
        // loop would show.
        h.frames(3);
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    // -1 and 6 are the nearest values outside 0 to 5. They give an empty string, not null, so the
    // result can be used as text.
    EXPECT_STREQ(SceneManager::fileName(-1), "");
    EXPECT_STREQ(SceneManager::fileName(6), "");
}

TEST_F(Scenes, LoadSceneSwitchesAtTheEndOfTheFrame) {
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Menu", "components": [
        {"type": "SceneProbe", "id": "menu", "loadIndex": 2}]}]})",
                       1));
    // A Ref turns false when its object is destroyed, which a plain pointer could not show.
    Ref<GameObject> menu = h.scene().find("Menu");
    // One frame covers both halves: the probe asks for scene 2 in its update, and the switch
    // follows at the end of that same frame.
    h.frames(1);
    EXPECT_FALSE(menu) << "the old scene is gone after the frame";
    EXPECT_EQ(scenes().currentIndex(), 2);
    EXPECT_NE(h.scene().find("Screen2"), nullptr);
    EXPECT_EQ(count("menu", "onDisable"), 1);
    EXPECT_EQ(count("menu", "onDestroy"), 1);
}

TEST_F(Scenes, TheRestOfTheFrameRunsInTheOldScene) {
    ASSERT_TRUE(h.load(R"({"objects": [
        {"name": "A", "components": [{"type": "SceneProbe", "id": "a", "loadIndex": 3}]},
        {"name": "B", "components": [{"type": "SceneProbe", "id": "b"}]}]})",
                       2));
    Ref<SceneProbe> b = h.scene().find("B")->getComponent<SceneProbe>();
    // B comes after A: its update and late update still run in the old scene.
    struct Spy : Component {
        // Points at a local of the test, because the spy is destroyed with the old scene before
        // its finding can be read.
        int* seen = nullptr;
        void lateUpdate() override { *seen = engine().scenes().currentIndex(); }
    };
    // -2 is no scene index and also differs from the usual -1, so a lateUpdate that did not run
    // cannot pass for a result.
    int seen = -2;
    h.scene().find("B")->addComponent<Spy>().seen = &seen;
    h.frames(1);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(count("b", "update"), 1);
    EXPECT_FALSE(b);
    EXPECT_EQ(scenes().currentIndex(), 3);
}

TEST_F(Scenes, IndicesOutsideTheBuildAreRefused) {
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Here"}]})", 3));
    h.engine().log().clear();
    // The nearest values on both sides of the valid range, and one far outside it.
    for (int bad : {-1, 6, 100}) {
        scenes().loadScene(bad);
        h.frames(1);
        EXPECT_EQ(scenes().currentIndex(), 3);
        EXPECT_FALSE(h.loadBuild(bad));
        auto state = scenes().loadSceneAsync(bad);
        // Done without a frame in between: a bad index is refused in the call itself, so a caller
        // polling the state does not wait.
        EXPECT_TRUE(state->done());
        EXPECT_TRUE(state->failed);
    }
    // Three bad indices times three ways to load, one line each. The log was cleared after the
    // first load, so nothing else is counted.
    EXPECT_EQ(h.errorLines().size(), 9u);
    EXPECT_NE(h.errorLines()[0].find("-1"), std::string::npos) << h.errorLines()[0];
    EXPECT_NE(h.scene().find("Here"), nullptr);
}

TEST_F(Scenes, BackgroundLoadSwitchesWhenReady) {
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Loading", "components": [{"type": "SceneProbe", "id": "l"}]}]})", 4));
    auto state = scenes().loadSceneAsync(5);
    // Expected however fast the file is read, since the result is only taken over while a frame
    // runs.
    EXPECT_FALSE(state->done());
    EXPECT_EQ(scenes().currentIndex(), 4);
    int frames = 0;
    for (; frames < 5000 && !state->done(); ++frames) {
        h.frames(1);
        // Frames without the sleep could use up the 5000 turns before the file has been read.
        if (!state->done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(state->done());
    EXPECT_FALSE(state->failed);
    EXPECT_EQ(scenes().currentIndex(), 5);
    EXPECT_NE(h.scene().find("Screen5"), nullptr);
    // How many frames pass depends on how long the read takes, so only a lower bound can be
    // checked.
    EXPECT_GE(count("l", "update"), 1) << "the loading scene kept running meanwhile";
    EXPECT_EQ(count("l", "onDestroy"), 1);
}

TEST_F(Scenes, ASecondBackgroundLoadSupersedesTheFirst) {
    ASSERT_TRUE(h.load(R"({"objects": []})", 4));
    // Both requests are made before any frame runs, so the first has had no chance to finish when
    // the second replaces it.
    auto first = scenes().loadSceneAsync(1);
    auto second = scenes().loadSceneAsync(5);
    for (int i = 0; i < 5000 && !second->done(); ++i) {
        h.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(second->done());
    EXPECT_EQ(scenes().currentIndex(), 5);
    // Whoever waits on the first one is not left waiting for ever.
    EXPECT_TRUE(first->done());
    // Its file is valid; being replaced is reported as a failure too, so a waiter has to read
    // failed as "this scene did not come up".
    EXPECT_TRUE(first->failed);
}

TEST_F(Scenes, APlainLoadCallsOffABackgroundLoadStillUnderWay) {
    ASSERT_TRUE(h.load(R"({"objects": []})", 4));
    auto state = scenes().loadSceneAsync(5);
    ASSERT_TRUE(scenes().loadNow(1));
    // There is no event to wait for when the point is that nothing happens. 200 frames of at least
    // 1 ms each give a late result time to arrive and wrongly replace scene 1.
    for (int i = 0; i < 200; ++i) {
        h.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(scenes().currentIndex(), 1) << "the level did not land on the menu afterwards";
    EXPECT_TRUE(state->done());
    EXPECT_TRUE(state->failed);
}

TEST_F(Scenes, BrokenFilesLeaveTheCurrentSceneInPlace) {
    auto dir = content.dir;
    // Three kinds of damage: a missing file (4), valid JSON with an unknown component type (2) and
    // text that is not JSON (3). Scene 1 stays valid and is the one that must survive.
    std::filesystem::remove(dir / "scenes" / "4_loading.json");
    std::ofstream(dir / "scenes" / "1_main_menu.json") << R"({"objects": [{"name": "Menu"}]})";
    std::ofstream(dir / "scenes" / "2_garage.json")
        << R"({"objects": [{"name": "G", "components": [{"type": "Nope"}]}]})";
    std::ofstream(dir / "scenes" / "3_level_selection.json") << "{ not json";
    EngineConfig cfg;
    cfg.registerTypes = registerSceneProbe;
    cfg.contentDir = dir;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    // An engine of its own on the altered folder, next to the one the harness holds.
    Engine engine(cfg);
    ASSERT_TRUE(engine.scenes().loadNow(1));
    struct Case {
        int index;
        const char* mentions;
    };
    for (const Case c : {Case{2, "2_garage.json: /G: unknown component type 'Nope'"},
                         Case{3, "3_level_selection.json: not valid JSON"}, Case{4, "cannot read the scene file"}}) {
        // Cleared for each case, so the three errors expected below are one each from loadNow,
        // loadScene and loadSceneAsync.
        engine.log().clear();
        EXPECT_FALSE(engine.scenes().loadNow(c.index));
        engine.scenes().loadScene(c.index);
        // Lets the loadScene request run to its failure before the background load starts;
        // otherwise the two would overlap, and one could call off the other.
        engine.frame(1.f / 60);
        auto state = engine.scenes().loadSceneAsync(c.index);
        for (int i = 0; i < 5000 && !state->done(); ++i) {
            engine.frame(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(state->done() && state->failed);
        ASSERT_EQ(engine.log().errors().size(), 3u) << c.index;
        // All three ways of loading have to give the same explanation, not just any error.
        for (auto& line : engine.log().errors()) EXPECT_NE(line.find(c.mentions), std::string::npos) << line;
        EXPECT_EQ(engine.scenes().currentIndex(), 1);
        EXPECT_NE(engine.scene()->find("Menu"), nullptr);
    }
}

TEST_F(Scenes, PersistentObjectsAreKeptWithoutWakingAgain) {
    ASSERT_TRUE(h.load(R"({"objects": [
        {"name": "Music", "persistent": true, "components": [{"type": "SceneProbe", "id": "music"}],
         "children": [{"name": "Track", "active": false}]},
        {"name": "Menu", "components": [{"type": "SceneProbe", "id": "menu"}]}]})",
                       1));
    // Persistence set from code on an object made at run time, beside Music, which gets it from
    // its JSON.
    GameObject& made = h.scene().createObject("Made");
    made.setPersistent(true);
    Ref<GameObject> music = h.scene().find("Music"), menu = h.scene().find("Menu"), madeRef = &made;
    h.frames(2);
    // Changes the scene through loadBuild, and loadScene follows below, so the objects are carried
    // over by both an immediate and an end-of-frame switch.
    ASSERT_TRUE(h.loadBuild(2));
    h.frames(2);
    scenes().loadScene(3);
    h.frames(2);
    EXPECT_EQ(scenes().currentIndex(), 3);

    ASSERT_TRUE(music);
    EXPECT_TRUE(madeRef);
    EXPECT_FALSE(menu);
    EXPECT_EQ(h.scene().find("Music"), music.get());
    // A kept object has to point to the new scene; a pointer left on the old one would dangle.
    EXPECT_EQ(music->scene(), &h.scene());
    // The inactive child moves along with its parent and is still found by path.
    EXPECT_NE(h.scene().findPath("/Music/Track"), nullptr);
    EXPECT_NE(h.scene().findWithTag("MainCamera"), nullptr);
    EXPECT_EQ(count("music", "awake"), 1);
    EXPECT_EQ(count("music", "onEnable"), 1);
    EXPECT_EQ(count("music", "start"), 1);
    EXPECT_EQ(count("music", "onDisable"), 0);
    // 2 + 2 + 2 frames: one update in each, including the frame at whose end scene 3 replaced
    // scene 2.
    EXPECT_EQ(count("music", "update"), 6) << "it keeps running in every scene";
    EXPECT_EQ(count("menu", "onDestroy"), 1);

    // Once no longer marked, it goes with the next load.
    music->setPersistent(false);
    ASSERT_TRUE(h.loadBuild(4));
    // Checked without running a frame: loadBuild has already destroyed the old scene's objects
    // when it returns.
    EXPECT_FALSE(music);
    EXPECT_EQ(count("music", "onDestroy"), 1);
}

TEST_F(Scenes, AwakeSeesEveryObjectOfTheNewScene) {
    // First wakes while looking for an object listed after it and for a tag on a nested child.
    // Both are found only if the whole tree exists before the first awake.
    ASSERT_TRUE(h.load(R"({"objects": [
        {"name": "First", "components": [{"type": "SceneProbe", "id": "f", "lookFor": "Last", "lookForTag": "Bus"}]},
        {"name": "Middle", "children": [{"name": "Bus", "tag": "Bus"}]},
        {"name": "Last"}]})"));
    auto& probe = h.comp<SceneProbe>("/First");
    EXPECT_TRUE(probe.foundInAwake);
    EXPECT_TRUE(probe.foundTagInAwake);
}

TEST_F(Scenes, TimeScaleAndQuitAreProcessWide) {
    ASSERT_TRUE(h.loadBuild(5));
    // A paused game must still be able to change scenes: the scale of 0 has to outlast an
    // immediate load and a queued one, and must not hold up the queued one.
    h.engine().setTimeScale(0);
    ASSERT_TRUE(h.loadBuild(4));
    scenes().loadScene(5);
    h.frames(1);
    EXPECT_EQ(scenes().currentIndex(), 5);
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 0);
    // Follows from the scale: whatever real time the frame took, multiplied by 0 it gives 0.
    EXPECT_FLOAT_EQ(h.engine().time().deltaTime, 0);
    EXPECT_FALSE(scenes().quitRequested());
    // Only raises a flag that the owner of the main loop has to look at; the process goes on.
    scenes().quit();
    EXPECT_TRUE(scenes().quitRequested());
}

}  // namespace

// The garage and level map scenes as shipped hold what their scripts rely on.
#include <gtest/gtest.h>

#include "support/GameStatics.h"

#include <string>

#include "menus/BusSelection.h"
#include "menus/Drag.h"
#include "menus/LevelSelection.h"
#include "menus/MapEventsHandling.h"
#include "platform/core/Scene.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/scene/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/Harness.h"

namespace {

// Loads the garage (scene 2) and the level map (scene 3) from the build and checks the wiring
// their scripts index into: list sizes, references, tags, colliders and child order. Both tests go
// through load, which runs one frame and expects no error lines, and then probe the widgets with
// buttonsReachable, which hit-tests the centre of every shown button. Panels and dialogues start
// closed, so they are opened first and probed under their own path.
class GarageMapContent : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }

    void load(int index) {
        // A failed ASSERT leaves only this function, so callers wrap load in
        // ASSERT_NO_FATAL_FAILURE to stop as well. The message allows for a load that fails
        // without logging a line.
        ASSERT_TRUE(h.loadBuild(index)) << (h.errorLines().empty() ? "" : h.errorLines().back());
        h.frames(1);
        EXPECT_TRUE(h.errorLines().empty()) << h.errorLines().front();
    }
    // Every button on show under `root` can be reached by a finger where it sits.
    void buttonsReachable(const std::string& root = "/") {
        int seen = 0;
        const vec2 screen = h.engine().input().screenSize;
        for (Button* b : h.scene().findObjectsOfType<Button>()) {
            const GameObject& o = b->gameObject();
            // The rfind from position 0 is a prefix test. The default "/" takes in the whole
            // scene, and a root ending in a slash limits the search to objects below it, leaving
            // out siblings whose names merely begin the same way.
            if (!b->isActiveAndEnabled() || o.path().rfind(root, 0) != 0) continue;
            ++seen;
            // The hit test must return this very button; another widget lying over its centre
            // would be returned instead.
            EXPECT_EQ(UiInput::hit(h.scene(), UiLayout::rectOf(o, screen).center(), screen), b)
                << o.path() << " is covered";
            EXPECT_FALSE(b->onClick.empty()) << o.path();
            bool labelled = false;
            // Only direct children are searched, so a Text placed deeper or on the button object
            // itself does not count as a label.
            for (auto& c : o.children()) labelled |= c->getComponent<Text>() != nullptr;
            EXPECT_TRUE(labelled) << o.path() << " has no label";
        }
        // Without this count, a wrong root or a panel that never opened would pass with nothing
        // checked.
        EXPECT_GT(seen, 0) << "no button on show under " << root;
    }
    Harness h;
};

TEST_F(GarageMapContent, GarageHoldsFiveBusesAndItsButtons) {
    ASSERT_NO_FATAL_FAILURE(load(2));
    EXPECT_NE(h.obj("/Canvas").getComponent<Canvas>(), nullptr);
    auto& g = h.comp<BusSelection>("/EventHandling");
    EXPECT_EQ(g.lock_imges.size(), 5u);
    EXPECT_EQ(g.bus_sprites.size(), 5u);
    EXPECT_EQ(g.bus_spritesUpdated.size(), 5u);
    EXPECT_EQ(g.busPrice.size(), 5u);
    EXPECT_EQ(g.upgradePrice.size(), 5u);
    EXPECT_EQ(g.specifications.size(), 5u);
    EXPECT_EQ(g.fillerImages.size(), 4u);
    for (auto& l : g.lock_imges) EXPECT_TRUE(l);
    for (auto& f : g.fillerImages) EXPECT_TRUE(f);
    for (int p : g.busPrice) EXPECT_GE(p, 0);
    for (int p : g.upgradePrice) EXPECT_GT(p, 0);
    EXPECT_EQ(g.busPrice[0], 0) << "bus 0 is free";
    for (auto& s : g.specifications)
        for (float v : {s.topSpeed + 0.2f, s.acceleration + 0.2f, s.handling + 0.2f, s.weight}) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 1) << "an upgraded bar must still fit";
        }
    EXPECT_TRUE(g.bus_img && g.buyButton && g.next_btn && g.upgradeButton && g.busUpgradePanel);
    EXPECT_TRUE(g.txtCurrentCash && g.txtUpgradeCurrentCash && g.txtBusPrice && g.txtUpgradePrice);
    EXPECT_FALSE(g.busUpgradePanel->activeSelf());
    EXPECT_NE(h.obj("/Main Camera").getComponent<AudioSource>(), nullptr);
    EXPECT_TRUE(g.audio_source);
    buttonsReachable();
    // The first pass skipped the panel's buttons because the panel was closed; pressing Upgrade
    // must bring them on show for the second.
    ASSERT_TRUE(h.press("/Canvas/Upgrade"));
    buttonsReachable("/Canvas/UpgradePanel/");
}

TEST_F(GarageMapContent, LevelMapHoldsTwentyMarkersInOrder) {
    ASSERT_NO_FATAL_FAILURE(load(3));
    EXPECT_NE(h.obj("/Canvas").getComponent<Canvas>(), nullptr);
    auto& ls = h.comp<LevelSelection>("/EventHandling");
    EXPECT_NE(h.obj("/EventHandling").getComponent<Drag>(), nullptr);
    EXPECT_EQ(ls.levels.get(), &h.obj("/map"));
    EXPECT_EQ(ls.dialogues.size(), 3u);
    for (auto& d : ls.dialogues) EXPECT_TRUE(d && !d->activeSelf());
    EXPECT_EQ(ls.played_levels.size(), 20u);
    EXPECT_EQ(ls.active_levels.size(), 20u);
    EXPECT_EQ(ls.level_images.size(), 20u);
    // Fatal, unlike the size checks above, because the loop below indexes this list up to 19.
    ASSERT_EQ(ls.map_positions.size(), 20u);
    EXPECT_TRUE(ls.level_img_position && ls.level_no);
    EXPECT_FALSE(ls.rewardedSprite.empty());

    Camera* cam = Camera::main(h.scene());
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_TRUE(ls.audio_source);

    GameObject& map = h.obj("/map");
    EXPECT_TRUE(map.compareTag("BackGround"));
    EXPECT_NE(map.getComponent<Collider>(), nullptr);
    EXPECT_NE(map.getComponent<MapEventsHandling>(), nullptr);
    // Twenty markers, then the path joining them.
    ASSERT_EQ(map.childCount(), 21u);
    EXPECT_EQ(map.child(20)->name(), "Path");
    const vec2 screen = h.engine().input().screenSize;
    for (int i = 0; i < 20; ++i) {
        GameObject& m = *map.child(static_cast<size_t>(i));
        // A marker's child index and its name must agree: the name is what a tap turns into a
        // level number, while positions are looked up by index.
        EXPECT_EQ(m.name(), std::to_string(i));
        EXPECT_TRUE(m.compareTag("Level")) << i;
        EXPECT_NE(m.getComponent<SpriteRenderer>(), nullptr) << i;
        EXPECT_NE(m.getComponent<Collider>(), nullptr) << i;
        ASSERT_GT(m.childCount(), 0u) << i;
        EXPECT_NE(m.child(0)->getComponent<SpriteRenderer>(), nullptr) << "highlight of " << i;
        // With the map where level i puts it, marker i is tappable: in the touch region and
        // within the drag bounds, not under a widget.
        const vec3 at = ls.map_positions[static_cast<size_t>(i)];
        EXPECT_TRUE(at.x >= Drag::kMinX && at.x <= Drag::kMaxX && at.y >= Drag::kMinY && at.y <= Drag::kMaxY) << i;
        // Moving the map carries its markers along, so m.position() below is where marker i sits
        // once its own level is centred on.
        map.setPosition(at);
        EXPECT_TRUE(MapEventsHandling::inTouchRegion(m.position())) << i;
        EXPECT_EQ(UiInput::hit(h.scene(), cam->worldToScreenPoint(m.position(), screen), screen), nullptr) << i;
    }
    buttonsReachable();
    for (auto& d : ls.dialogues) {
        // Dialogues are opened one at a time and closed again, so that none covers the buttons of
        // the next.
        d->setActive(true);
        buttonsReachable(d->path() + "/");
        d->setActive(false);
    }
}

}  // namespace

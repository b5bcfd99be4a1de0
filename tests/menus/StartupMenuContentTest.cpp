// What the start-up, main menu and loading scenes must hold for their scripts, and that every
// button of them can be pressed where it sits.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "menus/Help.h"
#include "menus/LoadingScene.h"
#include "menus/MainMenu.h"
#include "menus/SplashScene.h"
#include "menus/SplashScreen.h"
#include "menus/UserConsent.h"
#include "menus/UserConsentManager.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "menus/DailyRewards.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "promotion/PluginsInitialization.h"
#include "support/GameStatics.h"
#include "tests/support/Harness.h"

namespace {

// Hands the object to `f` before its children, then recurses by child index. Hidden children are
// visited too, so a caller that wants only what shows must test for that itself.
void forEach(GameObject& o, const std::function<void(GameObject&)>& f) {
    f(o);
    for (size_t i = 0; i < o.childCount(); ++i) forEach(*o.child(i), f);
}

class MenuScenes : public ::testing::Test {
protected:
    // The fixture builds `h` before this runs and destroys it after TearDown, so the statics are
    // cleared while the engine exists. Clearing on both sides keeps one test's flags from reaching
    // the next in the same process.
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }
    // Loads a scene and runs one frame, so the checks see it after its scripts have had a turn. A
    // failed ASSERT here returns from this helper alone; the calling test carries on.
    void loadBuild(int i) {
        ASSERT_TRUE(h.loadBuild(i));
        h.frames(1);
        // Without downloaded promotion content the button says so and stays hidden.
        for (auto& e : h.errorLines()) EXPECT_EQ(e, "CP Plugin Not Initialized");
        GameObject& cam = h.obj("/Main Camera");
        EXPECT_EQ(cam.tag(), "MainCamera");
        EXPECT_NE(cam.getComponent<Camera>(), nullptr);
        EXPECT_NE(cam.getComponent<AudioSource>(), nullptr);
        // Only a root called "Canvas" is checked; a scene without one passes.
        for (auto& root : h.scene().roots())
            if (root->name() == "Canvas") {
                EXPECT_NE(root->getComponent<Canvas>(), nullptr);
            }
    }
    // Every button shown now takes a tap at its centre, and has a label or a picture.
    void buttonsPressable(std::set<std::string>* commands = nullptr) {
        // The same size goes to the layout and to the hit test, so the rectangle and the tap agree
        // on where a button is.
        const vec2 screen = h.engine().input().screenSize;
        for (auto& root : h.scene().roots())
            forEach(*root, [&](GameObject& o) {
                auto* b = o.getComponent<Button>();
                // A button under a hidden parent is skipped without a failure. A panel's buttons
                // are therefore checked only if the caller opens the panel first and calls this
                // again.
                if (!b || !o.activeInHierarchy()) return;
                ScreenRect r = UiLayout::rectOf(o, screen);
                // Comparing with `b` itself, not just with null, catches another control lying
                // over the centre. A button from (100, 40) to (300, 100) is tapped at (200, 70).
                EXPECT_EQ(UiInput::hit(h.scene(), r.center(), screen), b) << o.name() << " is covered";
                EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.x && r.max.y <= screen.y) << o.name();
                bool labelled = o.getComponent<Image>() && !o.getComponent<Image>()->sprite.empty();
                // Only direct children count for the label: a Text nested deeper does not, and
                // neither does an Image with no sprite name.
                for (size_t i = 0; i < o.childCount(); ++i) labelled |= o.child(i)->getComponent<Text>() != nullptr;
                EXPECT_TRUE(labelled) << o.name();
                // Bound in the scene, or by the script that fills it (the promotion icons).
                EXPECT_TRUE(!b->onClick.empty() || !b->listeners.empty()) << o.name();
                // Collects the argument of each ControlsHandling binding, skipping bindings
                // without a method. The set is added to and never cleared, so one set can gather
                // the commands of several panels over several calls.
                if (commands)
                    for (auto& bind : b->onClick)
                        if (bind.method && bind.method->name == "ControlsHandling") commands->insert(bind.arg.s);
            });
    }
    Harness h;
};

// ConsentPanel and Loading are looked up by position, so a new first child under either root fails
// here. The two zero counts keep SplashScene and UserConsentManager out of this scene, where
// SplashScreen and UserConsent do the work.
TEST_F(MenuScenes, StartupSceneHoldsTheConsentPairAndThePersistentFlags) {
    loadBuild(0);
    GameObject& consent = h.obj("/UserConsent");
    ASSERT_NE(consent.getComponent<UserConsent>(), nullptr);
    ASSERT_NE(consent.getComponent<Canvas>(), nullptr);
    EXPECT_EQ(consent.child(0)->name(), "ConsentPanel");
    GameObject& splash = h.obj("/Splash");
    ASSERT_NE(splash.getComponent<SplashScreen>(), nullptr);
    EXPECT_EQ(splash.child(0)->name(), "Loading");
    EXPECT_FALSE(splash.child(0)->activeSelf());
    EXPECT_TRUE(h.obj("/PluginsInitialization").persistent());
    EXPECT_NE(h.obj("/PluginsInitialization").getComponent<PluginsInitialization>(), nullptr);
    EXPECT_EQ(h.scene().findObjectsOfType<SplashScene>().size(), 0u);
    EXPECT_EQ(h.scene().findObjectsOfType<UserConsentManager>().size(), 0u);
    buttonsPressable();
}

TEST_F(MenuScenes, MainMenuPanelsInTheirOrderAndEveryCommandHasItsButton) {
    // A reward claimed just now keeps its panel away, so the menu's own buttons are reachable.
    h.engine().store().setString("LastRewardTime", DailyRewards::formatTime(h.clock().utcNowSeconds(), 0));
    h.engine().store().setInt("LastReward", 1);
    loadBuild(1);
    auto& menu = h.comp<MainMenu>("/MainMenu");
    // The order is part of the contract: further down a dialogue is opened by its index in this
    // list, 1 for ExitDialogue and 2 for HelpPanel. The size is asserted first because the loop
    // indexes up to 3.
    ASSERT_EQ(menu.main_menu_dialogues.size(), 4u);
    const char* names[] = {"MainPanel", "ExitDialogue", "HelpPanel", "DailyReward"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.main_menu_dialogues[i]->name(), names[i]);
    EXPECT_EQ(menu.main_menu_dialogues[0]->child(1)->name(), "Sound");
    EXPECT_NE(menu.main_menu_dialogues[0]->child(1)->getComponent<Image>(), nullptr);
    EXPECT_EQ(menu.sound_on_off_images.size(), 2u);
    EXPECT_GE(menu.notificationString.size(), 4u);
    ASSERT_NE(menu.dailyRewards.get(), nullptr);
    EXPECT_EQ(menu.dailyRewards->days, 5);
    EXPECT_EQ(h.comp<Help>("/Canvas/HelpPanel").instructions.size(), 4u);

    std::set<std::string> commands;
    buttonsPressable(&commands);
    for (const char* panel : {"/Canvas/ExitDialogue", "/Canvas/HelpPanel"}) {
        // "/Canvas/" is 8 characters long, so `panel[8]` is the first letter of the panel's name:
        // 'E' gives index 1, 'H' gives index 2.
        menu.ActiveDeavtivePanels(panel[8] == 'E' ? 1 : 2);
        buttonsPressable(&commands);
    }
    menu.ActiveDeavtivePanels(-1);  // the reward panel alone
    // Clearing the time undoes the claim stored at the top, and one frame is enough for the reward
    // panel to come back. Its buttons could not be reached in the earlier passes.
    h.engine().store().setString("LastRewardTime", "");
    h.frames(1);
    ASSERT_TRUE(h.obj("/Canvas/DailyReward").activeSelf());
    buttonsPressable(&commands);
    // The comparison is exact: a command that lost its button fails, and so does a new one not
    // listed here. Buttons wired to other methods leave no entry.
    EXPECT_EQ(commands, (std::set<std::string>{"Exit", "Exit_Yes", "Exit_No", "Moreapp", "RateUs", "Play", "Help",
                                               "Close", "Game1", "Game2", "Game3", "Sound", "Later"}));
}

// The count is taken after a single frame, while this scene is still the current one; left
// running, it gives way to the gameplay scene by itself.
TEST_F(MenuScenes, LoadingSceneCarriesItsScript) {
    loadBuild(4);
    EXPECT_EQ(h.scene().findObjectsOfType<LoadingScene>().size(), 1u);
}

}  // namespace

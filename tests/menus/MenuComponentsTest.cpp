// Start-up and menu components on small fixture scenes: the optional start-up components, the
// main menu's stored sound values, daily-reward payouts and reminder texts, and link handling.
#include <gtest/gtest.h>

#include <set>

#include "menus/HrefManager.h"
#include "menus/LoadScene.h"
#include "menus/MainMenu.h"
#include "menus/UserConsent.h"
#include "menus/UserConsentManager.h"
#include "platform/media/AudioSource.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/HeadlessNotifications.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/ui/Image.h"
#include "support/GameStatics.h"
#include "tests/support/Harness.h"

namespace {

// Each test gets its own fixture object, and with it a fresh Harness, while game statics would
// outlive it, so they are reset on both sides. A test loads a small JSON scene under a chosen
// build index, runs frames or simulated seconds so the components act, and then reads the outcome
// from the store, the recorded ad calls and the current scene index.
class MenuParts : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }
    // The cast is to a reference, so an engine running another ads service throws std::bad_cast
    // here instead of handing back a null pointer.
    HeadlessAds& ads() { return dynamic_cast<HeadlessAds&>(h.engine().ads()); }
    ProgressStore& store() { return h.engine().store(); }
    int sceneIndex() { return h.engine().scenes().currentIndex(); }
    // Reads the object's own flag and ignores its parents, so a child of a hidden object can still
    // count as shown.
    bool shown(const std::string& p) { return h.obj(p).activeSelf(); }
    Harness h;
};

// The panel fields are paths from the scene root. Terms and Privacy start inactive and Background
// active, so each swap the tests look for is a change from the loaded state.
constexpr const char* kConsentManager = R"({"objects": [
  {"name": "Manager", "components": [{"type": "UserConsentManager", "TermsPanel": "/Terms",
    "PrivacyButton": "/Privacy", "Background": "/Background", "testDeviceID": "device-42"}]},
  {"name": "Terms", "active": false}, {"name": "Privacy", "active": false}, {"name": "Background"}]})";

// Build index 3 is what makes this scene something other than start-up. The component still
// registers the test device and swaps its objects, but it must neither initialise the ads nor
// change the scene.
TEST_F(MenuParts, UserConsentManagerOutsideTheStartupSceneOnlyRegistersAndSwapsItsObjects) {
    ASSERT_TRUE(h.load(kConsentManager, 3));
    h.frames(1);
    ASSERT_EQ(ads().testDevices, (std::vector<std::string>{"device-42"}));
    EXPECT_EQ(ads().count("initialize"), 0u);
    EXPECT_FALSE(shown("/Background"));
    EXPECT_TRUE(shown("/Privacy"));
    EXPECT_FALSE(shown("/Terms"));
    // Longer than the 2 s after which an already answered start-up scene moves on, so a wrongly
    // started wait would show.
    h.seconds(3);
    EXPECT_EQ(sceneIndex(), 3);
}

// The keys here are TermsShown and userConsent, while UserConsent stores UserConsent and
// isUserConsent. An answer given to one component is therefore not an answer to the other.
TEST_F(MenuParts, UserConsentManagerAsksOnceThenUsesItsOwnKeys) {
    ASSERT_TRUE(h.load(kConsentManager, 0));
    h.frames(1);
    EXPECT_TRUE(shown("/Terms"));
    h.seconds(3);
    EXPECT_EQ(sceneIndex(), 0) << "waits for an answer";
    h.comp<UserConsentManager>("/Manager").OnClickNo();
    EXPECT_EQ(store().getInt("TermsShown"), 1);
    EXPECT_EQ(store().getInt("userConsent"), 0);
    // The last recorded ad call carries the refusal on to the ads service.
    EXPECT_FALSE(ads().calls.back().consent);
    EXPECT_FALSE(shown("/Terms"));
    // The wait after an answer is checked from both sides: still in scene 0 after 0.45 s, in scene
    // 1 after 0.55 s.
    h.seconds(0.45);
    EXPECT_EQ(sceneIndex(), 0);
    h.seconds(0.1);
    EXPECT_EQ(sceneIndex(), 1);

    // Answered before (yes): no panel, the stored answer, the next scene after 2 s.
    store().setInt("userConsent", 1);
    // The store outlives the scene load, so TermsShown is still 1 from the first half. Changing
    // userConsent alone is enough to play a later launch after a yes.
    ASSERT_TRUE(h.load(kConsentManager, 0));
    h.frames(1);
    EXPECT_FALSE(shown("/Terms"));
    EXPECT_TRUE(ads().calls.back().consent);
    EXPECT_TRUE(h.comp<UserConsentManager>("/Manager").userConsent);
    h.seconds(1.9);
    EXPECT_EQ(sceneIndex(), 0);
    h.seconds(0.2);
    EXPECT_EQ(sceneIndex(), 1);
}

// Both waits are bracketed, so a delay that is too short fails the first check and one that is too
// long fails the second: about 1.5 s for SplashScene and about 5 s for LoadScene.
TEST_F(MenuParts, SplashSceneAndLoadSceneMoveOnAfterTheirWaits) {
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "S", "components": [{"type": "SplashScene"}]}]})", 0));
    h.seconds(1.45);
    EXPECT_EQ(sceneIndex(), 0);
    h.seconds(0.1);
    EXPECT_EQ(sceneIndex(), 1);

    ASSERT_TRUE(h.load(R"({"objects": [{"name": "L", "components": [{"type": "LoadScene"}]}]})", 3));
    h.seconds(6);
    EXPECT_EQ(sceneIndex(), 3) << "only when called";
    // The wait counts from this call and not from the scene load, which by now lies 6 s back.
    h.comp<LoadScene>("/L").LoadNextScene();
    h.seconds(4.95);
    EXPECT_EQ(sceneIndex(), 3);
    h.seconds(0.1);
    EXPECT_EQ(sceneIndex(), 1) << "the main menu, whatever the scene";
}

// Without a splash object nothing reacts to the answer by loading a scene, so only the component's
// own work remains: storing two values and hiding itself.
TEST_F(MenuParts, ConsentWithoutSplashStoresAndHidesButStays) {
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Consent", "components": [{"type": "UserConsent"}],
        "children": [{"name": "Panel", "active": false}]}]})",
                       0));
    h.frames(1);
    // The panel is inactive in the JSON, so the component must have opened it.
    EXPECT_TRUE(shown("/Consent/Panel"));
    h.comp<UserConsent>("/Consent").No();
    // UserConsent records that the question was answered, isUserConsent what the answer was.
    EXPECT_EQ(store().getInt("UserConsent"), 1);
    EXPECT_EQ(store().getInt("isUserConsent"), 0);
    EXPECT_FALSE(shown("/Consent"));
    h.seconds(6);
    EXPECT_EQ(sceneIndex(), 0);
}

// The list holds "terms" twice and has no entry for "faq", which covers both the duplicate and the
// unknown name.
TEST_F(MenuParts, HrefManagerOpensTheFirstMatchAndIgnoresUnknownNames) {
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Terms", "components": [
          {"type": "RichText", "anchoredPosition": [0, 0], "size": [600, 200], "fontSize": 30,
           "text": "Read the <link=\"terms\">terms</link> or <link=\"faq\">questions</link>."},
          {"type": "HrefManager", "hyperLinkDetails": [
            {"hyperlinkName": "terms", "hyperlinkURL": "https://busgame.example/terms"},
            {"hyperlinkName": "terms", "hyperlinkURL": "https://busgame.example/second"}]}]}]}]})",
                       1));
    h.frames(1);
    auto& urls = dynamic_cast<RecordingUrlOpener&>(h.engine().urls());
    ASSERT_TRUE(h.clickLink("terms"));
    // The click itself succeeds because the link exists in the text. It gets logged, but no
    // address is opened for it.
    ASSERT_TRUE(h.clickLink("faq"));
    EXPECT_EQ(urls.opened, (std::vector<std::string>{"https://busgame.example/terms"}));
    EXPECT_EQ(std::count(h.logLines().begin(), h.logLines().end(), "Click on the faq"), 1);

    h.obj("/Canvas/Terms").setActive(false);  // unsubscribed while hidden
    // The click is raised on the text directly, since the object is inactive at this point.
    h.comp<RichText>("/Canvas/Terms").raiseLinkClick("terms");
    h.obj("/Canvas/Terms").setActive(true);  // and back once, not twice
    ASSERT_TRUE(h.clickLink("terms"));
    // One address from the first click and one from the click after showing the object again. A
    // click delivered while hidden, or a double subscription, would make it three.
    EXPECT_EQ(urls.opened.size(), 2u);
}

// A menu with its panels, sound button and the given reminder texts, on a build index of 1.
std::string menuScene(const std::string& notifications) {
    // The argument is spliced into the JSON as it is, so it must be a JSON value such as "[]". The
    // order of main_menu_dialogues gives the panel indexes, 0 for Main to 3 for Spare, and Title
    // keeps Sound at child index 1, its place in the real menu too.
    return R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "AudioSource"}]},
      {"name": "Menu", "components": [{"type": "MainMenu", "button_press_clip": "click",
        "sound_on_off_images": ["on", "off"],
        "main_menu_dialogues": ["/Main", "/Exit", "/Help", "/Spare"], "notificationString": )" +
           notifications + R"(}]},
      {"name": "Main", "children": [{"name": "Title"}, {"name": "Sound", "components": [{"type": "Image", "sprite": "on"}]}]},
      {"name": "Exit"}, {"name": "Help"}, {"name": "Spare", "active": false}]})";
}

// The stored value works as a mute flag: only 1 is silent. A stored 7 starts audible with the "on"
// picture, and the toggle then writes 1, mutes and shows "off". A stored 1 goes back to 0.
TEST_F(MenuParts, StoredSoundValuesOtherThanZeroOrOneCountAsOn) {
    struct Case {
        int stored;
        bool mutedAtStart;
        const char* imageAtStart;
        int afterToggle;
    };
    for (Case c :
         {Case{0, false, "on", 1}, Case{1, true, "off", 0}, Case{7, false, "on", 1}, Case{-1, false, "on", 1}}) {
        SCOPED_TRACE(c.stored);
        // Set before the load, because the menu applies the stored value when it starts.
        store().setInt("Sound", c.stored);
        ASSERT_TRUE(h.load(menuScene("[]"), 1));
        h.frames(1);
        auto& audio = h.comp<AudioSource>("/Main Camera");
        auto& img = h.comp<Image>("/Main/Sound");
        EXPECT_EQ(audio.mute, c.mutedAtStart);
        EXPECT_EQ(img.sprite.name, c.imageAtStart);
        h.comp<MainMenu>("/Menu").ControlsHandling("Sound");
        EXPECT_EQ(store().getInt("Sound"), c.afterToggle);
        EXPECT_EQ(audio.mute, c.afterToggle == 1);
        EXPECT_EQ(img.sprite.name, c.afterToggle == 1 ? "off" : "on");
    }
}

TEST_F(MenuParts, PanelsSwitchAllButTheLastAndTutorialHidesHelpOnceALevelIsOpen) {
    store().setInt("LevelNumber", 3);
    ASSERT_TRUE(h.load(menuScene("[]"), 1));
    h.frames(1);
    EXPECT_TRUE(shown("/Main"));
    EXPECT_FALSE(shown("/Exit"));
    EXPECT_FALSE(shown("/Help"));
    auto& menu = h.comp<MainMenu>("/Menu");
    EXPECT_EQ(menu.level_range, 3);
    menu.ActiveDeavtivePanels(3);  // the last entry: everything else goes, it stays as it is
    EXPECT_FALSE(shown("/Main"));
    EXPECT_FALSE(shown("/Spare"));
    // Opens the help panel first. It was hidden before, so without this step the check after
    // TutorialHandling would hold whatever that method did.
    menu.ActiveDeavtivePanels(2);
    menu.TutorialHandling();
    EXPECT_FALSE(shown("/Help"));
}

// The cases share one store, so cash is a running total: day 3 adds 1000, day 4 gives a bus and
// leaves 1000, day 5 adds 5000 to make 6000. A null owned marks a day that pays cash.
TEST_F(MenuParts, DailyRewardPaysByDay) {
    ASSERT_TRUE(h.load(menuScene("[]"), 1));
    h.frames(1);
    auto& menu = h.comp<MainMenu>("/Menu");
    struct Case {
        int day, cash;
        const char* owned;
    };
    for (Case c : {Case{1, 0, "Bus0"}, Case{2, 0, "Bus1"}, Case{3, 1000, nullptr}, Case{4, 1000, "Bus3"},
                   Case{5, 6000, nullptr}}) {
        SCOPED_TRACE(c.day);
        menu.giveDailyReward(c.day);
        EXPECT_EQ(store().getInt("Cash"), c.cash);
        if (c.owned) {
            EXPECT_EQ(store().getString(c.owned), "Purchased");
        }
    }
    EXPECT_EQ(store().getString("Bus2"), "") << "day 3 pays cash, not bus 2";
    EXPECT_EQ(store().getString("Bus4"), "");
}

// Title and message are joined before they enter the set, so a title paired with another entry's
// message, such as "Ab", would show up as an extra element. The set must hold both pairs and
// nothing else.
TEST_F(MenuParts, ReminderTextsComeFromWithinTheList) {
    auto& notes = dynamic_cast<HeadlessNotifications&>(h.engine().notifications());
    ASSERT_TRUE(h.load(menuScene(R"([{"Line1": "A", "Line2": "a"}, {"Line1": "B", "Line2": "b"}])"), 1));
    h.frames(1);
    for (int i = 0; i < 40; ++i) h.comp<MainMenu>("/Menu").NotificationCall();
    ASSERT_EQ(notes.scheduled.size(), 40u);
    std::set<std::string> titles;
    for (auto& n : notes.scheduled) {
        titles.insert(n.title + n.message);
        EXPECT_EQ(n.delaySeconds, 86400);
    }
    EXPECT_EQ(titles, (std::set<std::string>{"Aa", "Bb"}));

    ASSERT_TRUE(h.load(menuScene("[]"), 1));
    h.frames(1);
    h.comp<MainMenu>("/Menu").NotificationCall();
    // The recorded notifications survive the scene load, so an unchanged 40 means the empty list
    // scheduled nothing. The call reports an error instead.
    EXPECT_EQ(notes.scheduled.size(), 40u);
    EXPECT_FALSE(h.errorLines().empty());
}

// The three inputs are an unknown key, a number where text belongs, and an entry that is not an
// object. Each must make the whole scene load fail.
TEST_F(MenuParts, RecordFieldsRejectUnknownOrMistypedEntries) {
    for (const char* bad : {R"([{"Line1": "A", "Line3": "x"}])", R"([{"Line1": 5}])", R"(["text"])"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(h.engine().scenes().loadFromText(menuScene(bad), "bad.json", 1));
        // The last error has to name the field, so that whoever edits a scene can find the bad
        // entry.
        EXPECT_NE(h.errorLines().back().find("notificationString"), std::string::npos) << h.errorLines().back();
    }
}

}  // namespace

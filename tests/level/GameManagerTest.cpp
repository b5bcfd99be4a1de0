/*
 * Exercises a level's manager from the outside: commands, buttons and direct calls go in, and the
 * tests read back what is shown, stored, played, opened in a browser or asked of the ad service.
 * Scene fields, statics and ad services are set up before load(), because the level picks them up
 * while it starts. After that, time moves forward when the harness runs frames or seconds. Several
 * tests load the same scene dump again within one harness; the key-value store survives that,
 * which is how rules that span several levels are checked.
 */
#include "level/GameManager.h"

#include "level/MotorController.h"
#include "platform/services/HeadlessAds.h"
#include "platform/ui/Text.h"
#include "route/SoundManager.h"
#include "tests/level/LevelScene.h"

namespace {

class Level : public LevelTest {
protected:
    // Goes straight to the command handler, so a test can send any name, including ones no button
    // carries, whatever is on screen.
    void command(const std::string& name) { gm().ControlsHandling(name); }
};

TEST_F(Level, StartShowsOnlyTheChosenLayoutAndCollectsTheLamps) {
    LevelSelection::current_level = 1;
    LevelSelection::mode = 10;  // the group does not change the layout
    load();
    EXPECT_FALSE(shown("/Levels/L0"));
    EXPECT_TRUE(shown("/Levels/L1"));
    EXPECT_FALSE(shown("/Levels/L2"));
    ASSERT_EQ(gm().signalLights.size(), 3u);
    // Index 2 is the green lamp, so the collected order is the numbering that
    // activatingSignalLight uses.
    EXPECT_EQ(gm().signalLights[2].get(), &h.obj("/Canvas/Signal/Green"));
    EXPECT_EQ(gm().gameplay_controls.get(), &h.obj("/Canvas/Controls"));
    EXPECT_EQ(gm().gameplay_dialogues.get(), &h.obj("/Canvas/Dialogues"));
    EXPECT_NE(gm().sound_manager.get(), nullptr);
}

TEST_F(Level, LayoutWithoutAnEntryLeavesAllInactive) {
    // The layouts looked at are L0 to L2, so 7 matches none of them; loading has to survive that
    // and leave them all hidden.
    LevelSelection::current_level = 7;
    load();
    for (const char* l : {"/Levels/L0", "/Levels/L1", "/Levels/L2"}) EXPECT_FALSE(shown(l)) << l;
}

// A command and the build index of the scene it must lead to. The level itself runs as scene 5, so
// "Restart" with index 4 goes by way of another scene instead of reloading 5 directly.
struct SceneRow {
    const char* command;
    int index;
};
class SceneCommands : public Level, public ::testing::WithParamInterface<SceneRow> {};

TEST_P(SceneCommands, LoadTheRightSceneWithTimeRunning) {
    load();
    // Time is stopped first; otherwise the final check for a scale of 1 would hold even if the
    // command never restored it.
    h.press("/Canvas/Controls/Top/Pause");
    ASSERT_FLOAT_EQ(h.engine().timeScale(), 0);
    command(GetParam().command);
    h.frames(1);
    EXPECT_EQ(h.engine().scenes().currentIndex(), GetParam().index);
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 1);
}
// The last argument turns each command into the test's suffix, so these names must stay unique and
// free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Gameplay, SceneCommands,
                         ::testing::Values(SceneRow{"Restart", 4}, SceneRow{"Next", 3}, SceneRow{"SelectBus", 2},
                                           SceneRow{"MainMenu", 1}),
                         [](const auto& info) { return std::string(info.param.command); });

TEST_F(Level, RestartFromThePausePanelButton) {
    load();
    h.press("/Canvas/Controls/Top/Pause");
    h.press("/Canvas/Dialogues/PausePanel/Restart");
    EXPECT_EQ(h.engine().scenes().currentIndex(), 4);
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 1);
}

TEST_F(Level, PauseFreezesAndResumeRestores) {
    // This edits the scene data, so it has to come before load() builds the objects from it.
    fields("EventHandling", "TimeSystem")["time"] = 180;
    load();
    h.drag("/Canvas/Controls/Driving/Speed", 0.3f);
    // Gets the bus moving and the countdown running, so that a freeze is distinguishable from a
    // level that had not started yet.
    h.seconds(1.2);
    GameObject& bus = h.obj("/Bus");
    Text& timer = h.comp<Text>("/Canvas/Timer");

    h.press("/Canvas/Controls/Top/Pause");
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 0);
    EXPECT_TRUE(panel(0));
    EXPECT_FALSE(shown("/Canvas/Controls"));
    EXPECT_TRUE(h.comp<AudioSource>("/Main Camera").mute) << "the sound desk mutes the level";
    vec3 at = bus.position();
    std::string shownTime = timer.text;
    float left = clock().time;
    // Starts the five-second wait that blanks the line. The ten seconds that follow are twice as
    // long, so a wait that ignored the time scale would have cleared the text.
    gm().Instructions(1);
    h.seconds(10);
    EXPECT_EQ(bus.position(), at);
    EXPECT_EQ(timer.text, shownTime);
    EXPECT_FLOAT_EQ(clock().time, left);
    EXPECT_EQ(h.comp<Text>("/Canvas/Instructions").text, "Keep Speed Below 80 KMH To Park")
        << "the text-off wait stands still";

    h.press("/Canvas/Dialogues/PausePanel/Resume");
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 1);
    EXPECT_FALSE(panel(0));
    EXPECT_TRUE(shown("/Canvas/Controls"));
    EXPECT_FALSE(h.comp<AudioSource>("/Main Camera").mute);
    h.seconds(1);
    // The throttle set before the pause still counts: the bus covers about 9 units in the first
    // second after it.
    EXPECT_NEAR(bus.position().z - at.z, 9, 0.3f);
    EXPECT_LT(clock().time, left - 0.9f);
}

TEST_F(Level, UnknownCommandsDoNothing) {
    load();
    // Names must match exactly: a lower-case first letter, an empty string or a trailing space
    // makes a command unknown.
    for (const char* c : {"pause", "restart", "", "Pause "}) command(c);
    h.frames(1);
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 1);
    EXPECT_FALSE(panel(0));
    EXPECT_EQ(h.engine().scenes().currentIndex(), 5);
}

TEST_F(Level, PanelAndLinkCommands) {
    load();
    command("Help");
    EXPECT_TRUE(shown("/Canvas/Help"));
    // Opened by hand because the one "Close" command has to hide both the help and this dialogue,
    // which is panel 5.
    h.obj("/Canvas/Dialogues/LastLevel").setActive(true);
    command("Close");
    EXPECT_FALSE(shown("/Canvas/Help"));
    EXPECT_FALSE(panel(5));
    for (const char* c : {"Ad", "CancelPopUp"}) {
        h.obj("/Canvas/Dialogues/PopUp").setActive(true);
        command(c);
        EXPECT_FALSE(panel(7)) << c;
    }
    command("Game1");
    command("Game2");
    command("Game3");
    ASSERT_EQ(urls_->opened.size(), 3u);
    // Expected links are read from the engine settings, so changing a link there does not break
    // the test.
    EXPECT_EQ(urls_->opened[0], h.engine().settings().get("game1Url"));
    EXPECT_EQ(urls_->opened[2], h.engine().settings().get("game3Url"));
}

// Completion of global level g with "LevelNumber" n before.
struct CompleteRow {
    // The global level is layout + mode, with mode 0 or 10 for the two groups; before and after
    // are the stored "LevelNumber" around the completion.
    int layout, mode, before, after;
};
class Completion : public Level, public ::testing::WithParamInterface<CompleteRow> {};

TEST_P(Completion, PaysAndUnlocksOnlyTheHighestLevel) {
    const CompleteRow& r = GetParam();
    LevelSelection::current_level = r.layout;
    LevelSelection::mode = r.mode;
    store().setInt("LevelNumber", r.before);
    store().setInt("Cash", 1200);
    // Marks the one-time gift as already handed out, which keeps it off the result panel here.
    store().setInt("AwesomeGift", 1);
    load();
    gm().ActivePanel(1);
    EXPECT_EQ(store().getInt("LevelNumber"), r.after);
    // The payment does not depend on the unlock: each row ends at 1200 + 5000 = 6200.
    EXPECT_EQ(store().getInt("Cash"), 6200);
    // What the level paid, and the balance, each with its caption and unit.
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Earnings").text, "Earned: $5000    Cash: $6200");
    EXPECT_TRUE(panel(1));
    EXPECT_FALSE(shown("/Canvas/Controls"));
    EXPECT_FLOAT_EQ(h.engine().timeScale(), 0);
    // Global level 19 is the last one, so it brings up the last-level dialogue and hides the next
    // button. The row with 12 + 10 = 22 does not count as last.
    bool last = r.layout + r.mode == 19;
    EXPECT_EQ(panel(5), last);
    EXPECT_EQ(shown("/Canvas/Dialogues/Complete/NextButton"), !last);
    EXPECT_EQ(desk().oneShotCount("complete"), 1u);
}
// The unlock moves on by one only when the stored number equals the global level and is below 19.
// So 4 + 0 with 4 stored gives 5, while 2 + 0 with 5 stored is a replay and 5 + 10 with 3 stored
// is too far ahead; both leave the number alone. 9 + 10 with 19 stored matches but has nothing
// after it.
INSTANTIATE_TEST_SUITE_P(Levels, Completion,
                         ::testing::Values(CompleteRow{4, 0, 4, 5}, CompleteRow{2, 0, 5, 5}, CompleteRow{0, 10, 10, 11},
                                           CompleteRow{9, 0, 9, 10}, CompleteRow{9, 10, 19, 19},
                                           CompleteRow{5, 10, 3, 3},
                                           // A level number past the last never unlocks further.
                                           CompleteRow{12, 10, 22, 22}),
                         [](const auto& info) {
                             return "Global" + std::to_string(info.param.layout + info.param.mode) + "From" +
                                    std::to_string(info.param.before);
                         });

TEST_F(Level, ReplayAfterUnlockPaysButKeepsTheUnlock) {
    LevelSelection::current_level = 4;
    store().setInt("LevelNumber", 4);
    load();
    gm().ActivePanel(1);
    ASSERT_EQ(store().getInt("LevelNumber"), 5);
    LevelSelection::current_level = 2;
    // Same harness, so the unlock to 5 and the first 5000 are still stored. Level 2 no longer
    // matches the stored number, and the second payment makes 10000.
    ASSERT_TRUE(h.load(scene.dump(), 5));
    h.frames(1);
    gm().ActivePanel(1);
    EXPECT_EQ(store().getInt("LevelNumber"), 5);
    EXPECT_EQ(store().getInt("Cash"), 10000);
}

TEST_F(Level, CashSaturatesInsteadOfWrapping) {
    // Adding 5000 would give 2147488000, which is 4353 more than a 32-bit int holds, so the
    // balance must stop at the maximum.
    store().setInt("Cash", 2147483000);
    load();
    gm().ActivePanel(1);
    EXPECT_EQ(store().getInt("Cash"), 2147483647);
}

TEST_F(Level, CompletionShowsTheTimeTaken) {
    fields("EventHandling", "TimeSystem")["time"] = 180;
    load();
    // The time taken is the start value minus what is left: 180 - 75.5 = 104.5 seconds, shown as 1
    // minute 44 with the half second dropped. The digits are spaced out in the text.
    clock().time = 75.5f;
    gm().ActivePanel(1);
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Time").text, "0 1  : 4 4");
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Time1").text, "0 1  : 4 4");
}

TEST_F(Level, OnlyTheFirstResultPanelEverBringsTheGiftAndItUpgradesTheBusInUse) {
    // The bus in use selects the key to upgrade, here "BusUpgrade3"; bus 0 must stay untouched.
    store().setInt("Bus", 3);
    load();
    gm().ActivePanel(2);
    EXPECT_TRUE(shown("/Canvas/Gift"));
    EXPECT_EQ(store().getInt("AwesomeGift"), 1);
    EXPECT_EQ(store().getString("BusUpgrade3"), "Upgraded") << "the gift is what it says";
    EXPECT_EQ(store().getString("BusUpgrade0"), "");
    // Clearing the upgrade makes the second half meaningful: a bus already upgraded gets no gift
    // anyway, so without this the check would pass even if the gift could come twice.
    store().setString("BusUpgrade3", "");
    ASSERT_TRUE(h.load(scene.dump(), 5));
    h.frames(1);
    gm().ActivePanel(1);
    EXPECT_FALSE(shown("/Canvas/Gift"));
    EXPECT_EQ(store().getString("BusUpgrade3"), "") << "given once";
}

TEST_F(Level, NoGiftIsOfferedForABusUpgradedAlready) {
    store().setString("BusUpgrade0", "Upgraded");
    load();
    gm().ActivePanel(2);
    EXPECT_FALSE(shown("/Canvas/Gift"));
    // The gift counts as used up although nothing was shown, so a later result panel will not
    // bring it either.
    EXPECT_EQ(store().getInt("AwesomeGift"), 1);
}

TEST_F(Level, RateUsOfferedOnLevelsTwoAndSixUntilAccepted) {
    // Both groups are tried because the offer goes by the layout within the group, not by the
    // global level: 2 and 12 both qualify.
    for (int mode : {0, 10}) {
        LevelSelection::current_level = 2;
        LevelSelection::mode = mode;
        store().setInt("Rate_Us", 0);
        // The gift is used up in the first pass, so in the second the upgrade checked below does
        // not come from it.
        store().setString("BusUpgrade0", "");
        ASSERT_TRUE(h.load(scene.dump(), 5));
        h.frames(1);
        gm().ActivePanel(2);
        EXPECT_TRUE(panel(2)) << "mode " << mode;
        EXPECT_TRUE(panel(8)) << "mode " << mode;
        EXPECT_EQ(store().getString("BusUpgrade0"), "Upgraded");
        command("Dismiss");
        EXPECT_FALSE(panel(8));
    }
    // Dismissed: offered again at the next result.
    LevelSelection::current_level = 6;
    ASSERT_TRUE(h.load(scene.dump(), 5));
    h.frames(1);
    gm().ActivePanel(1);
    EXPECT_TRUE(panel(8));
    command("RateUs");
    EXPECT_FALSE(panel(8));
    EXPECT_EQ(store().getInt("Rate_Us"), 1);
    ASSERT_EQ(urls_->opened.size(), 1u);
    // The page to rate on comes from the ad service, not from the engine settings as the game
    // links do.
    EXPECT_EQ(urls_->opened[0], ads_->rateUsUrl());

    ASSERT_TRUE(h.load(scene.dump(), 5));
    h.frames(1);
    gm().ActivePanel(2);
    EXPECT_FALSE(panel(8)) << "never offered again after rating";

    LevelSelection::current_level = 3;
    // Cleared again so that the level number is the one thing left that can hold the offer back.
    store().setInt("Rate_Us", 0);
    ASSERT_TRUE(h.load(scene.dump(), 5));
    h.frames(1);
    gm().ActivePanel(2);
    EXPECT_FALSE(panel(8)) << "other levels do not offer it";
}

TEST_F(Level, FailedPanelShowsOneReason) {
    load();
    gm().ActiveLevelFailCondition(1);
    gm().ActivePanel(2);
    EXPECT_TRUE(panel(2));
    EXPECT_TRUE(shown("/Canvas/Dialogues/Failed/Reasons/Violation"));
    EXPECT_FALSE(shown("/Canvas/Dialogues/Failed/Reasons/Crash"));
    EXPECT_EQ(store().getInt("Cash"), 0);
    EXPECT_EQ(desk().oneShotCount("failed"), 1u);
    // Compared with a count taken beforehand, since the log may already hold lines from loading.
    const size_t before = h.errorLines().size();
    gm().ActiveLevelFailCondition(5);  // no such reason: a log line, nothing else
    ASSERT_EQ(h.errorLines().size(), before + 1);
    EXPECT_EQ(h.errorLines().back(), "GameManager: the failed panel has no reason 5");
    EXPECT_TRUE(shown("/Canvas/Dialogues/Failed/Reasons/Violation"));
}

TEST_F(Level, RewardedDoubleCashPaysOncePerShownVideo) {
    // Must be set before load(), because the level requests its rewarded video while starting and
    // skips that when the SDK is not ready.
    PluginsInitialization::isPluginInitialized = true;
    load();
    EXPECT_EQ(ads_->count("loadRewardedVideo"), 1u);
    EXPECT_EQ(ads_->calls.back().placement, 5);
    gm().ActivePanel(1);
    ASSERT_EQ(store().getInt("Cash"), 5000);

    ads_->completeRewardedVideo();  // nothing was asked for from this level
    EXPECT_EQ(store().getInt("Cash"), 5000);
    EXPECT_TRUE(shown("/Canvas/Dialogues/Complete/DoubleCash"));

    h.press("/Canvas/Dialogues/Complete/DoubleCash");
    EXPECT_EQ(ads_->count("showRewardedVideo"), 1u);
    // Asking for a video clears the flag, so a reward from an earlier video cannot be mistaken for
    // this one.
    EXPECT_FALSE(PluginsInitialization::isRewarded);
    ads_->completeRewardedVideo();
    // The second report finds no video outstanding and pays nothing: 5000 for the level plus 5000
    // for the video is 10000.
    ads_->completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 10000);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    EXPECT_FALSE(shown("/Canvas/Dialogues/Complete/DoubleCash"));
    // The panel shows what was paid, the video's share included.
    EXPECT_EQ(h.comp<Text>("/Canvas/Dialogues/Complete/Earnings").text, "Earned: $10000 (doubled)    Cash: $10000");
}

// An ad network that reports the watched video before the show call returns.
class InstantAds : public HeadlessAds {
public:
    void showRewardedVideo(int p) override {
        HeadlessAds::showRewardedVideo(p);
        // Calls back into the manager while its own show call is still on the stack. The manager
        // must therefore be ready to take the reward before it calls the service, and must not
        // reset that state afterwards.
        completeRewardedVideo();
    }
};

TEST_F(Level, RewardedVideoCompletedWithinTheShowCallPaysOnce) {
    PluginsInitialization::isPluginInitialized = true;
    h.useServices([](EngineConfig& c) { c.ads = std::make_shared<InstantAds>(); });
    load();
    gm().ActivePanel(1);
    ASSERT_EQ(store().getInt("Cash"), 5000);
    h.press("/Canvas/Dialogues/Complete/DoubleCash");
    EXPECT_EQ(store().getInt("Cash"), 10000);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    EXPECT_FALSE(shown("/Canvas/Dialogues/Complete/DoubleCash"));
    // The hidden button does not block a direct call; a new show earns a new payment, 10000 +
    // 5000.
    gm().showRewardedVideo();  // a further video, as a scene binding may ask for
    EXPECT_EQ(store().getInt("Cash"), 15000) << "each shown video pays once";
}

TEST_F(Level, RewardedVideoNeedsAnInitialisedSdk) {
    load();
    EXPECT_EQ(ads_->count("loadRewardedVideo"), 0u);
    gm().ActivePanel(1);
    // Set to true so that the refused call can be seen to leave it alone; a show that goes through
    // would clear it.
    PluginsInitialization::isRewarded = true;
    gm().showRewardedVideo();
    EXPECT_EQ(ads_->count("showRewardedVideo"), 0u);
    EXPECT_TRUE(PluginsInitialization::isRewarded);
    ads_->completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 5000);
}

TEST_F(Level, RewardHandlerLeavesWithTheScene) {
    PluginsInitialization::isPluginInitialized = true;
    load();
    gm().showRewardedVideo();
    ASSERT_EQ(ads_->rewardedVideoCompleted.size(), 1u);
    gm().ControlsHandling("MainMenu");
    h.frames(1);
    // A handler left behind would call into a manager that went away with its scene, so leaving
    // must remove it even while a video is outstanding.
    EXPECT_EQ(ads_->rewardedVideoCompleted.size(), 0u);
    ads_->completeRewardedVideo();
    EXPECT_EQ(store().getInt("Cash"), 0);
}

TEST_F(Level, InstructionLinesClearAfterFiveSecondsAndCount) {
    load();
    Text& line = h.comp<Text>("/Canvas/Instructions");
    const std::pair<int, const char*> lines[] = {{1, "Keep Speed Below 80 KMH To Park"},
                                                 {2, "Stop at Red Light"},
                                                 {3, "You Can Move Now"},
                                                 {4, "Keep Speed Below 170 KMH For Turn"}};
    int counted = 0;
    for (auto [value, text] : lines) {
        gm().Instructions(value);
        EXPECT_EQ(line.text, text);
        h.seconds(4.9);
        EXPECT_EQ(line.text, text);
        // The count rises when the wait ends, not when the line appears, so it is unchanged at 4.9
        // seconds and one higher at 5.1.
        EXPECT_EQ(store().getInt("Tutorial"), counted);
        h.seconds(0.2);
        EXPECT_EQ(line.text, "");
        EXPECT_EQ(store().getInt("Tutorial"), ++counted);
    }
    line.text = "kept";
    // Value 0 writes no text of its own but still starts the wait, which then clears whatever is
    // there and counts.
    gm().Instructions(0);
    EXPECT_EQ(line.text, "kept");
    h.seconds(5.1);
    EXPECT_EQ(line.text, "");
    EXPECT_EQ(store().getInt("Tutorial"), ++counted);

    // Overlapping waits each clear and each count.
    gm().Instructions(2);
    // The waits end at 5 and 7 seconds. At 5.1 the first has blanked the line written at 2 and
    // counted once; at 7.1 the second has counted too.
    h.seconds(2);
    gm().Instructions(3);
    h.seconds(3.1);
    EXPECT_EQ(line.text, "") << "the first wait clears the second line early";
    EXPECT_EQ(store().getInt("Tutorial"), counted + 1);
    h.seconds(2);
    EXPECT_EQ(store().getInt("Tutorial"), counted + 2);
}

TEST_F(Level, TrafficLightIndicator) {
    load();
    gm().activatingTrafficSignalUI(true);
    EXPECT_TRUE(shown("/Canvas/Signal"));
    const char* lamps[] = {"/Canvas/Signal/Red", "/Canvas/Signal/Amber", "/Canvas/Signal/Green"};
    // 3 and -1 lie outside the three lamps and must turn all of them off, so either works as "no
    // light".
    for (int lit : {0, 1, 2, 3, -1}) {
        gm().activatingSignalLight(lit);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(lamps[i]), i == lit) << "lit " << lit << " lamp " << i;
    }
    gm().activatingTrafficSignalUI(false);
    EXPECT_FALSE(shown("/Canvas/Signal"));
}

TEST_F(Level, StationControls) {
    load();
    h.seconds(0.05);
    // A baseline, because sounds from the level's start may already be in the history.
    size_t sounds = desk().history().size();
    // The first argument shows or hides the driving controls; the second picks the station button,
    // 0 for opening the doors and 1 for closing them. Only the 0 case adds a sound.
    gm().controlActiveDeactive(false, 0);
    EXPECT_FALSE(shown("/Canvas/Controls/Driving"));
    EXPECT_TRUE(shown("/Canvas/Controls/Station/DoorOpen"));
    EXPECT_EQ(desk().history().size(), sounds + 1) << "the stop is announced";
    gm().controlActiveDeactive(false, 1);
    EXPECT_TRUE(shown("/Canvas/Controls/Station/DoorClose"));
    EXPECT_EQ(desk().history().size(), sounds + 1);
    gm().controlActiveDeactive(true, -1);
    EXPECT_TRUE(shown("/Canvas/Controls/Driving"));
}

}  // namespace

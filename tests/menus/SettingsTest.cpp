#include <gtest/gtest.h>

#include "level/GameManager.h"
#include "level/MirroredControls.h"
#include "level/TimeSystem.h"
#include "game/GameAudio.h"
#include "menus/GameSettings.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MeshRenderer.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBinding.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "support/GameStatics.h"
#include "tests/support/Harness.h"

namespace {

const vec2 kScreen{1280, 720};

class PlayerSettings : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }
    ProgressStore& store() { return h.engine().store(); }
    std::string text(const std::string& path) { return h.comp<Text>(path).text; }
    // A fresh install's menu opens on the daily reward: put it away, and what it gave.
    void dismissDailyReward() {
        if (h.obj("/Canvas/DailyReward").activeSelf()) ASSERT_TRUE(h.press("/Canvas/DailyReward/Card/Claim"));
        h.frames(1);
        GameObject* given = h.scene().findPath("/Canvas/RewardGiven");
        if (given && given->activeSelf()) ASSERT_TRUE(h.press("/Canvas/RewardGiven/Card/Ok"));
        h.frames(1);
    }
    Harness h;
};

// The interactive controls of the gameplay screen, by path, with where they show.
std::vector<std::pair<std::string, ScreenRect>> controls(Harness& h) {
    std::vector<std::pair<std::string, ScreenRect>> out;
    for (const char* group : {"Top", "Driving", "Station"}) {
        GameObject& g = h.obj(std::string("/Canvas/Controls/") + group);
        for (size_t i = 0; i < g.childCount(); ++i) {
            GameObject* c = g.child(i);
            if (c->getComponent<Button>() || c->getComponent<Slider>())
                out.push_back({std::string(group) + "/" + c->name(), UiLayout::rectOf(*c, kScreen)});
        }
    }
    return out;
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

// Absent keys play as shipped; values a damaged store could hold read as the nearest allowed.
TEST_F(PlayerSettings, KeysReadWithTheirDefaultsAndOutOfRangeValuesAreTamed) {
    EXPECT_EQ(GameSettings::effectsVolume(store()), 100);
    EXPECT_EQ(GameSettings::engineVolume(store()), 100);
    EXPECT_TRUE(GameSettings::safeLights(store()));
    EXPECT_FALSE(GameSettings::relaxedClock(store()));
    EXPECT_FALSE(GameSettings::leftHanded(store()));
    const std::vector<std::pair<int, int>> volumes = {{-5, 0}, {0, 0}, {37, 37}, {100, 100}, {250, 100}};
    for (auto [stored, read] : volumes) {
        store().setInt(GameSettings::kEngineVolume, stored);
        EXPECT_EQ(GameSettings::engineVolume(store()), read) << stored;
    }
    for (int damaged : {2, -1, 99}) {
        store().setInt(GameSettings::kSafeLights, damaged);
        store().setInt(GameSettings::kLeftHanded, damaged);
        EXPECT_TRUE(GameSettings::safeLights(store())) << damaged;
        EXPECT_FALSE(GameSettings::leftHanded(store())) << damaged;
    }
    GameSettings::setVolume(store(), GameSettings::kEffectsVolume, 140);
    EXPECT_EQ(store().getInt(GameSettings::kEffectsVolume), 100);
}

// The panel from the main menu writes each change at once; a new launch shows what was set.
TEST_F(PlayerSettings, ThePanelsChoicesHoldThroughARelaunch) {
    ASSERT_TRUE(h.loadBuild(1));
    h.frames(1);
    dismissDailyReward();
    EXPECT_FALSE(h.obj("/Canvas/SettingsPanel").activeSelf());
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Settings"));
    h.frames(1);
    ASSERT_TRUE(h.obj("/Canvas/SettingsPanel").activeSelf());
    const std::string card = "/Canvas/SettingsPanel/Card/";
    EXPECT_EQ(text(card + "SafeLights/Control/Label"), "On");
    EXPECT_EQ(text(card + "Effects/Value"), "100 %");
    // Opening the panel writes nothing.
    EXPECT_FALSE(store().hasKey(GameSettings::kEffectsVolume));

    ASSERT_TRUE(h.drag(card + "Effects/Control", 0.4f));
    ASSERT_TRUE(h.drag(card + "Engine/Control", 0.0f));
    for (const char* sw : {"SafeLights", "RelaxedClock", "LeftHanded"}) ASSERT_TRUE(h.press(card + sw + "/Control"));
    h.frames(1);
    EXPECT_EQ(text(card + "Effects/Value"), "40 %");
    EXPECT_EQ(text(card + "SafeLights/Control/Label"), "Off");
    EXPECT_EQ(text(card + "RelaxedClock/Control/Label"), "On");
    ASSERT_TRUE(h.press(card + "Close"));
    h.frames(1);
    EXPECT_FALSE(h.obj("/Canvas/SettingsPanel").activeSelf());
    // Escape closes it too, and nothing of the menu beneath takes the key.
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Settings"));
    h.input().keyDown(Key::Escape);
    h.frames(2);
    EXPECT_FALSE(h.obj("/Canvas/SettingsPanel").activeSelf());
    EXPECT_FALSE(h.obj("/Canvas/ExitDialogue").activeSelf());

    h.relaunch();
    resetGameStatics();
    ASSERT_TRUE(h.loadBuild(1));
    h.frames(1);
    dismissDailyReward();
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Settings"));
    h.frames(1);
    EXPECT_NEAR(h.comp<Slider>(card + "Effects/Control").value(), 0.4f, 1e-6);
    EXPECT_NEAR(h.comp<Slider>(card + "Engine/Control").value(), 0.0f, 1e-6);
    EXPECT_EQ(text(card + "Engine/Value"), "0 %");
    EXPECT_EQ(text(card + "SafeLights/Control/Label"), "Off");
    EXPECT_EQ(text(card + "RelaxedClock/Control/Label"), "On");
    EXPECT_EQ(text(card + "LeftHanded/Control/Label"), "On");
    EXPECT_FALSE(GameSettings::safeLights(h.engine().store()));
    EXPECT_TRUE(GameSettings::leftHanded(h.engine().store()));
    // A second press switches back.
    ASSERT_TRUE(h.press(card + "SafeLights/Control"));
    EXPECT_TRUE(GameSettings::safeLights(h.engine().store()));
}

// The on-screen traffic light and the poles show the shape-and-place lamps unless the player
// chose the plain ones.
TEST_F(PlayerSettings, TheIndicatorsLampsFollowTheSafeLightsSetting) {
    for (bool safe : {true, false}) {
        SCOPED_TRACE(safe);
        resetGameStatics();
        if (!safe) GameSettings::setSwitch(store(), GameSettings::kSafeLights, false);
        ASSERT_TRUE(h.loadBuild(5));
        h.frames(1);  // the level's layout is shown
        h.obj("/Canvas/Signal").setActive(true);  // as at a junction: its lamps wake then
        const std::string suffix = safe ? "" : "_plain";
        EXPECT_EQ(h.comp<Image>("/Canvas/Signal/Red").sprite.name, "lamp_red" + suffix);
        EXPECT_EQ(h.comp<Image>("/Canvas/Signal/Amber").sprite.name, "lamp_amber" + suffix);
        EXPECT_EQ(h.comp<Image>("/Canvas/Signal/Green").sprite.name, "lamp_green" + suffix);
        // The poles: a bar and a diamond above the green ball, or three balls.
        int lamps = 0;
        for (MeshRenderer* m : h.scene().findObjectsOfType<MeshRenderer>()) {
            const std::string& n = m->gameObject().name();
            if (n != "RedLamp" && n != "AmberLamp" && n != "GreenLamp") continue;
            ++lamps;
            EXPECT_EQ(m->mesh, safe && n != "GreenLamp" ? "box" : "sphere") << n;
        }
        EXPECT_GE(lamps, 12);
    }
}

// Left-handed, the controls are the right-handed layout mirrored: throttle and gear on the left,
// steering on the right, and no two controls that show together overlap.
TEST_F(PlayerSettings, TheLeftHandedLayoutIsTheMirrorAndHasNoOverlaps) {
    ASSERT_TRUE(h.loadBuild(5));
    const auto right = controls(h);
    resetGameStatics();
    GameSettings::setSwitch(store(), GameSettings::kLeftHanded, true);
    ASSERT_TRUE(h.loadBuild(5));
    const auto left = controls(h);
    ASSERT_EQ(left.size(), right.size());
    ASSERT_GE(left.size(), 8u);
    for (size_t i = 0; i < left.size(); ++i) {
        SCOPED_TRACE(left[i].first);
        const bool mirrored = left[i].first.rfind("Top/", 0) != 0;  // the top bar stays as it is
        const ScreenRect& r = right[i].second;
        const ScreenRect expect = mirrored ? ScreenRect{{kScreen.x - r.max.x, r.min.y}, {kScreen.x - r.min.x, r.max.y}} : r;
        EXPECT_NEAR(left[i].second.min.x, expect.min.x, 0.5f);
        EXPECT_NEAR(left[i].second.max.x, expect.max.x, 0.5f);
        EXPECT_NEAR(left[i].second.min.y, expect.min.y, 0.5f);
        EXPECT_TRUE(left[i].second.min.x >= 0 && left[i].second.max.x <= kScreen.x) << "off the screen";
    }
    auto find = [&](const std::string& name) {
        for (auto& [n, r] : left)
            if (n == name) return r;
        ADD_FAILURE() << "no " << name;
        return ScreenRect{};
    };
    EXPECT_LT(find("Driving/Speed").max.x, kScreen.x / 2);
    EXPECT_LT(find("Driving/Gear").max.x, kScreen.x / 2);
    EXPECT_GT(find("Driving/Steer").min.x, kScreen.x / 2);
    EXPECT_LT(find("Station/DoorOpen").max.x, kScreen.x / 2);
    // What shows together keeps apart: the top bar with either group, and the driving controls
    // among themselves. The station's door buttons take turns in one place, and the driving
    // controls are hidden while the doors are worked.
    auto group = [](const std::string& n) { return n.substr(0, n.find('/')); };
    int pairs = 0;
    for (size_t i = 0; i < left.size(); ++i)
        for (size_t j = i + 1; j < left.size(); ++j) {
            const std::string a = group(left[i].first), b = group(left[j].first);
            if (a == "Station" && b != "Top") continue;
            if (b == "Station" && a != "Top") continue;
            ++pairs;
            EXPECT_FALSE(overlap(left[i].second, left[j].second)) << left[i].first << " and " << left[j].first;
        }
    EXPECT_GE(pairs, 20);
    // The steering keeps its sense: value 0 still turns left.
    EXPECT_EQ(h.comp<Slider>("/Canvas/Controls/Driving/Steer").value(), 0.5f);
}

// The volumes reach the sound device, as gains of the game's sound groups, in every scene and as
// the sliders move; the engine volume is the hum's alone, and music keeps its own level.
TEST_F(PlayerSettings, VolumesReachTheSoundDevice) {
    auto audio = std::make_shared<HeadlessAudio>();
    h.useServices([audio](EngineConfig& c) {
        c.audio = audio;
        c.tuneAudio = tuneGameAudio;
    });
    GameSettings::setVolume(store(), GameSettings::kEngineVolume, 30);
    ASSERT_TRUE(h.loadBuild(1));
    h.frames(1);
    EXPECT_FLOAT_EQ(audio->lastGain(SoundGroup::kEngine), 0.3f);
    EXPECT_FLOAT_EQ(audio->lastGain(SoundGroup::kEffects), 1.f);
    dismissDailyReward();
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Settings"));
    ASSERT_TRUE(h.drag("/Canvas/SettingsPanel/Card/Effects/Control", 0.25f));
    EXPECT_FLOAT_EQ(audio->lastGain(SoundGroup::kEffects), 0.25f);
    EXPECT_FLOAT_EQ(audio->lastGain(SoundGroup::of("door_open")), 0.25f);
    EXPECT_FLOAT_EQ(audio->lastGain(SoundGroup::of("bus_engine")), 0.3f);
    EXPECT_FLOAT_EQ(audio->lastGain(SoundGroup::of("menu_music")), 1.f);
    // The gameplay scene takes them from the store too.
    audio->lastGains.clear();
    resetGameStatics();
    ASSERT_TRUE(h.loadBuild(5));
    h.frames(1);
    EXPECT_FLOAT_EQ(audio->lastGain(SoundGroup::kEffects), 0.25f);
    EXPECT_FLOAT_EQ(audio->lastGain(SoundGroup::kEngine), 0.3f);
}

// On the relaxed clock the countdown runs at half speed.
TEST_F(PlayerSettings, TheRelaxedClockCountsDownAtHalfSpeed) {
    for (bool relaxed : {false, true}) {
        SCOPED_TRACE(relaxed);
        resetGameStatics();
        GameSettings::setSwitch(store(), GameSettings::kRelaxedClock, relaxed);
        ASSERT_TRUE(h.loadBuild(5));
        h.frames(1);
        TimeSystem& clock = h.comp<TimeSystem>("/EventHandling");
        const float before = clock.time;
        h.seconds(10);
        EXPECT_NEAR(before - clock.time, relaxed ? 5.f : 10.f, 0.05f);
    }
}

// With the safe lights each phase the indicator shows is also heard, each with its own sound.
TEST_F(PlayerSettings, EachPhaseOfTheIndicatorHasItsOwnSound) {
    for (bool safe : {true, false}) {
        SCOPED_TRACE(safe);
        resetGameStatics();
        GameSettings::setSwitch(store(), GameSettings::kSafeLights, safe);
        ASSERT_TRUE(h.loadBuild(5));
        h.frames(1);
        GameManager& gm = h.comp<GameManager>("/EventHandling");
        const AudioSource& desk = h.comp<AudioSource>("/EventHandling");
        const char* sounds[3] = {"signal_red", "signal_amber", "signal_green"};
        for (int light : {2, 1, 0}) {
            gm.activatingSignalLight(light);
            for (int s = 0; s < 3; ++s)
                EXPECT_EQ(desk.oneShotCount(sounds[s]), safe && s >= light ? 1u : 0u) << light << " " << sounds[s];
        }
    }
}

// A driving key set on the keys card is taken from the action that had it, goes into the store,
// and is the key of the gameplay control from the next level on; a reset gives every action its
// own keys again.
TEST_F(PlayerSettings, KeysAreShownSetStoredAndReset) {
    ASSERT_TRUE(h.loadBuild(1));
    h.frames(1);
    dismissDailyReward();
    ASSERT_TRUE(h.press("/Canvas/MainPanel/Settings"));
    ASSERT_TRUE(h.press("/Canvas/SettingsPanel/Card/Keys"));
    h.frames(1);
    const std::string card = "/Canvas/SettingsPanel/KeysCard/";
    ASSERT_TRUE(h.obj(card).activeSelf());
    EXPECT_FALSE(h.obj("/Canvas/SettingsPanel/Card").activeSelf());
    EXPECT_EQ(text(card + "ThrottleUp/Keys"), "Up, W");
    EXPECT_EQ(text(card + "Doors/Keys"), "Space");

    ASSERT_TRUE(h.press(card + "ThrottleUp/Change"));
    EXPECT_EQ(text(card + "Prompt"), "Press a key for Throttle up (Escape keeps it)");
    h.input().keyDown(Key::Space);
    h.frames(1);
    EXPECT_EQ(text(card + "ThrottleUp/Keys"), "Space");
    EXPECT_EQ(text(card + "Doors/Keys"), "(none)");
    EXPECT_EQ(text(card + "Prompt"), "");
    // Escape keeps what was set.
    ASSERT_TRUE(h.press(card + "Gear/Change"));
    h.input().keyDown(Key::Escape);
    h.frames(1);
    EXPECT_EQ(text(card + "Gear/Keys"), "Tab");
    // The window's own keys cannot be taken.
    EXPECT_FALSE(GameSettings::setKey(store(), "Gear", "F11"));
    EXPECT_FALSE(GameSettings::setKey(store(), "Fly", "W"));

    resetGameStatics();
    ASSERT_TRUE(h.loadBuild(5));
    auto bound = [&](const std::string& path, const std::string& name) {
        for (KeyBinding* k : h.obj(path).getComponents<KeyBinding>())
            if (k->bindingName == name) return k->keys;
        ADD_FAILURE() << "no binding " << name << " on " << path;
        return std::vector<std::string>{};
    };
    EXPECT_EQ(bound("/Canvas/Controls/Driving/Speed", "ThrottleUp"), std::vector<std::string>{"Space"});
    EXPECT_EQ(bound("/Canvas/Controls/Driving/Speed", "ThrottleDown"), (std::vector<std::string>{"Down", "S"}));
    EXPECT_TRUE(bound("/Canvas/Controls/Station/DoorOpen", "Doors").empty());

    GameSettings::resetKeys(store());
    resetGameStatics();
    ASSERT_TRUE(h.loadBuild(5));
    EXPECT_EQ(bound("/Canvas/Controls/Driving/Speed", "ThrottleUp"), (std::vector<std::string>{"Up", "W"}));
    EXPECT_EQ(bound("/Canvas/Controls/Station/DoorOpen", "Doors"), std::vector<std::string>{"Space"});
}

// The settings' table of driving actions is what the gameplay controls carry: every named
// binding there is an action here, with the keys authored for it.
TEST_F(PlayerSettings, TheKeyTableMatchesTheGameplayControls) {
    ASSERT_TRUE(h.loadBuild(5));
    std::map<std::string, std::vector<std::string>> authored;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        for (KeyBinding* k : o.getComponents<KeyBinding>())
            if (!k->bindingName.empty()) authored[k->bindingName] = k->keys;
        for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    walk(h.obj("/Canvas/Controls"));
    ASSERT_EQ(authored.size(), GameSettings::keyActions().size());
    for (const auto& a : GameSettings::keyActions()) EXPECT_EQ(authored[a.name], a.defaults) << a.name;
}

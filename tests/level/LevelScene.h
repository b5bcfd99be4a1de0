/*
 * Holds a small gameplay scene as JSON text and a gtest fixture that runs it inside a Harness.
 * Setup parses the text into `scene`, a test may then change that document through `fields()`, and
 * `load()` turns it back into text for the engine and runs one frame. After that a test finds live
 * components through the short accessors and moves time on with `h.frames()` or `runUntil()`. The
 * static game state outlives a single test, so it is reset both before and after each one.
 */
#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "level/CameraControl.h"
#include "level/GameManager.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/media/AudioSource.h"
#include "platform/services/AdService.h"
#include "platform/services/HeadlessAds.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/RecordingUrlOpener.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Slider.h"
#include "promotion/PluginsInitialization.h"
#include "support/GameStatics.h"
#include "tests/support/Harness.h"

// A compact gameplay scene: the "EventHandling" scripts, a bus on a route that runs straight
// for 40 units and then bends left, a left turn zone on the straight part, an obstacle straight
// ahead beyond the bend, the "Controls" and "Dialogues" canvases in the child order the level
// scripts address, station cameras and outside views.
inline const char* kLevelScene = R"json({
  "scene": "gameplay",
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -10], "components": [
      { "type": "VehicleCamera" },
      { "type": "CameraShake", "enabled": false, "shakeDuration": 2 },
      { "type": "AudioSource", "clip": "music", "playOnAwake": true },
      { "type": "CameraControl", "camera_view": "/Main Camera:VehicleCamera", "dashboard": "/Canvas/Dashboard",
        "buses": ["/Bus/Follow", "/Bus/Follow2"],
        "parkings_points": ["/StationCameras/P0", "/StationCameras/P1", "/StationCameras/P2", "/StationCameras/P3",
          "/StationCameras/P4", "/StationCameras/P5", "/StationCameras/P6", "/StationCameras/P7", "/StationCameras/P8",
          "/StationCameras/P9", "/StationCameras/P10", "/StationCameras/P11", "/StationCameras/P12",
          "/StationCameras/P13", "/StationCameras/P14"],
        "parking_start_points": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0] }
    ]},
    { "name": "Route", "components": [
      { "type": "RoutePath", "points": [[0,0,0],[0,0,20],[0,0,40],[0,0,60],[-10,0,75],[-30,0,85],[-60,0,90]] }
    ]},
    { "name": "Bus", "tag": "Bus", "components": [
      { "type": "MotorController", "path": "/Route:RoutePath" },
      { "type": "AudioSource" }
    ], "children": [
      { "name": "Body", "tag": "Player", "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
        { "type": "CollisionDetection" }
      ]},
      { "name": "Follow", "position": [0, 2, 0] },
      { "name": "Follow2", "position": [0, 2, -1] },
      { "name": "InnerView", "position": [0, 2, 1] },
      { "name": "Seats", "tag": "BusPassenger", "children": [
        { "name": "S0", "active": false }, { "name": "S1", "active": false }, { "name": "S2", "active": false }
      ]}
    ]},
    { "name": "Crowds", "tag": "PickPassenger", "children": [ { "name": "C0" }, { "name": "C1", "active": false } ]},
    { "name": "Leaving", "tag": "DropPassenger", "children": [
      { "name": "D0", "active": false }, { "name": "D1", "active": false }
    ]},
    { "name": "Zones", "children": [
      { "name": "TurnLeft", "tag": "Forward_Left", "position": [0, 0, 28], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [10, 5, 16] }
      ]},
      { "name": "Wall", "tag": "Finish", "position": [0, 0, 130], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [80, 10, 4] }
      ]}
    ]},
    { "name": "Fire", "tag": "Fire", "children": [ { "name": "Flame0", "active": false }, { "name": "Flame1", "active": false } ]},
    { "name": "Animations", "tag": "Animations", "components": [ { "type": "Animator" } ]},
    { "name": "CameraViews", "tag": "CameraView", "children": [ { "name": "V0" }, { "name": "V1" }, { "name": "V2" } ]},
    { "name": "StationCameras", "children": [
      { "name": "P0" }, { "name": "P1" }, { "name": "P2" }, { "name": "P3" }, { "name": "P4" }, { "name": "P5" },
      { "name": "P6" }, { "name": "P7" }, { "name": "P8" }, { "name": "P9" }, { "name": "P10" }, { "name": "P11" },
      { "name": "P12" }, { "name": "P13" }, { "name": "P14" }
    ]},
    { "name": "Levels", "children": [ { "name": "L0" }, { "name": "L1" }, { "name": "L2" } ]},
    { "name": "EventHandling", "components": [
      { "type": "GameManager", "levels": ["/Levels/L0", "/Levels/L1", "/Levels/L2"],
        "trafficSignalUI": "/Canvas/Signal", "instructions": "/Canvas/Instructions:Text",
        "help_dialogue": "/Canvas/Help", "txtTotalEarnings": "/Canvas/Dialogues/Complete/Earnings:Text",
        "doubleCash": "/Canvas/Dialogues/Complete/DoubleCash", "upgradePanel": "/Canvas/Gift",
        "fail_cause": "/Canvas/Dialogues/Failed/Cause:Text" },
      { "type": "VehicleControls", "clips": ["engine", "door"],
        "speed": "/Canvas/Controls/Driving/Speed:Slider", "gear": "/Canvas/Controls/Driving/Gear:Slider",
        "steer": "/Canvas/Controls/Driving/Steer:Slider",
        "speed_image_position": "/Canvas/Controls/Driving/Speedometer:Image",
        "speed_sprites": ["speed_0", "speed_1", "speed_2", "speed_3", "speed_4", "speed_5", "speed_6", "speed_7",
          "speed_8", "speed_9", "speed_10"],
        "gear_sprites": ["gear_forward", "gear_reverse"],
        "speed_text": "/Canvas/Controls/Driving/SpeedText:Text", "turn_symbol": "/Canvas/TurnHint:TurnSymbol",
        "gear_text": "/Canvas/Controls/Driving/SpeedText/Gear:Text",
        "manager": "/EventHandling:GameManager", "passenger_manager": "/EventHandling:PassengerHandling",
        "camera_view": "/Main Camera:CameraControl", "sound_manager": "/EventHandling:SoundManager",
        "main_camera": "/Main Camera", "parking_notify": "/Canvas/ParkingHint" },
      { "type": "TimeSystem", "time": 1000, "timer": "/Canvas/Timer:Text",
        "level_complete_timer": "/Canvas/Dialogues/Complete/Time:Text",
        "level_complete_timer1": "/Canvas/Dialogues/Complete/Time1:Text" },
      { "type": "AudioSource" },
      { "type": "SoundManager", "audio_source": "/EventHandling:AudioSource",
        "clips": ["horn", "complete", "failed", "crash"],
        "station_clip": ["a0","a1","a2","a3","a4","a5","a6","a7","a8","a9","a10","a11","a12","a13","a14",
          "a15","a16","a17","a18","a19","a20","a21","a22","a23","a24","a25","a26","a27","a28","a29"] },
      { "type": "PassengerHandling" },
      { "type": "TutorialHandling", "speed_up": "/Canvas/Tutorial/SpeedUp", "speed_down": "/Canvas/Tutorial/SpeedDown",
        "steering_notify": "/Canvas/Tutorial/SteeringNotify", "steering_right": "/Canvas/Tutorial/SteeringRight",
        "gear_notify": "/Canvas/Tutorial/GearNotify", "traffic_rules": "/Canvas/Tutorial/TrafficRules",
        "park_rules": "/Canvas/Tutorial/ParkRules", "vehicle_control": "/EventHandling:VehicleControls" }
    ]},
    { "name": "Canvas", "children": [
      { "name": "Controls", "children": [
        { "name": "Top", "children": [
          { "name": "Pause", "components": [ { "type": "Button", "anchoredPosition": [-560, -280], "onClick": [
            { "target": "/EventHandling:GameManager", "call": "ControlsHandling", "arg": "Pause" } ] } ]},
          { "name": "Camera", "components": [ { "type": "Button", "anchoredPosition": [-410, -280], "onClick": [
            { "target": "/EventHandling:VehicleControls", "call": "CameraViewHandling" } ] } ]}
        ]},
        { "name": "Driving", "children": [
          { "name": "Speed", "components": [ { "type": "Slider", "anchoredPosition": [-260, -280] } ]},
          { "name": "Gear", "components": [ { "type": "Slider", "anchoredPosition": [-110, -280], "value": 1, "onRelease": [
            { "target": "/EventHandling:VehicleControls", "call": "GearUp" } ] } ],
            "children": [ { "name": "Handle", "components": [ { "type": "Image", "sprite": "gear_forward" } ] } ]},
          { "name": "Steer", "components": [ { "type": "Slider", "anchoredPosition": [190, -280], "value": 0.5, "onRelease": [
            { "target": "/EventHandling:VehicleControls", "call": "SteerUp" } ] } ]},
          { "name": "Speedometer", "components": [ { "type": "Image", "anchoredPosition": [340, -280] } ]},
          { "name": "SpeedText", "components": [ { "type": "Text", "anchoredPosition": [490, -280] } ], "children": [
            { "name": "Gear", "components": [ { "type": "Text", "text": "D" } ]} ]}
        ]},
        { "name": "Station", "children": [
          { "name": "DoorOpen", "active": false, "components": [ { "type": "Button", "anchoredPosition": [-560, -130], "onClick": [
            { "target": "/EventHandling:VehicleControls", "call": "Door_open", "arg": "/Canvas/Controls/Station/DoorOpen" } ] } ]},
          { "name": "DoorClose", "active": false, "components": [ { "type": "Button", "anchoredPosition": [-410, -130], "onClick": [
            { "target": "/EventHandling:VehicleControls", "call": "Door_close", "arg": "/Canvas/Controls/Station/DoorClose" } ] } ]}
        ]}
      ]},
      { "name": "Dialogues", "children": [
        { "name": "PausePanel", "active": false, "children": [
          { "name": "Resume", "components": [ { "type": "Button", "anchoredPosition": [-260, -130], "onClick": [
            { "target": "/EventHandling:GameManager", "call": "ControlsHandling", "arg": "Resume" } ] } ]},
          { "name": "Restart", "components": [ { "type": "Button", "anchoredPosition": [-110, -130], "onClick": [
            { "target": "/EventHandling:GameManager", "call": "ControlsHandling", "arg": "Restart" } ] } ]}
        ]},
        { "name": "Complete", "active": false, "children": [
          { "name": "Time", "components": [ { "type": "Text", "anchoredPosition": [40, -130] } ]},
          { "name": "Time1", "components": [ { "type": "Text", "anchoredPosition": [190, -130] } ]},
          { "name": "NextButton" },
          { "name": "Earnings", "components": [ { "type": "Text", "anchoredPosition": [340, -130] } ]},
          { "name": "DoubleCash", "components": [ { "type": "Button", "anchoredPosition": [490, -130], "onClick": [
            { "target": "/EventHandling:GameManager", "call": "showRewardedVideo" } ] } ]}
        ]},
        { "name": "Failed", "active": false, "children": [
          { "name": "Reasons", "children": [ { "name": "Crash", "active": false }, { "name": "Violation", "active": false } ]},
          { "name": "Cause", "components": [ { "type": "Text" } ]}
        ]},
        { "name": "Panel3", "active": false }, { "name": "Panel4", "active": false },
        { "name": "LastLevel", "active": false }, { "name": "Panel6", "active": false },
        { "name": "PopUp", "active": false }, { "name": "RateUs", "active": false }
      ]},
      { "name": "Help", "active": false },
      { "name": "Gift", "active": false },
      { "name": "Dashboard", "active": false },
      { "name": "Signal", "active": false, "children": [ { "name": "Red" }, { "name": "Amber" }, { "name": "Green" } ]},
      { "name": "Instructions", "components": [ { "type": "Text", "anchoredPosition": [-560, 20] } ]},
      { "name": "Timer", "components": [ { "type": "Text", "anchoredPosition": [-410, 20] } ]},
      { "name": "ParkingHint", "active": false },
      { "name": "TurnHint", "components": [ { "type": "TurnSymbol", "turn_images": ["/Canvas/TurnHint/Left", "/Canvas/TurnHint/Right"],
          "slow_down_warning": "/Canvas/TurnHint/Warn" } ],
        "children": [ { "name": "Left", "active": false }, { "name": "Right", "active": false }, { "name": "Warn", "active": false } ]},
      { "name": "Tutorial", "children": [
        { "name": "SpeedUp", "active": false }, { "name": "SpeedDown", "active": false },
        { "name": "SteeringNotify", "active": false }, { "name": "SteeringRight", "active": false },
        { "name": "GearNotify", "active": false }, { "name": "TrafficRules", "active": false },
        { "name": "ParkRules", "active": false }
      ]}
    ]}
  ]
})json";

// Loads the scene above (optionally patched) as the gameplay build index, with the shared
// statics reset and the headless ad and address services in place.
class LevelTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so `h` and `scene` never carry over from
    // one test to the next. Static variables do carry over within the process, which is why they
    // need their own reset here.
    void SetUp() override {
        resetGameStatics();
        // Set after the reset, so the test starts from 1 whatever the reset does to this static.
        LevelSelection::current_level = 1;
        auto ads = std::make_shared<HeadlessAds>();
        // Keeps a plain pointer with the concrete type, so that tests can reach what HeadlessAds
        // adds to the service interface. It owns nothing: it is valid only as long as some
        // shared_ptr to the object is alive, and the local one ends with SetUp.
        ads_ = ads.get();
        auto urls = std::make_shared<RecordingUrlOpener>();
        urls_ = urls.get();
        // The shared pointers are captured by value, so the callback holds its own shares and does
        // not depend on SetUp's locals, even if it runs after SetUp has returned. Capturing by
        // reference would tie it to variables that are gone by then. The services are handed over
        // here, before a test can call `load()`, so the scripts do not start without them.
        h.useServices([ads, urls](EngineConfig& c) {
            c.ads = ads;
            c.urls = urls;
        });
        // Each test patches its own parsed copy, and the constant text stays as it is. Strings in
        // the scene such as "/Canvas/Controls/Driving/Speed:Slider" name an object by its path and
        // then a component, and the accessors below use the same object paths. Renaming or moving
        // an object therefore means changing the references inside the JSON and the accessors
        // together. A syntax error in the text makes parse throw, so the test fails here, before
        // any load.
        scene = nlohmann::json::parse(kLevelScene);
    }
    // gtest calls this before it destroys the fixture, so the statics are reset while `h` still
    // exists. It also runs when the test body stopped early at a failed ASSERT.
    void TearDown() override { resetGameStatics(); }

    // The editor fields of one component of a root object, to patch before load().
    nlohmann::json& fields(const std::string& root, const std::string& type) {
        // The loops take references because the result must point into `scene` itself; a copy
        // would lose the patch. Only the top-level objects are searched, by bare name without a
        // slash, and the first component of the type wins. For example, fields("EventHandling",
        // "TimeSystem")["time"] = 60 replaces the 1000 in the scene. Do not keep the reference
        // while adding entries to the arrays that hold it, since a growing array can move its
        // elements.
        for (auto& o : scene["objects"])
            if (o["name"] == root)
                for (auto& c : o["components"])
                    if (c["type"] == type) return c;
        // Reached when either the object or the component type is not found. ADD_FAILURE marks the
        // test as failed but lets it go on; an ASSERT macro would not compile here, because it
        // returns without a value and this function must return a reference.
        ADD_FAILURE() << "no " << type << " on " << root;
        // Static, so that the returned reference stays valid after the call. A patch written to it
        // never reaches `scene`.
        static nlohmann::json none;
        return none;
    }

    // Loads and runs the first frame (starts).
    void load() {
        // The document is written out as text at this moment, so a change made to `scene`
        // afterwards has no effect until the next `load()`. A failed ASSERT leaves only this
        // function: the calling test carries on unless it checks for a fatal failure itself.
        ASSERT_TRUE(h.load(scene.dump(), 5));
        h.frames(1);
    }

    // Like the other component accessors, this looks the component up by path on every call and
    // the fixture stores no pointer to it. Call it after `load()`, when the scene's objects exist.
    GameManager& gm() { return h.comp<GameManager>("/EventHandling"); }
    VehicleControls& vc() { return h.comp<VehicleControls>("/EventHandling"); }
    TimeSystem& clock() { return h.comp<TimeSystem>("/EventHandling"); }
    // The same component that the `camera_view` field of VehicleControls refers to. It sits on the
    // camera object, not on "/EventHandling" with the other scripts.
    CameraControl& cams() { return h.comp<CameraControl>("/Main Camera"); }
    // The scene has three AudioSource components: on the camera, on the bus and on this object.
    // This is the one SoundManager is given as its `audio_source`.
    AudioSource& desk() { return h.comp<AudioSource>("/EventHandling"); }
    ProgressStore& store() { return h.engine().store(); }
    // Reads the object's own flag only, not those of its parents. To know that something inside a
    // dialogue is really visible, check the dialogue too.
    bool shown(const std::string& path) { return h.obj(path).activeSelf(); }
    // The index is the position among the children of "Dialogues": 0 is PausePanel, 1 Complete, 2
    // Failed, 5 LastLevel, 7 PopUp and 8 RateUs. So panel(2) tells whether the failure dialogue is
    // up. Valid values run from 0 to 8, and inserting or reordering a dialogue in the scene shifts
    // what the numbers mean.
    bool panel(int i) { return h.obj("/Canvas/Dialogues").child(static_cast<size_t>(i))->activeSelf(); }
    // The slider that the `speed` field of VehicleControls points to.
    Slider& throttle() { return h.comp<Slider>("/Canvas/Controls/Driving/Speed"); }
    // Runs frames until `cond` holds; false when it never did within `limit` seconds.
    template <class F>
    bool runUntil(F cond, double limit) {
        // The limit is game time turned into a whole number of frames, with any fraction dropped,
        // so the result does not depend on how fast the machine is. A limit shorter than one frame
        // runs none and leaves just the check at the end.
        for (int i = 0; i < static_cast<int>(limit / Harness::kFrame); ++i) {
            // Checked before the frame is run, so a condition that already holds costs no frame,
            // and on success the world is left just as the condition saw it.
            if (cond()) return true;
            h.frames(1);
        }
        // Covers the last frame, which the loop runs but does not check. With a limit worth 60
        // frames, a condition that never holds is tested 61 times, so it should have no side
        // effects.
        return cond();
    }

    Harness h;
    // Null until SetUp has run, and not owned; the same holds for `urls_`.
    HeadlessAds* ads_ = nullptr;
    RecordingUrlOpener* urls_ = nullptr;
    // The editable document, not the running world: changes here count only if they are made
    // before `load()`.
    nlohmann::json scene;
};

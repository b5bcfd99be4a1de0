/*
 * Drives a level map from one stored number, the highest unlocked level. start reads it into
 * level_range, paints the markers from it and preselects that level; after this, taps arrive at
 * LevelSelect, buttons at ControlsHandling and a finished video at GiveReward. The choice is kept
 * in the static pair current_level and mode, whose sum is the global level, so it outlives the
 * scene. The map object has to be found and level_range set before mapRefresh runs, since the look
 * of the markers depends on both.
 */
#include "menus/LevelSelection.h"

#include <algorithm>
#include <string>

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/services/AdService.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/PluginsInitialization.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"
#include "platform/media/AudioSource.h"
#include "promotion/RewardedRequest.h"

int LevelSelection::current_level = 0;
int LevelSelection::mode = 0;

// Levels 0 to 9 keep their number with mode 0; from 10 on, 10 moves into mode, so 13 becomes
// layout 3 and mode 10, and globalLevel() adds them back to 13. There is no range check here: 25
// would give layout 15, so callers must pass 0 to kLastLevel.
LevelSelection::Split LevelSelection::splitLevel(int globalLevel) {
    if (globalLevel < 10) return {globalLevel, 0};
    return {globalLevel - 10, 10};
}

void LevelSelection::selectGlobalLevel(int globalLevel) {
    Split s = splitLevel(globalLevel);
    current_level = s.layout;
    mode = s.mode;
}

namespace {
// Null for an index outside the list, so a short or empty editor list leaves the look, card or
// position as it was instead of being read out of bounds.
template <class T>
const T* entry(const std::vector<T>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}
}  // namespace

int LevelSelection::storedLevelNumber(Engine& engine) {
    const int stored = engine.store().getInt("LevelNumber");
    // A stored 25 is read as 19 and -3 as 0. The store itself is not corrected here, so the error
    // line comes back at the next read.
    const int held = std::clamp(stored, 0, kLastLevel);
    if (held != stored)
        engine.log().error("LevelSelection: stored LevelNumber " + std::to_string(stored) +
                           " is not 0 to 19; read as " + std::to_string(held));
    return held;
}

void LevelSelection::onEnable() { reward_.listen(*this, kRewardedPlacement, &LevelSelection::GiveReward); }

void LevelSelection::onDisable() { reward_.stopListening(*this); }

void LevelSelection::start() {
    levels = scene().find("map");
    if (!levels) engine().log().error("LevelSelection: no object named \"map\" in the scene");
    if (GameObject* cam = scene().findWithTag("MainCamera")) audio_source = cam->getComponent<AudioSource>();
    level_range = storedLevelNumber(engine());
    mapRefresh();
    if (AudioSource* a = audio_source.get(); a && engine().store().getInt("Sound") == 1) a->mute = true;
    LevelAndModeSetting(level_range);
    showChoice(level_range);
    moveMap(level_range);
    if (Image* img = chosen_bus_img.get()) {
        const int bus = engine().store().getInt("Bus");
        const bool upgraded = engine().store().getString("BusUpgrade" + std::to_string(bus)) == "Upgraded";
        img->sprite.name = "bus_" + std::to_string(bus) + (upgraded ? "_upgraded" : "");
    }
}

// Markers are the map's children in level order: child i stands for level i. Null covers a missing
// map as well as an index past its children.
GameObject* LevelSelection::marker(int i) const {
    GameObject* map = levels.get();
    return map && i >= 0 && static_cast<size_t>(i) < map->childCount() ? map->child(static_cast<size_t>(i)) : nullptr;
}

void LevelSelection::setLook(int i, const std::vector<Sprite>& list) {
    GameObject* m = marker(i);
    const Sprite* s = entry(list, i);
    if (!m || !s) return;
    if (auto* r = m->getComponent<SpriteRenderer>()) r->sprite = *s;
}

// The highlight is the marker's first child; a marker without children is skipped.
void LevelSelection::highlight(int i, bool on) {
    if (GameObject* m = marker(i); m && m->childCount() > 0) m->child(0)->setActive(on);
}

void LevelSelection::dialogue(int i, bool on) {
    if (const auto* d = entry(dialogues, i))
        if (GameObject* o = d->get()) o->setActive(on);
}

void LevelSelection::showMap(bool on) {
    if (GameObject* map = levels.get()) map->setActive(on);
}

void LevelSelection::click() {
    if (AudioSource* a = audio_source.get()) a->playOneShot(button_press_clip);
}

// Paints by comparing each index with level_range: at 7, markers 0 to 6 look played, 7 is active
// and highlighted, 8 gets the reward look, and 9 onwards keep the look they had. At 19 there is no
// reward marker.
void LevelSelection::mapRefresh() {
    GameObject* map = levels.get();
    if (!map) return;
    for (int i = 0; i < static_cast<int>(map->childCount()); ++i) {
        if (i < level_range) {
            setLook(i, played_levels);
            highlight(i, false);  // the marker that was highest before an unlock
        } else if (i == level_range) {
            setLook(i, active_levels);
            highlight(i, true);
        } else if (level_range <= kLastLevel - 1 && i == level_range + 1) {
            // The reward look carries the marker's number, as every other look does.
            if (auto* r = map->child(static_cast<size_t>(i))->getComponent<SpriteRenderer>()) {
                // Copied afresh before the suffix is added, so a second refresh gives "_8" again
                // rather than "_8_8", and rewardedSprite itself stays unnumbered.
                r->sprite = rewardedSprite;
                r->sprite.name += "_" + std::to_string(i);
            }
        }
    }
}

void LevelSelection::LevelAndModeSetting(int value) { selectGlobalLevel(value); }

void LevelSelection::showChoice(int level) {
    if (Image* img = level_img_position.get())
        if (const Sprite* s = entry(level_images, level)) img->sprite = *s;
    // Levels are shown counting from 1: level 0 reads "LEVEL : 1".
    if (Text* t = level_no.get()) t->text = "LEVEL : " + std::to_string(level + 1);
}

void LevelSelection::objectiveSet() { showChoice(globalLevel()); }

void LevelSelection::moveMap(int level) {
    GameObject* map = levels.get();
    const vec3* at = entry(map_positions, level);
    if (map && at) map->setPosition(*at);
}

void LevelSelection::LevelSelect(int value) {
    click();
    if (value < 0 || value > kLastLevel) {
        engine().log().error("LevelSelection: no level " + std::to_string(value) + "; ignored");
        return;
    }
    // Only a playable tap changes the choice; the marker chosen before keeps the look of its
    // state (played, or the highest unlocked), and locked or reward markers leave every marker,
    // the card and the choice as they were.
    const int p = globalLevel();
    if (value <= level_range && value != p) {
        setLook(p, p < level_range ? played_levels : active_levels);
        highlight(p, false);
    }
    if (value <= level_range) {
        setLook(value, active_levels);
        highlight(value, true);
        LevelAndModeSetting(value);
        check = true;
        not_default = true;
        objectiveSet();
    } else if (value == level_range + 1) {
        engine().log().info("Show Rewarded Video Dialogue Here");
        // The video offer leaves the map visible, so closing it has no map to bring back; the
        // locked dialogue below hides the map, and "Cancel_lock_dialogue" shows it again.
        dialogue(2, true);
    } else {
        dialogue(0, true);
        showMap(false);
    }
}

void LevelSelection::ControlsHandling(const std::string& name) {
    click();
    SceneManager& scenes = engine().scenes();
    if (name == "Cancel_lock_dialogue") {
        dialogue(0, false);
        showMap(true);
    } else if (name == "Cancel_next_dialogue") {
        dialogue(1, false);
        showMap(true);
    } else if (name == "Back") {
        // Back and Next step by scene index, so both depend on the order of the scenes.
        scenes.loadScene(scenes.currentIndex() - 1);
    } else if (name == "Next") {
        if (check || !not_default) {
            scenes.loadScene(scenes.currentIndex() + 1);
        } else {
            dialogue(1, true);
            showMap(false);
        }
    } else if (name == "RewardedCloseButton") {
        dialogue(2, false);
    } else if (name == "ShowRewardedVideo") {
        reward_.ask(*this, kRewardedPlacement);
    }
}

void LevelSelection::GiveReward() {
    // Only a video this map asked for unlocks, and only once.
    if (!reward_.claim()) return;
    dialogue(2, false);
    // Never past the last level, whatever the store held.
    if (storedLevelNumber(engine()) < kLastLevel) engine().store().addInt("LevelNumber", 1);
    // Read back from the store so that level_range matches what was saved; the markers, choice,
    // card and map position below follow from it. From 7, a video makes it 8: marker 8 turns
    // active and 9 takes the reward look.
    level_range = storedLevelNumber(engine());
    mapRefresh();
    LevelAndModeSetting(level_range);
    showChoice(level_range);
    moveMap(level_range);
    // The level just paid for with a video can be played straight away.
    check = true;
}

// The map object, the audio source and level_range are not bound, because start fills them.
void LevelSelection::bind(Registry& r) {
    r.add<LevelSelection>("LevelSelection")
        .field("dialogues", &LevelSelection::dialogues)
        .field("button_press_clip", &LevelSelection::button_press_clip)
        .field("played_levels", &LevelSelection::played_levels)
        .field("active_levels", &LevelSelection::active_levels)
        .field("map_positions", &LevelSelection::map_positions)
        .field("level_images", &LevelSelection::level_images)
        .field("level_img_position", &LevelSelection::level_img_position)
        .field("level_no", &LevelSelection::level_no)
        .field("rewardedSprite", &LevelSelection::rewardedSprite)
        .field("chosen_bus_img", &LevelSelection::chosen_bus_img)
        .method("LevelSelect", &LevelSelection::LevelSelect)
        .method("LevelAndModeSetting", &LevelSelection::LevelAndModeSetting)
        .method("objectiveSet", &LevelSelection::objectiveSet)
        .method("ControlsHandling", &LevelSelection::ControlsHandling)
        .method("GiveReward", &LevelSelection::GiveReward);
}

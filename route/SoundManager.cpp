/*
 * Plays the level's announcements, effects and signal sounds through one source, and mutes or
 * unmutes the scene's gathered sources together. startUp finds the music source, collects the
 * others, applies the stored sound setting and plays the first announcement. Two flags steer the
 * muting: check marks sound as switched off for the level, and game_over changes what RainAudio
 * does once a result sound has been asked for.
 */
#include "route/SoundManager.h"

#include <string>

#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/ProgressStore.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"
#include "platform/media/AudioSource.h"

void SoundManager::start() { startRoutine(startUp()); }

Routine SoundManager::startUp() {
    // Give every object of the scene time to start before the sources are gathered.
    co_await seconds(0.01);

    GameObject* cam = scene().findWithTag("MainCamera");
    background_gameplay_sound = cam ? cam->getComponent<AudioSource>() : nullptr;
    if (!background_gameplay_sound)
        engine().log().error("SoundManager: the main camera has no audio source for the music");

    // Emptied first, so the list holds just the sources found in this scan.
    audio_sources.clear();
    for (AudioSource* s : scene().findObjectsOfType<AudioSource>()) audio_sources.emplace_back(s);

    // A stored 1 means sound off. Setting check makes PauseSound and ResumeSound do nothing, so
    // resuming cannot unmute a game the player has silenced.
    if (engine().store().getInt("Sound") == 1) {
        RainAudio(true);
        check = true;
    }

    const int level = LevelSelection::current_level;
    // Each level begins at its own place in the announcement list; a level without an entry falls
    // back to the first clip.
    if (level >= 0 && level < static_cast<int>(station_start_index.size())) {
        station_index = station_start_index[level];
    } else {
        engine().log().error("SoundManager: no station_start_index entry for level " + std::to_string(level));
        station_index = 0;
    }
    StationSound();
}

// The text in what serves only the error message.
void SoundManager::playOneShot(const AudioClip& clip, const char* what) {
    if (!audio_source) {
        engine().log().error(std::string("SoundManager: no audio_source to play the ") + what);
        return;
    }
    audio_source->playOneShot(clip);
}

void SoundManager::StationSound() {
    // The announcement list is circular.
    if (station_index >= kStationClips) station_index -= kStationClips;
    if (station_index >= 0 && station_index < static_cast<int>(station_clip.size())) {
        playOneShot(station_clip[station_index], "station announcement");
    } else {
        engine().log().error("SoundManager: no station_clip entry " + std::to_string(station_index));
    }
    // Moves on even if the clip was missing, so later announcements stay in step with the
    // stations.
    ++station_index;
}

// The index already points at the next clip, so this passes over two: after clip 4 it is 5, and
// the next announcement is clip 7. StationSound does the wrapping.
void SoundManager::SkipStation() { station_index += 2; }

void SoundManager::PlaySound(int index) {
    if (index >= 0 && index < static_cast<int>(clips.size()))
        playOneShot(clips[index], "sound effect");
    else
        engine().log().error("SoundManager: no clips entry " + std::to_string(index));

    // Clips 1 and 2 end the level's sound: the music loses its clip and the gathered sources are
    // treated as after the end. This happens even if the clip itself is missing.
    if (index == 1 || index == 2) {
        if (background_gameplay_sound) background_gameplay_sound->clearClip();
        // Has to be set before RainAudio, which reads it to choose between muting and clearing.
        game_over = true;
        RainAudio(true);
    }
}

// Mutes the gathered sources unless the setting has done so already; ResumeSound is its
// counterpart.
void SoundManager::PauseSound() {
    if (!check) RainAudio(true);
}

void SoundManager::ResumeSound() {
    if (!check) RainAudio(false);
}

void SoundManager::HornSound() {
    if (!clips.empty())
        playOneShot(clips[0], "horn");
    else
        engine().log().error("SoundManager: no clips entry 0 for the horn");
}

// Takes the light numbers SignalsHandling uses: 0 red, 1 amber, 2 green. Other values play
// nothing.
void SoundManager::SignalSound(int light) {
    static const char* const kClips[3] = {"signal_red", "signal_amber", "signal_green"};
    if (light >= 0 && light < 3) playOneShot(AudioClip{kClips[light]}, "traffic light");
}

// Works on the sources gathered by startUp, whatever they play; true mutes and false unmutes. A
// source created after that scan is not reached.
void SoundManager::RainAudio(bool value) {
    for (const Ref<AudioSource>& ref : audio_sources) {
        AudioSource* s = ref.get();
        if (!s) continue;  // its object has gone since the sources were gathered
        const std::string& owner = s->gameObject().name();
        // After the level ends the desk's own sources keep their state, so the result sound
        // stays audible.
        if (!(owner == "EventHandling" && game_over)) s->mute = value;
        if (owner != "Main Camera") {
            if (game_over)
                s->clearClip();
            else
                s->mute = value;
        }
    }
}

void SoundManager::bind(Registry& r) {
    r.add<SoundManager>("SoundManager")
        .field("background_gameplay_sound", &SoundManager::background_gameplay_sound)
        .field("audio_source", &SoundManager::audio_source)
        .field("clips", &SoundManager::clips)
        .field("station_clip", &SoundManager::station_clip)
        .field("station_start_index", &SoundManager::station_start_index)
        .field("station_index", &SoundManager::station_index)
        .field("audio_sources", &SoundManager::audio_sources)
        .field("check", &SoundManager::check)
        .field("game_over", &SoundManager::game_over)
        .method("StationSound", &SoundManager::StationSound)
        .method("SkipStation", &SoundManager::SkipStation)
        .method("PlaySound", &SoundManager::PlaySound)
        .method("PauseSound", &SoundManager::PauseSound)
        .method("ResumeSound", &SoundManager::ResumeSound)
        .method("HornSound", &SoundManager::HornSound)
        .method("RainAudio", &SoundManager::RainAudio);
}

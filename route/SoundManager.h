#pragma once
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/media/AudioSource.h"

class Registry;

// The level's sound desk: station announcements in route order, horn and result sounds, and the
// global mute for pause and for the player's sound-off setting.
class SoundManager : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr int kStationClips = 30;

    Ref<AudioSource> background_gameplay_sound;                      // the main camera's source: the level music
    Ref<AudioSource> audio_source;                                   // one-shot effects and announcements
    std::vector<AudioClip> clips;                                    // 0 horn, 1 complete, 2 failed, 3 crash
    std::vector<AudioClip> station_clip;                             // every level's announcements, in route order
    std::vector<int> station_start_index = std::vector<int>(10, 0);  // per layout index
    int station_index = 0;
    std::vector<Ref<AudioSource>> audio_sources;  // collected once, shortly after start
    bool check = false;                           // sound switched off by the player
    bool game_over = false;                       // a level-end sound has played

    void start() override;

    void StationSound();
    void SkipStation();
    void PlaySound(int index);
    void PauseSound();
    void ResumeSound();
    void HornSound();
    // The traffic light's own short sound for a phase: 0 red, 1 amber, 2 green.
    void SignalSound(int light);
    void RainAudio(bool value);

private:
    Routine startUp();
    void playOneShot(const AudioClip& clip, const char* what);
};

/*
 * Plays the mixer's mono float samples through SDL by pushing rather than by callback: the
 * constructor opens and starts one device, and each mix() tops its queue up. A failed open leaves
 * device_ at 0, which mix() and the destructor test.
 */
#include "platform/desktop/SdlAudio.h"

#include <SDL2/SDL.h>

#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/render/AudioList.h"

SdlAudio::SdlAudio(Log& log, ClipMaker makeClip, const char* driver) : log_(log), mixer_(log, std::move(makeClip)) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = kClipRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 512;
        // Allowing no changes makes SDL convert for the hardware, so mix() can keep queueing mono
        // floats.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_) {
            rate_ = have.freq;
            // SDL opens devices paused; without this the queue would never drain.
            SDL_PauseAudioDevice(device_, 0);
            return;
        }
    }
    log_.info(std::string("Audio: no sound device (") + SDL_GetError() + "); the game runs silent");
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::mix(const AudioList& list, float) {
    mixer_.take(list);
    if (!device_) {
        mixer_.dropShots();  // silent
        return;
    }

    // Keep about 80 ms queued ahead of the device.
    const size_t target = static_cast<size_t>(rate_ * 0.08f);
    // SDL counts bytes, the mixer samples. At 48000 Hz the target is 3840, so with 3000 queued 840
    // are requested.
    size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
    if (queued >= target) return;
    const std::vector<float>& block = mixer_.render(target - queued, rate_, list.silent);
    SDL_QueueAudio(device_, block.data(), static_cast<Uint32>(block.size() * sizeof(float)));
}

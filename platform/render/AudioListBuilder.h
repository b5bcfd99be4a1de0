#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

struct AudioList;
class Scene;

// Turns the shown scene's audio sources into an audio list once a frame: every enabled, playing
// source as a voice, and the one-shots the sources queued since the last list (taken from
// them). It remembers the last list's voices to mark the ones that started since.
class AudioListBuilder {
public:
    void build(Scene& scene, AudioList& out);

private:
    struct Last {
        std::string clip;
        uint32_t serial = 0;
    };
    std::unordered_map<uint64_t, Last> last_, next_;
};

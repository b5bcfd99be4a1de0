#pragma once
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/media/AudioSource.h"

class Registry;

class GameObject;
class Text;

// The help panel's four pages, turned by its arrows and wrapping round.
class Help : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr int kPages = 4;
    std::vector<Ref<GameObject>> instructions;
    int current_index = 0;
    Ref<AudioSource> audio_source;
    AudioClip button_press_clip;
    Ref<Text> page_counter;  // "Page 2 of 4"

    void onEnable() override;
    void indexChange(int value);
    void activatingInstructions(int val);
};

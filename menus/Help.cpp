/*
 * Shows one help page at a time, with a page counter and a click sound. Both opening the panel and
 * turning a page end in activatingInstructions, which does the switching.
 */
#include "menus/Help.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

#include <string>
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"
#include "platform/media/AudioSource.h"

void Help::onEnable() {
    // Every opening of the panel starts at the first page.
    GameObject* cam = scene().findWithTag("MainCamera");
    // The sound source sits on the tagged camera; without one the pages still turn, silently.
    audio_source = cam ? cam->getComponent<AudioSource>() : nullptr;
    current_index = 0;
    activatingInstructions(0);
}

void Help::indexChange(int value) {
    if (AudioSource* a = audio_source.get()) a->playOneShot(button_press_clip);
    current_index += value;
    // Stepping -1 from page 0 gives -1, which becomes 3; stepping +1 from 3 gives 4, which becomes
    // 0.
    if (current_index < 0) current_index = kPages - 1;
    if (current_index > kPages - 1) current_index = 0;
    activatingInstructions(current_index);
}

// Leaves current_index alone, so indexChange sets it first. Empty entries in the list are skipped.
void Help::activatingInstructions(int val) {
    for (size_t i = 0; i < instructions.size(); ++i)
        if (GameObject* page = instructions[i].get()) page->setActive(static_cast<int>(i) == val);
    if (Text* t = page_counter.get()) t->text = "Page " + std::to_string(val + 1) + " of " + std::to_string(kPages);
}

void Help::bind(Registry& r) {
    r.add<Help>("Help")
        .field("instructions", &Help::instructions)
        .field("button_press_clip", &Help::button_press_clip)
        .field("page_counter", &Help::page_counter)
        .method("indexChange", &Help::indexChange)
        .method("activatingInstructions", &Help::activatingInstructions);
}

/*
 * Cycles a pool of buses along a crossing road. When an object tagged OtherBus enters the trigger,
 * the pool bus numbered count is hidden, count steps on, and the next bus is shown at
 * reset_position.
 */
#include "route/CrossingSetting.h"

#include "platform/runtime/Engine.h"
#include "platform/scene/Collider.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void CrossingSetting::start() {
    count = 0;
    if (buses.size() < static_cast<size_t>(kPoolSize) || !reset_position)
        engine().log().error("CrossingSetting '" + gameObject().path() +
                             "': needs reset_position and five pool buses; missing ones are skipped");
}

void CrossingSetting::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("OtherBus")) return;
    // Gives null past the end of the list, so a short pool still steps through all five numbers,
    // with no bus for the gaps.
    auto bus = [this](int i) { return i < static_cast<int>(buses.size()) ? buses[i].get() : nullptr; };
    // Hides the bus that count names, not the object that entered.
    if (GameObject* done = bus(count)) done->setActive(false);
    count = count == kPoolSize - 1 ? 0 : count + 1;
    if (GameObject* next = bus(count)) {
        next->setActive(true);
        if (reset_position) next->setPosition(reset_position->position());
    }
}

void CrossingSetting::bind(Registry& r) {
    r.add<CrossingSetting>("CrossingSetting")
        .field("reset_position", &CrossingSetting::reset_position)
        .field("buses", &CrossingSetting::buses)
        .field("count", &CrossingSetting::count);
}

/*
 * Runs one list of scene bindings when the component is enabled and the other when it is disabled,
 * in list order.
 */
#include "platform/ui/ActivationEvents.h"

#include "platform/ui/Bindings.h"
#include "platform/scene/Registry.h"

void ActivationEvents::onEnable() { runAll(onShow); }
void ActivationEvents::onDisable() { runAll(onHide); }

void ActivationEvents::bind(Registry& r) {
    r.add<ActivationEvents>("ActivationEvents")
        .field("onShow", &ActivationEvents::onShow)
        .field("onHide", &ActivationEvents::onHide);
}

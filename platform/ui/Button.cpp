/*
 * Turns an accepted press into calls: scene bindings first, then the code listeners.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Bindings.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetBinding.h"

bool Button::press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    runAll(onClick);
    auto copy = listeners;  // a listener may unsubscribe itself
    // A listener removed by an earlier one still runs in this press.
    for (auto& l : copy) l();
    return true;
}

void Button::bind(Registry& r) {
    bindWidget<Button>(r, "Button").field("onClick", &Button::onClick);
}

/*
 * Runs the scene bindings, then the listeners; a refused press returns false and runs neither.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Bindings.h"

bool Button::press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    runAll(onClick);
    auto copy = listeners;  // a listener may unsubscribe itself
    for (auto& l : copy) l();
    return true;
}

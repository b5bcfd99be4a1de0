/*
 * Runs one authored list on enable and the other on disable.
 */
#include "platform/ui/ActivationEvents.h"

#include "platform/ui/Bindings.h"

void ActivationEvents::onEnable() { runAll(onShow); }
void ActivationEvents::onDisable() { runAll(onHide); }

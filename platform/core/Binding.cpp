/*
 * Calls the bound method only if target and method both exist.
 */
#include "platform/core/Binding.h"

#include "platform/core/Component.h"

bool Binding::invoke() const {
    Component* c = target.get();
    if (!c || !method) return false;
    method->call(*c, arg);
    return true;
}

#pragma once
#include "platform/scene/Registry.h"

// The fields every widget has, for the widget classes' own bindings; `W` adds its own after.
template <class W>
TypeBuilder<W> bindWidget(Registry& r, const char* name) {
    auto b = r.add<W>(name);
    b.field("anchorMin", &W::anchorMin)
        .field("anchorMax", &W::anchorMax)
        .field("anchoredPosition", &W::anchoredPosition)
        .field("size", &W::size)
        .field("color", &W::color)
        .field("interactable", &W::interactable)
        .field("raycastTarget", &W::raycastTarget);
    return b;
}

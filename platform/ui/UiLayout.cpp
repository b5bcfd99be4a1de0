/*
 * Computes where an object's rectangle falls on the screen. It finds the nearest canvas, resolves
 * anchors from there down to the object in Y-up reference units, then scales to pixels and flips
 * the vertical axis.
 */
#include "platform/ui/UiLayout.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace {
// Y-up rectangle in reference units.
struct RefRect {
    vec2 min{0}, max{0};
};

const Canvas* canvasOf(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (const Canvas* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

// Recurses up to the canvas object, which fills the whole canvas whatever widget it carries;
// without a canvas, the root's parent is the whole screen.
RefRect refRect(const GameObject& obj, const Canvas* canvas, vec2 canvasSize) {
    if (canvas && &canvas->gameObject() == &obj) return {vec2(0), canvasSize};
    RefRect parent = obj.parent() ? refRect(*obj.parent(), canvas, canvasSize) : RefRect{vec2(0), canvasSize};
    const Widget* w = obj.getComponent<Widget>();
    if (!w) return parent;
    vec2 span = parent.max - parent.min;
    vec2 aMin = parent.min + w->anchorMin * span;
    vec2 aMax = parent.min + w->anchorMax * span;
    // In a 1280x720 parent, anchors at 0.5, position (100, 0) and size 200x50 give centre (740,
    // 360), so x runs 640..840 and y 335..385.
    vec2 center = (aMin + aMax) * 0.5f + w->anchoredPosition;
    vec2 size = (aMax - aMin) + w->size;
    return {center - size * 0.5f, center + size * 0.5f};
}
}  // namespace

float UiLayout::scaleOf(const GameObject& obj, vec2 screen) {
    const Canvas* c = canvasOf(obj);
    // Must stay the same default as in rectOf, or sizes and positions disagree.
    return c ? c->scaleFor(screen) : Canvas::scaleFor(screen, {1280, 720}, 0.5f);
}

ScreenRect UiLayout::rectOf(const GameObject& obj, vec2 screen) {
    const Canvas* canvas = canvasOf(obj);
    float s = canvas ? canvas->scaleFor(screen) : Canvas::scaleFor(screen, {1280, 720}, 0.5f);
    vec2 canvasSize = screen / s;
    RefRect r = refRect(obj, canvas, canvasSize);
    // Y up in reference units to pixels from the top left.
    return {{r.min.x * s, screen.y - r.max.y * s}, {r.max.x * s, screen.y - r.min.y * s}};
}

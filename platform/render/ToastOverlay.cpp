#include "platform/render/ToastOverlay.h"

#include <algorithm>

#include "platform/render/RenderList.h"

void ToastOverlay::draw(RenderList& out) {
    if (!visible()) return;
    vec2 s = out.screenSize;
    float k = std::min(s.x / 1280.f, s.y / 720.f);
    // Fades out over its last half second.
    float alpha = std::min(left_ * 2, 1.f);
    UiRect back;
    back.kind = UiRect::Kind::Rect;
    // Below the top bar on the left, clear of the instruction lines in the middle.
    back.min = {20 * k, 140 * k};
    back.max = {380 * k, 192 * k};
    back.color = {0.05f, 0.1f, 0.2f, 0.75f * alpha};
    out.ui.push_back(back);
    UiRect t;
    t.kind = UiRect::Kind::Text;
    t.min = back.min;
    t.max = back.max;
    t.text = text_;
    t.fontSize = 28 * k;
    t.color = {1, 0.95f, 0.7f, alpha};
    out.ui.push_back(t);
}

/*
 * Shows a fixed table of controls as a centered panel over the scene. tick() flips the panel on
 * F1, touch() closes it when a touch ends, and draw() rebuilds its rectangles and text each time
 * from the table; the visible flag is all that these three share.
 */
#include "platform/runtime/HelpOverlay.h"

#include <algorithm>
#include <utility>

#include "platform/core/Scene.h"
#include "platform/runtime/Engine.h"
#include "platform/render/RenderList.h"
#include "platform/ui/KeyboardControls.h"

namespace {
const std::pair<const char*, const char*> kLines[] = {
    {"Up / W, Down / S", "throttle up / down a step"},
    {"Left / A, Right / D", "steer (hold)"},
    {"Tab", "gear lever: forward / reverse"},
    {"Space", "the door button on screen"},
    {"C", "camera view"},
    {"Esc", "pause / back"},
    {"F11", "full screen"},
    {"F3", "draw calls and frame time"},
    {"Gamepad", "RT / LT throttle, stick steers, X gear, A doors, Y camera, Start pause"},
    {"Mouse / touch", "everything on screen, several fingers at once"},
};
}  // namespace

void HelpOverlay::tick(float) {
    const auto& keys = engine_.input().keysDown;
    if (std::find(keys.begin(), keys.end(), Key::F1) == keys.end()) return;
    // A screen with a help control of its own on F1 (the level's, which pauses it) keeps the key.
    Scene* scene = engine_.scene();
    // Closing comes first and ignores the scene's bindings, so an open panel can always be closed
    // with F1. With no scene loaded, F1 opens it as well.
    if (visible_)
        visible_ = false;
    else if (!scene || !KeyboardControls::bound(*scene, Key::F1))
        visible_ = true;
}

bool HelpOverlay::touch(const Touch& t, vec2) {
    if (!visible_) return false;
    if (t.phase == TouchPhase::Ended) visible_ = false;  // a tap anywhere closes it
    return true;
}

void HelpOverlay::draw(RenderList& out) {
    if (!visible_) return;
    vec2 s = out.screenSize;
    // Sizes are in units of a 1280 x 720 layout, scaled by the tighter axis: 1920 x 1080 gives k =
    // 1.5, 2560 x 720 gives 1.
    float k = std::min(s.x / 1280.f, s.y / 720.f);
    // The 46 here must match the row step below. Ten rows take 110 + 460 = 570 units; more than 13
    // would outgrow the 720.
    vec2 size{1040 * k, (110 + 46 * std::size(kLines)) * k};
    vec2 min = (s - size) * 0.5f;
    UiRect panel;
    panel.kind = UiRect::Kind::Rect;
    panel.min = min;
    panel.max = min + size;
    panel.color = {0.05f, 0.06f, 0.08f, 0.9f};
    out.ui.push_back(panel);
    auto line = [&](const std::string& text, float x0, float x1, float y, float px, Color c, bool left = true) {
        UiRect t;
        t.kind = UiRect::Kind::Text;
        t.min = {x0, y};
        t.max = {x1, y + px * 1.3f};
        t.text = text;
        t.fontSize = px;
        t.color = c;
        t.alignLeft = left;
        out.ui.push_back(t);
    };
    line("Controls (F1 to close)", min.x, min.x + size.x, min.y + 20 * k, 34 * k, {1, 0.85f, 0.3f, 1}, false);
    float y = min.y + 80 * k;
    for (auto& [keys, what] : kLines) {
        line(keys, min.x + 30 * k, min.x + 300 * k, y, 24 * k, {1, 1, 1, 1});
        line(what, min.x + 310 * k, min.x + size.x - 20 * k, y, 22 * k, {0.8f, 0.85f, 0.9f, 1});
        y += 46 * k;
    }
}

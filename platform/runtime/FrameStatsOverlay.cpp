/*
 * Averages frame time over short windows and, while visible, adds a dark box and then a text line
 * to the UI list. Summing goes on while hidden too, so F3 shows a figure already measured.
 */
#include "platform/runtime/FrameStatsOverlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/runtime/Engine.h"
#include "platform/render/RenderList.h"

void FrameStatsOverlay::tick(float realDt) {
    const auto& keys = engine_.input().keysDown;
    if (std::find(keys.begin(), keys.end(), Key::F3) != keys.end()) visible_ = !visible_;
    sum_ += realDt;
    // Whichever limit comes first closes the window: 30 frames totalling 0.48 s give 16.0 ms.
    if (++count_ >= 30 || sum_ >= 0.5f) {
        averageMs_ = sum_ / static_cast<float>(count_) * 1000.f;
        sum_ = 0;
        count_ = 0;
    }
}

void FrameStatsOverlay::draw(RenderList& out) {
    if (!visible_) return;
    char text[96];
    std::snprintf(text, sizeof text, "%zu draw calls  %.1f ms", drawCalls_ ? drawCalls_() : size_t(0), averageMs_);
    UiRect back;
    back.kind = UiRect::Kind::Rect;
    // Under the top bar's buttons, where no control of any screen sits.
    back.min = {8, 200};
    back.max = {330, 236};
    back.color = {0, 0, 0, 0.6f};
    out.ui.push_back(back);
    UiRect t;
    t.kind = UiRect::Kind::Text;
    t.min = back.min;
    t.max = back.max;
    t.text = text;
    t.fontSize = 22;
    t.font = UiRect::Font::Mono;
    t.color = {0.6f, 1, 0.6f, 1};
    out.ui.push_back(t);
}

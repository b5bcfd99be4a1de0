#pragma once
#include <string>

#include "platform/render/Overlay.h"

// A line of text shown for a few seconds at the top of the screen (the next stop when its
// announcement chimes). A new line replaces the one showing.
class ToastOverlay : public Overlay {
public:
    void show(std::string text, float seconds = 3) {
        text_ = std::move(text);
        left_ = seconds;
    }
    void tick(float realDt) override { left_ = left_ > realDt ? left_ - realDt : 0; }
    void draw(RenderList& out) override;
    bool visible() const { return left_ > 0 && !text_.empty(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    float left_ = 0;
};

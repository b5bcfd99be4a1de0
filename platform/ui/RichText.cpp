#include "platform/ui/RichText.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

void RichText::parse() const {
    if (parsed_ && parsedFrom_ == markup) return;
    parsed_ = true;
    parsedFrom_ = markup;
    const std::string& text = markup;
    plain_.clear();
    links_.clear();
    static const std::string kOpen = "<link=\"", kClose = "</link>";
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, kOpen.size(), kOpen) == 0) {
            size_t nameEnd = text.find("\">", i + kOpen.size());
            size_t close = nameEnd == std::string::npos ? std::string::npos : text.find(kClose, nameEnd + 2);
            if (close != std::string::npos) {
                Link l;
                l.name = text.substr(i + kOpen.size(), nameEnd - i - kOpen.size());
                l.begin = plain_.size();
                plain_ += text.substr(nameEnd + 2, close - nameEnd - 2);
                l.end = plain_.size();
                links_.push_back(std::move(l));
                i = close + kClose.size();
                continue;
            }
            // An unclosed tag is shown as written.
        }
        plain_ += text[i++];
    }
}

const std::string& RichText::plainText() const {
    parse();
    return plain_;
}

const std::vector<RichText::Link>& RichText::links() const {
    parse();
    return links_;
}

std::vector<ScreenRect> RichText::linkRects(const std::string& name, vec2 screen) const {
    parse();
    std::vector<ScreenRect> out;
    const ScreenRect r = UiLayout::rectOf(gameObject(), screen);
    const float scale = UiLayout::scaleOf(gameObject(), screen);
    const float advance = std::max(1.f, fontSize * kAdvance * scale),
                line = std::max(1.f, fontSize * kLineHeight * scale);
    const size_t perLine = std::max<size_t>(1, static_cast<size_t>(r.size().x / advance));
    for (const Link& l : links_) {
        if (l.name != name) continue;
        // Walk the plain text once, tracking the column and line of every character.
        size_t col = 0, row = 0;
        bool open = false;
        ScreenRect cur;
        auto flush = [&] {
            if (open) out.push_back(cur);
            open = false;
        };
        for (size_t i = 0; i < plain_.size() && i < l.end; ++i) {
            if (plain_[i] == '\n') {
                if (i >= l.begin) flush();
                col = 0;
                ++row;
                continue;
            }
            if (col == perLine) {
                if (i >= l.begin) flush();
                col = 0;
                ++row;
            }
            if (i >= l.begin) {
                vec2 a{r.min.x + col * advance, r.min.y + row * line};
                if (!open)
                    cur = {a, a + vec2{advance, line}};
                else
                    cur.max.x = a.x + advance;
                open = true;
            }
            ++col;
        }
        flush();
    }
    return out;
}

std::string RichText::linkAt(vec2 point, vec2 screen) const {
    parse();
    for (const Link& l : links_)
        for (const ScreenRect& r : linkRects(l.name, screen))
            if (r.contains(point)) return l.name;
    return {};
}

RichText::Token RichText::subscribeLinkClick(Handler h) {
    handlers_.push_back({++last_, std::move(h)});
    return last_;
}

void RichText::unsubscribeLinkClick(Token t) {
    std::erase_if(handlers_, [t](auto& h) { return h.first == t; });
}

void RichText::raiseLinkClick(const std::string& name) {
    auto copy = handlers_;  // a handler may unsubscribe
    for (auto& [token, fn] : copy)
        if (std::any_of(handlers_.begin(), handlers_.end(), [t = token](auto& h) { return h.first == t; })) fn(name);
}

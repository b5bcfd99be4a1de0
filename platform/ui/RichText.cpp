/*
 * Splits markup into plain words and link ranges, lays the words out in rows, and finds which link
 * lies under a point. The queries call parse first, which keeps its result until the markup
 * changes. Link ranges and rows both count characters of the plain text, so they can be compared
 * directly. Click handlers are kept apart from this, in a list keyed by token.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/WidgetBinding.h"

void RichText::parse() const {
    // The flag is needed for the first call, when empty markup would already equal the empty
    // parsedFrom_.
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
            // The closing tag is searched for only after the opening one is complete, so a missing
            // part of either gives npos.
            size_t close = nameEnd == std::string::npos ? std::string::npos : text.find(kClose, nameEnd + 2);
            if (close != std::string::npos) {
                Link l;
                l.name = text.substr(i + kOpen.size(), nameEnd - i - kOpen.size());
                // Positions are taken before and after the words are added. For a
                // <link="x">b</link> the plain text is "a b" and the link covers 2 to 3, end
                // excluded.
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
    // At least one pixel each, so a font size or scale of zero cannot cause a division by zero.
    const float advance = std::max(1.f, fontSize * kAdvance * scale),
                line = std::max(1.f, fontSize * kLineHeight * scale);
    // A width of 200 pixels with a font size of 20 at scale 1 gives an advance of 10, so 20
    // characters fit on a row.
    const size_t perLine = std::max<size_t>(1, static_cast<size_t>(r.size().x / advance));
    const std::vector<Line> rows = wrap(plain_, perLine);
    for (const Link& l : links_) {
        // Links that share a name all add their rectangles.
        if (l.name != name) continue;
        // One rectangle for the link's characters on each line it reaches.
        for (size_t row = 0; row < rows.size(); ++row) {
            // The overlap of two ranges. With rows 0 to 5 and 6 to 8, a link over 3 to 8 gives 3
            // to 5 and 6 to 8; an empty overlap is skipped.
            size_t a = std::max(l.begin, rows[row].begin), b = std::min(l.end, rows[row].end);
            if (a >= b) continue;
            vec2 from{r.min.x + (a - rows[row].begin) * advance, r.min.y + row * line};
            out.push_back({from, from + vec2{(b - a) * advance, line}});
        }
    }
    return out;
}

std::vector<RichText::Line> RichText::wrap(const std::string& s, size_t perLine) {
    // A row length of zero would never move `b` forward, and the loop would not end.
    perLine = std::max<size_t>(perLine, 1);
    std::vector<Line> lines;
    size_t start = 0;
    while (true) {
        const size_t newline = s.find('\n', start);
        const size_t end = newline == std::string::npos ? s.size() : newline;
        size_t b = start;
        while (end - b > perLine) {
            // The last space within reach; a space just past the line's end also ends it.
            size_t cut = std::string::npos;
            // Searches backwards from one past the row. "aa bb cc" at 5 finds the space at 5 and
            // gives rows 0 to 5 and 6 to 8. Stopping before `b` keeps a leading space from making
            // an empty row.
            for (size_t k = b + perLine; k > b; --k)
                if (s[k] == ' ') {
                    cut = k;
                    break;
                }
            if (cut == std::string::npos) {
                lines.push_back({b, b + perLine});
                b += perLine;
            } else {
                lines.push_back({b, cut});
                b = cut + 1;
            }
        }
        // Also reached for an empty paragraph, so empty text gives one empty row and blank lines
        // keep their height.
        lines.push_back({b, end});
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
    return lines;
}

std::string RichText::linkAt(vec2 point, vec2 screen) const {
    parse();
    for (const Link& l : links_)
        for (const ScreenRect& r : linkRects(l.name, screen))
            if (r.contains(point)) return l.name;
    return {};
}

RichText::Token RichText::subscribeLinkClick(Handler h) {
    // Tokens count up from 1, so 0 is not handed out first.
    handlers_.push_back({++last_, std::move(h)});
    return last_;
}

void RichText::unsubscribeLinkClick(Token t) {
    std::erase_if(handlers_, [t](auto& h) { return h.first == t; });
}

void RichText::raiseLinkClick(const std::string& name) {
    auto copy = handlers_;  // a handler may unsubscribe
    // The live list is checked again before each call: a handler removed earlier in this click is
    // not run, and one added during it waits for the next.
    for (auto& [token, fn] : copy)
        if (std::any_of(handlers_.begin(), handlers_.end(), [t = token](auto& h) { return h.first == t; })) fn(name);
}

// The scene's "text" goes into markup, because refresh overwrites the inherited `text` on every
// update.
void RichText::bind(Registry& r) {
    bindWidget<RichText>(r, "RichText").field("text", &RichText::markup).field("fontSize", &RichText::fontSize);
}

#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

class Registry;

// A label with named links, written inline in `markup` as <link="name">words</link> (the
// scene files' "text"); `text` holds what is drawn, the words without the tags. A tap that goes down
// and comes up on the same link reports the link's name to the subscribers. Until the renderer
// measures glyphs, text is laid out on a fixed advance (kAdvance of the font size per
// character, kLineHeight per line, wrapped at the spaces that fit the widget's width);
// hit-testing and drawing share that layout.
class RichText : public Text {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static constexpr float kAdvance = 0.5f;
    static constexpr float kLineHeight = 1.2f;
    using Token = int;
    using Handler = std::function<void(const std::string&)>;

    struct Link {
        std::string name;
        size_t begin = 0, end = 0;  // character range in the plain text
    };
    // One laid-out line: a character range of the plain text.
    struct Line {
        size_t begin = 0, end = 0;
        bool operator==(const Line&) const = default;
    };

    // Lines of at most `perLine` characters, broken at '\n' and at the last space that fits
    // (the space itself is not drawn); a word longer than a line is cut where the line ends.
    static std::vector<Line> wrap(const std::string& text, size_t perLine);

    // The link takes pointers; plain text does not.
    RichText() { raycastTarget = true; }

    std::string markup;

    void awake() override { refresh(); }
    void update(float) override { refresh(); }
    // Puts the plain words into `text` after `markup` was changed by code.
    void refresh() { text = plainText(); }

    // `markup` without the tags, and its links; recomputed when `markup` changes.
    const std::string& plainText() const;
    const std::vector<Link>& links() const;

    // Screen rectangles covering the link's characters (one per line it spans).
    std::vector<ScreenRect> linkRects(const std::string& name, vec2 screenSize) const;
    // The link under a screen point; empty when there is none.
    std::string linkAt(vec2 point, vec2 screenSize) const;

    Token subscribeLinkClick(Handler h);
    void unsubscribeLinkClick(Token t);
    // A click on the named link, as the pointer path reports it.
    void raiseLinkClick(const std::string& name);

private:
    void parse() const;

    mutable std::string parsedFrom_;
    mutable bool parsed_ = false;
    mutable std::string plain_;
    mutable std::vector<Link> links_;
    Token last_ = 0;
    std::vector<std::pair<Token, Handler>> handlers_;
};

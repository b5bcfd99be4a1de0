// Named links in a rich text: parsing, where they lie on the screen, and clicks through the
// pointer path.
#include <gtest/gtest.h>

#include "platform/ui/RichText.h"
#include "tests/support/Harness.h"

namespace {

constexpr const char* kScene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Text", "components": [{"type": "RichText", "anchoredPosition": [0, 0], "size": [400, 200], "fontSize": 40,
    "text": "Read <link=\"a\">this</link> and then <link=\"b\">that long link which wraps</link>."}]},
  {"name": "Cover", "active": false, "components": [{"type": "Image", "anchoredPosition": [0, 0], "size": [500, 400]}]}]}]})";

TEST(RichTextTest, MarkupGivesPlainTextAndLinkRanges) {
    RichText t;
    t.markup = "Go <link=\"x\">there</link>!";
    EXPECT_EQ(t.plainText(), "Go there!");
    ASSERT_EQ(t.links().size(), 1u);
    EXPECT_EQ(t.links()[0].name, "x");
    EXPECT_EQ(t.links()[0].begin, 3u);
    EXPECT_EQ(t.links()[0].end, 8u);
    t.markup = "Broken <link=\"x\">tag";  // shown as written, no link
    EXPECT_EQ(t.plainText(), "Broken <link=\"x\">tag");
    EXPECT_TRUE(t.links().empty());
}

TEST(RichTextTest, LinesBreakAtSpacesAndCutOnlyWordsLongerThanALine) {
    using L = RichText::Line;
    struct Case {
        const char* text;
        size_t perLine;
        std::vector<L> lines;
    };
    const Case cases[] = {
        {"partners use", 10, {{0, 8}, {9, 12}}},                    // "partners" | "use", never "partners us|e"
        {"ab cd", 5, {{0, 5}}},                                     // exactly fits
        {"ab cd ef", 5, {{0, 5}, {6, 8}}},                          // a space just past the end breaks there
        {"abcdefghij xy", 4, {{0, 4}, {4, 8}, {8, 10}, {11, 13}}},  // a long word is cut
        {"one\ntwo three", 5, {{0, 3}, {4, 7}, {8, 13}}},           // new lines, then wrapping
        {"", 5, {{0, 0}}},
        {"a b", 0, {{0, 1}, {2, 3}}},  // no room still lays out one character a line
    };
    for (const Case& c : cases) EXPECT_EQ(RichText::wrap(c.text, c.perLine), c.lines) << c.text;
}

TEST(RichTextTest, ClicksReportTheLinkUnderTheFinger) {
    Harness h;
    ASSERT_TRUE(h.load(kScene, 1));
    h.frames(1);
    auto& text = h.comp<RichText>("/Canvas/Text");
    EXPECT_EQ(text.text, "Read this and then that long link which wraps.") << "drawn without the tags";
    std::vector<std::string> clicks;
    auto token = text.subscribeLinkClick([&](const std::string& n) { clicks.push_back(n); });
    ASSERT_TRUE(h.clickLink("a"));
    ASSERT_TRUE(h.clickLink("b"));
    EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b"}));

    const vec2 screen{1280, 720};
    auto b = text.linkRects("b", screen);
    // 20 characters a line, broken at spaces: "that" would start in the last column, so the
    // link begins the second line, "that long link which", and ends on the third, "wraps".
    ASSERT_EQ(b.size(), 2u);
    const ScreenRect box = UiLayout::rectOf(h.obj("/Canvas/Text"), screen);
    EXPECT_FLOAT_EQ(b[0].min.x, box.min.x);
    EXPECT_FLOAT_EQ(b[0].size().x, 400);
    EXPECT_FLOAT_EQ(b[1].min.x, box.min.x);
    EXPECT_FLOAT_EQ(b[1].size().x, 100);  // "wraps"
    EXPECT_GT(b[1].min.y, b[0].min.y);
    EXPECT_EQ(text.linkAt(b[1].center(), screen), "b");

    // Down on one link and up on the other, or on plain text: no click.
    auto a = text.linkRects("a", screen);
    h.input().touch(TouchPhase::Began, a[0].center(), 3);
    h.input().touch(TouchPhase::Ended, b[0].center(), 3);
    h.frames(1);
    const vec2 plain = UiLayout::rectOf(h.obj("/Canvas/Text"), screen).min + vec2{5, 5};
    EXPECT_EQ(text.linkAt(plain, screen), "");
    h.input().touch(TouchPhase::Began, plain, 3);
    h.input().touch(TouchPhase::Ended, plain, 3);
    h.frames(1);
    EXPECT_EQ(clicks.size(), 2u);

    h.obj("/Canvas/Cover").setActive(true);  // a panel over the text takes the touch
    EXPECT_FALSE(h.clickLink("b"));
    h.obj("/Canvas/Cover").setActive(false);
    text.unsubscribeLinkClick(token);
    EXPECT_TRUE(h.clickLink("a"));
    EXPECT_EQ(clicks.size(), 2u);
}

}  // namespace

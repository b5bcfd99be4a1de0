#include <gtest/gtest.h>

#include "platform/services/HeadlessHttp.h"
#include "platform/ui/Image.h"
#include "promotion/CPPlugin.h"
#include "promotion/CPPluginInitializer.h"
#include "promotion/RandomIconsHandling.h"
#include "tests/support/GameStatics.h"
#include "tests/support/Harness.h"

// The shipped content: the downloader starts in the start-up scene and stays; a menu carries the
// icon panel and the promotion button prefabs. Headless, nothing goes to the network.
TEST(PromotionContentTest, StartUpSceneStartsTheDownloaderAndAMenuCarriesPanelAndButton) {
    resetGameStatics();
    Harness h;
    // An operator's server; the shipped settings name none (the next test).
    h.engine().settings().set("contentServerUrl", "http://127.0.0.1:9/");
    ASSERT_TRUE(h.loadBuild(0));
    CPPluginInitializer* downloader = CPPluginInitializer::instance.get();
    ASSERT_NE(downloader, nullptr);
    EXPECT_TRUE(h.obj("/PromotionDownloader").persistent());
    EXPECT_TRUE(downloader->loadInSequence);
    h.frames(2);
    auto* http = dynamic_cast<HeadlessHttp*>(&h.engine().http());
    ASSERT_NE(http, nullptr);  // the headless form: no request leaves the process
    ASSERT_EQ(http->requested.size(), 1u);
    EXPECT_EQ(http->requested[0], "http://127.0.0.1:9/" + downloader->bundleID + ".zip");

    ASSERT_TRUE(h.load(R"({"objects": [{"prefab": "icon_panel"}, {"prefab": "promotion_button"}]})", 1));
    EXPECT_EQ(CPPluginInitializer::instance.get(), downloader);  // carried over, not made again
    for (int i = 0; i < 3; ++i) {
        const Image& slot = h.comp<Image>("/IconPanel/Slots/" + std::to_string(i));
        EXPECT_FALSE(slot.sprite.empty()) << i;  // filled as the panel was shown
    }
    EXPECT_FALSE(h.obj("/PromotionButton/AdButton").activeSelf());
    EXPECT_EQ(h.errorLines().back(), "CP Plugin Not Initialized");
    h.seconds(7);
    int updates = 0;
    for (auto& l : h.logLines()) updates += l == "Update";
    EXPECT_EQ(updates, 2);
    resetGameStatics();
}

// As shipped, no content server is named: promotion is off from the start, with no request, no
// error line and one info line, and the button never shows, whichever screens come and go.
TEST(PromotionContentTest, WithNoContentServerPromotionIsOffQuietly) {
    resetGameStatics();
    Harness h;
    ASSERT_EQ(h.engine().settings().get("contentServerUrl"), "");
    ASSERT_TRUE(h.loadBuild(0));
    h.frames(2);
    for (int scene : {1, 2, 1, 3, 1}) {
        ASSERT_TRUE(h.loadBuild(scene));
        h.seconds(1);
    }
    ASSERT_TRUE(h.load(R"({"objects": [{"prefab": "promotion_button"}]})", 1));
    h.seconds(1);
    EXPECT_FALSE(h.obj("/PromotionButton/AdButton").activeSelf());
    auto* http = dynamic_cast<HeadlessHttp*>(&h.engine().http());
    ASSERT_NE(http, nullptr);
    EXPECT_TRUE(http->requested.empty());
    for (const std::string& e : h.errorLines()) {
        EXPECT_EQ(e.find("CP Plugin"), std::string::npos) << e;
        EXPECT_EQ(e.find("romotion"), std::string::npos) << e;
    }
    int said = 0;
    for (const std::string& l : h.logLines()) said += l.find("Promotion off") != std::string::npos;
    EXPECT_EQ(said, 1);
    // Nothing waits to download later either.
    ASSERT_NE(CPPluginInitializer::instance.get(), nullptr);
    EXPECT_FALSE(CPPluginInitializer::instance->serverConfigured());
    h.seconds(120);
    EXPECT_TRUE(http->requested.empty());
    resetGameStatics();
}

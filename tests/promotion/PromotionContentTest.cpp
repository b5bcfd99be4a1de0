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
    ASSERT_TRUE(h.loadBuild(0));
    CPPluginInitializer* downloader = CPPluginInitializer::instance.get();
    ASSERT_NE(downloader, nullptr);
    EXPECT_TRUE(h.obj("/PromotionDownloader").persistent());
    EXPECT_TRUE(downloader->loadInSequence);
    h.frames(2);
    auto* http = dynamic_cast<HeadlessHttp*>(&h.engine().http());
    ASSERT_NE(http, nullptr);  // the headless form: no request leaves the process
    ASSERT_EQ(http->requested.size(), 1u);
    EXPECT_EQ(http->requested[0], h.engine().settings().get("contentServerUrl") + downloader->bundleID + ".zip");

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

// Full-screen ads belong to panels and menus: with a placement on every screen of a level, none
// opens from the first throttle until the result panel.
#include <gtest/gtest.h>

#include "platform/scene/BoxCollider.h"
#include "promotion/RewardedVideo.h"
#include "tests/level/LevelScene.h"

namespace {

class FairPlay : public LevelTest {
protected:
    // The scene node at a path of object names below the roots.
    nlohmann::json& node(const std::vector<std::string>& path) {
        nlohmann::json* list = &scene["objects"];
        nlohmann::json* found = nullptr;
        for (auto& name : path) {
            found = nullptr;
            for (auto& o : *list)
                if (o["name"] == name) found = &o;
            if (!found) {
                ADD_FAILURE() << "no " << name;
                static nlohmann::json none;
                return none;
            }
            list = &(*found)["children"];
        }
        return *found;
    }
    void place(const std::vector<std::string>& path, const char* components) {
        auto& n = node(path);
        for (auto& c : nlohmann::json::parse(components)) n["components"].push_back(c);
    }
    size_t fullScreenAds(size_t from) {
        size_t n = 0;
        for (size_t i = from; i < ads_->calls.size(); ++i)
            n += ads_->calls[i].name == "showInterstitial" || ads_->calls[i].name == "showRewardedVideo";
        return n;
    }
};

TEST_F(FairPlay, NoInterstitialOrVideoOpensWhileTheBusIsDriven) {
    PluginsInitialization::isPluginInitialized = true;
    const char* all = R"([{"type": "Banner", "isBanner": true}, {"type": "ShowAds", "index": 1},
                          {"type": "RewardedVideo", "index": 2}])";
    place({"Canvas", "Controls"}, all);
    node({"Canvas", "Controls"})["children"].push_back(nlohmann::json::parse(R"({"name": "Video", "components": [
        {"type": "Button", "anchoredPosition": [560, -130], "onClick": [
          {"target": "/Canvas/Controls:RewardedVideo", "call": "showRewardedVideo"},
          {"target": "/Canvas/Controls:ShowAds", "call": "TestingAd"}]}]})"));
    for (const char* panel : {"PausePanel", "Complete", "Failed"}) place({"Canvas", "Dialogues", panel}, all);
    load();

    GameObject& other = h.scene().createObject("Crossing");
    other.setTag("OtherBus");
    other.setPosition({0, 0, 20});
    auto& box = other.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {4, 4, 4};

    const size_t mark = ads_->calls.size();
    ASSERT_TRUE(h.drag("/Canvas/Controls/Driving/Speed", 0.4f));
    h.seconds(0.5);
    ASSERT_NE(VehicleControls::move_speed, 0);
    ASSERT_TRUE(h.press("/Canvas/Controls/Video"));  // a placement's own button, mid-drive
    h.obj("/Canvas/Controls").setActive(false);      // the controls come and go as at a stop
    h.obj("/Canvas/Controls").setActive(true);
    ASSERT_TRUE(runUntil([&] { return panel(2); }, 5));
    const size_t atResult = ads_->calls.size();
    EXPECT_EQ(fullScreenAds(mark), 1u) << "only the result panel's own interstitial";
    EXPECT_GE(ads_->count("showBanner"), 2u) << "banners are no card: they may show";

    // Once the level stands still, the panels' placements work.
    h.comp<RewardedVideo>("/Canvas/Dialogues/Failed").showRewardedVideo();
    EXPECT_EQ(fullScreenAds(atResult), 1u);
}

}  // namespace

#pragma once
#include <string>
#include <vector>

#include "platform/services/AdService.h"

// Stand-in used headless and in tests: records every call; the test decides when the SDK
// reports success or a watched video. The two store addresses are plain settable values.
class HeadlessAds : public AdService {
public:
    struct Call {
        std::string name;
        int placement = -1;
        bool consent = false;
    };
    void initialize(bool consent) override { calls.push_back({"initialize", -1, consent}); }
    void registerTestDevice(const std::string& id) override {
        calls.push_back({"registerTestDevice"});
        testDevices.push_back(id);
    }
    void showBanner(int p) override { calls.push_back({"showBanner", p}); }
    void hideBanner() override { calls.push_back({"hideBanner"}); }
    void showInterstitial(int p) override { calls.push_back({"showInterstitial", p}); }
    void loadRewardedVideo(int p) override { calls.push_back({"loadRewardedVideo", p}); }
    void showRewardedVideo(int p) override { calls.push_back({"showRewardedVideo", p}); }
    std::string moreGamesUrl() const override { return moreGames; }
    std::string rateUsUrl() const override { return rateUs; }

    // The SDK reports success; like the real one, only after it was asked to initialise.
    bool completeInitialization() {
        if (count("initialize") == 0) return false;
        initializationSucceeded.raise();
        return true;
    }
    // A video was watched to the end. Raised whether or not one was shown, so tests can send
    // the stray events a real network may deliver.
    void completeRewardedVideo() { rewardedVideoCompleted.raise(); }
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (auto& c : calls)
            if (c.name == name) ++n;
        return n;
    }

    std::vector<Call> calls;
    std::vector<std::string> testDevices;
    std::string moreGames = "https://play.google.com/store/apps/developer?id=busgame";
    std::string rateUs = "market://details?id=com.busgame.citybus";
};

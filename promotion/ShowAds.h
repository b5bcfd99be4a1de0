#pragma once
#include "platform/core/Component.h"

// An interstitial at placement `index` each time its screen comes up.
class ShowAds : public Component {
public:
    int index = 0;
    void onEnable() override;
    void TestingAd();

private:
    void show();
};

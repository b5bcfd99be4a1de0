#pragma once
#include "platform/core/Component.h"

class Registry;

// An interstitial at placement `index` each time its screen comes up.
class ShowAds : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    int index = 0;
    void onEnable() override;
    void TestingAd();

private:
    void show();
};

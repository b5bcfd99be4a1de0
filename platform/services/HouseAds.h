#pragma once
#include <string>

#include "platform/services/AdService.h"
#include "platform/render/Overlay.h"
#include "platform/ui/UiLayout.h"

// The desktop's ad provider: the game's own "house ads", drawn by the engine with no network.
// It stands where a mediation SDK sits on a phone and speaks the same interface: a banner
// strip along the bottom, an interstitial card whose close button appears after kCloseDelay,
// and a rewarded card that counts kRewardSeconds of real time down and raises the completion
// event only when it was watched through (closing it early raises nothing). One card is open at
// a time; while one is, it takes every touch. The banner takes none. Events go out through the delivery rule.
class HouseAds : public AdService {
public:
    static constexpr float kCloseDelay = 3;
    static constexpr float kRewardSeconds = 5;
    enum class Card { None, Interstitial, Rewarded };

    explicit HouseAds(std::string moreGames = {}, std::string rateUs = {})
        : moreGames_(std::move(moreGames)), rateUs_(std::move(rateUs)) {}
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    void initialize(bool consent) override;
    void registerTestDevice(const std::string&) override {}
    void showBanner(int placement) override;
    void hideBanner() override { banner_ = false; }
    void showInterstitial(int placement) override;
    void loadRewardedVideo(int) override {}
    void showRewardedVideo(int placement) override;
    std::string moreGamesUrl() const override { return moreGames_; }
    std::string rateUsUrl() const override { return rateUs_; }

    Overlay* overlay() override { return &screen_; }

    bool initialized() const { return initialized_; }
    bool consent() const { return consent_; }
    bool bannerShown() const { return banner_; }
    Card card() const { return card_; }
    int cardPlacement() const { return placement_; }
    bool closeShown() const;
    // Whole seconds left on the rewarded card's countdown, as shown.
    int secondsLeft() const;
    // Where the close button and the banner are on a screen of this size (pixels, top left).
    static ScreenRect closeRect(vec2 screenSize);
    static ScreenRect bannerRect(vec2 screenSize);
    static ScreenRect cardRect(vec2 screenSize);

private:
    // The cards and the banner on the screen, drawn and touched through the engine's overlays.
    class Screen : public Overlay {
    public:
        explicit Screen(HouseAds& ads) : ads_(ads) {}
        bool touch(const Touch& t, vec2 screenSize) override { return ads_.touch(t, screenSize); }
        void draw(RenderList& out) override { ads_.draw(out); }
        void tick(float realDt) override { ads_.tick(realDt); }

    private:
        HouseAds& ads_;
    };
    bool touch(const Touch& t, vec2 screenSize);
    void draw(RenderList& out);
    void tick(float realDt);
    void open(Card c, int placement);
    Screen screen_{*this};

    std::string moreGames_, rateUs_;
    bool initialized_ = false;
    bool consent_ = false;
    bool banner_ = false;
    Card card_ = Card::None;
    int placement_ = -1;
    float open_ = 0;  // real seconds the card has been up
    bool watched_ = false;
    bool closePressed_ = false;
};

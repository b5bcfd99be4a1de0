/*
 * Runs an ad provider as a small state machine. The show calls set a banner flag or open a single
 * card; tick ages that card, touch closes it and draw paints whatever the state says. None of the
 * show calls has an effect until initialize has run. Touch and draw take the close button from the
 * same static function, so the picture and the hit area agree at any screen size.
 */
#include "platform/services/HouseAds.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderList.h"
#include "platform/ui/UiLayout.h"

void HouseAds::initialize(bool consent) {
    // House ads need nothing from outside: ready at once, reported on the main loop.
    consent_ = consent;
    // A repeated call still updates the consent but does not deliver the success event again.
    if (initialized_) return;
    initialized_ = true;
    deliver(&AdService::initializationSucceeded);
}

void HouseAds::showBanner(int) {
    if (initialized_) banner_ = true;
}

void HouseAds::showInterstitial(int placement) {
    if (initialized_) open(Card::Interstitial, placement);
}

void HouseAds::showRewardedVideo(int placement) {
    if (initialized_) open(Card::Rewarded, placement);
}

void HouseAds::open(Card c, int placement) {
    if (card_ != Card::None) return;  // the player is looking at one already
    card_ = c;
    placement_ = placement;
    // Time, reward and press start afresh, so nothing left from the previous card counts for this
    // one.
    open_ = 0;
    watched_ = false;
    closePressed_ = false;
}

bool HouseAds::closeShown() const {
    if (card_ == Card::Interstitial) return open_ >= kCloseDelay;
    return card_ == Card::Rewarded;  // a rewarded card may always be given up
}

int HouseAds::secondsLeft() const {
    if (card_ != Card::Rewarded || watched_) return 0;
    // Rounding up keeps 1 on show until the time has fully passed: 4.2 seconds open leaves 0.8,
    // shown as 1.
    return static_cast<int>(std::ceil(std::max(0.f, kRewardSeconds - open_)));
}

void HouseAds::tick(float realDt) {
    if (card_ == Card::None) return;
    open_ += std::max(0.f, realDt);
    if (card_ == Card::Rewarded && !watched_ && open_ >= kRewardSeconds) {
        // Set before delivery so that later ticks skip this branch; the card itself stays open
        // until the player closes it.
        watched_ = true;
        deliver(&AdService::rewardedVideoCompleted);
    }
}

ScreenRect HouseAds::cardRect(vec2 s) {
    const float w = s.x * 0.7f, h = s.y * 0.7f;
    return {{(s.x - w) / 2, (s.y - h) / 2}, {(s.x + w) / 2, (s.y + h) / 2}};
}

ScreenRect HouseAds::closeRect(vec2 s) {
    ScreenRect card = cardRect(s);
    // A height of 720 gives a side of 57.6 pixels; below a height of 300 the minimum of 24 takes
    // over.
    const float side = std::max(24.f, s.y * 0.08f);
    return {{card.max.x - side - 8, card.min.y + 8}, {card.max.x - 8, card.min.y + 8 + side}};
}

ScreenRect HouseAds::bannerRect(vec2 s) {
    // On 1280x720 the strip is 873.6 pixels wide and 72 high; a narrow screen limits it to its own
    // width.
    const float w = std::min(s.x, s.y * 728.f / 720.f * 1.2f), h = s.y * 0.1f;
    return {{(s.x - w) / 2, s.y - h}, {(s.x + w) / 2, s.y}};
}

bool HouseAds::touch(const Touch& t, vec2 s) {
    if (card_ != Card::None) {
        const bool onClose = closeShown() && closeRect(s).contains(t.position);
        // A press has to begin on the visible button, so a finger already down when the button
        // appears does not close the card.
        if (t.phase == TouchPhase::Began) closePressed_ = onClose;
        if (t.phase == TouchPhase::Ended && onClose && closePressed_) {
            card_ = Card::None;
            closePressed_ = false;
        }
        if (t.phase == TouchPhase::Cancelled) closePressed_ = false;
        return true;  // a card is modal
    }
    // The strip has nothing to open, so it lets touches through to the controls it may overlap.
    return false;
}

void HouseAds::draw(RenderList& out) {
    const vec2 s = out.screenSize;
    auto rect = [&](ScreenRect r, Color c) {
        UiRect u;
        u.min = r.min;
        u.max = r.max;
        u.color = c;
        out.ui.push_back(u);
    };
    auto text = [&](ScreenRect r, std::string t, float size) {
        UiRect u;
        u.kind = UiRect::Kind::Text;
        u.min = r.min;
        u.max = r.max;
        u.text = std::move(t);
        u.fontSize = size;
        out.ui.push_back(u);
    };
    // An open card hides the strip without clearing its flag, so it comes back when the card
    // closes.
    if (banner_ && card_ == Card::None) {
        ScreenRect b = bannerRect(s);
        rect(b, {0.95f, 0.75f, 0.1f, 1});
        text(b, "New routes every week!", b.size().y * 0.4f);
    }
    if (card_ == Card::None) return;
    rect({{0, 0}, s}, {0, 0, 0, 0.6f});
    ScreenRect c = cardRect(s);
    rect(c, {0.16f, 0.3f, 0.55f, 1});
    if (card_ == Card::Interstitial) {
        text(c, "Night routes are coming soon!", s.y * 0.06f);
    } else {
        const int left = secondsLeft();
        text(c, left > 0 ? "Reward in " + std::to_string(left) : "Reward earned!", s.y * 0.07f);
    }
    if (closeShown()) {
        ScreenRect x = closeRect(s);
        rect(x, {0.9f, 0.9f, 0.9f, 1});
        text(x, "X", x.size().y * 0.7f);
    }
}

#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Event.h"

class Overlay;

// The advertising mediation SDK as the game uses it. Calls are fire-and-forget; results come
// back as events on the main loop.
//
// Delivery rule for adapters: an SDK may call back on any thread, but the game's handlers run
// only on the main loop. An adapter therefore never raises the events itself; it hands them to
// deliver(), which posts them to the engine (Engine::post, safe from any thread) to be raised
// with the next frame's events. The engine connects itself when it takes the service.
class AdService {
public:
    // Queues the raising of one of the two events on the main loop.
    using Poster = std::function<void(Event AdService::*)>;

    virtual ~AdService() = default;
    virtual void initialize(bool consent) = 0;
    virtual void registerTestDevice(const std::string& id) = 0;
    virtual void showBanner(int placement) = 0;
    virtual void hideBanner() = 0;
    virtual void showInterstitial(int placement) = 0;
    virtual void loadRewardedVideo(int placement) = 0;
    virtual void showRewardedVideo(int placement) = 0;
    virtual std::string moreGamesUrl() const = 0;
    virtual std::string rateUsUrl() const = 0;
    // What the service draws on the screen itself (an ad card), shown above every scene for the
    // engine's whole life; none for an SDK that draws its own.
    virtual Overlay* overlay() { return nullptr; }

    void setPoster(Poster p) { poster_ = std::move(p); }

    Event initializationSucceeded;
    Event rewardedVideoCompleted;

protected:
    // Raises `e` on the main loop. Without an engine (a service tested alone) it is raised at
    // once, on the caller's thread.
    void deliver(Event AdService::*e) {
        if (poster_)
            poster_(e);
        else
            (this->*e).raise();
    }

private:
    Poster poster_;
};

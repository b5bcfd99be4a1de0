#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

class Engine;

// One screen's side of the rewarded-video protocol, shared by every screen that pays for one:
// it listens for completions while its component is enabled, arms the reward before asking for
// a show, and accepts a completion only as the answer to the latest request, which must be its
// own (a stray completion, or one for a video asked for elsewhere since, pays nothing here).
class RewardedRequest {
public:
    // From onEnable: preloads a video when the ad SDK is up and calls `pay` on the owner for
    // each completion while it lives.
    template <class T>
    void listen(T& owner, int placement, void (T::*pay)()) {
        preload(owner, placement);
        if (subscribed_) return;
        Ref<T> self(&owner);
        subscribe(owner, [self, pay] {
            if (T* o = self.get()) (o->*pay)();
        });
    }
    // From onDisable.
    void stopListening(Component& owner);
    // Clears the reward flag and asks for the show; false while the ad SDK is not up.
    bool ask(Component& owner, int placement);
    // True once, for the completion of this screen's own latest request; marks it rewarded.
    bool claim();

private:
    void preload(Component& owner, int placement);
    void subscribe(Component& owner, std::function<void()> fn);
    Event::Token token_ = 0;
    bool subscribed_ = false;
    int request_ = 0;  // number of the latest show asked for from here; 0: none
};

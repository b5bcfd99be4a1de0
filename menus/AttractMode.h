#pragma once
#include <memory>

#include "menus/IdleTimer.h"
#include "platform/core/Ref.h"
#include "platform/services/ProgressStore.h"
#include "platform/render/Overlay.h"

class Autopilot;
class DemoFingers;
class Engine;
class Scene;

// The menu's demo: after kIdleSeconds without input on the main menu at rest, a random
// unlocked level is played by the autopilot under a "Demo: touch to play" line; its hands are
// fingers on the input device, so its moves reach the controls as a player's touches do. Any input ends it at once and
// brings the main menu back. The whole demo runs on a sandbox of the progress store, so it cannot change the player's
// progress. An overlay, so it lives across the scenes it passes through; the caller adds it to the engine and keeps it
// alive while the engine runs (it removes itself when it goes). Its fingers are the engine's input filter
// (EngineConfig::inputFilter), put there before the engine is made.
class AttractMode : public Overlay {
public:
    static constexpr float kIdleSeconds = 30;
    // A finished level stays on show this long before the menu comes back.
    static constexpr float kEndSeconds = 4;
    static constexpr const char* kLine = "Demo: touch to play";
    static constexpr int kMainMenuScene = 1, kLoadingScene = 4, kGameplayScene = 5;
    // Where the line shows on a 1280 x 720 screen: half its width, its top and its bottom.
    static constexpr vec3 kBand{230, 150, 200};

    AttractMode(Engine& engine, std::shared_ptr<DemoFingers> fingers);
    ~AttractMode() override;
    AttractMode(const AttractMode&) = delete;
    AttractMode& operator=(const AttractMode&) = delete;

    void tick(float realDt) override;
    bool touch(const Touch&, vec2) override;
    void draw(RenderList& out) override;

    bool playing() const { return state_ != State::Menu; }
    // The global level the demo plays (or last played); -1 before the first.
    int level() const { return level_; }
    float idleSeconds() const { return idle_.idle(); }
    // The main menu shows its main panel only: no dialogue, help, reward or settings open.
    static bool menuAtRest(const Scene& scene);

private:
    enum class State { Menu, Demo, Leaving };
    void begin();
    void leave();

    Engine& engine_;
    std::shared_ptr<DemoFingers> fingers_;  // the engine's input filter
    IdleTimer idle_{kIdleSeconds};
    State state_ = State::Menu;
    std::unique_ptr<ProgressStore::Sandbox> sandbox_;
    Ref<Autopilot> pilot_;
    float ended_ = 0;  // real seconds since the autopilot's level ended
    int level_ = -1;
    int savedLevel_ = 0, savedMode_ = 0;  // the player's choice on the level map, given back
};

#pragma once
#include <string>

#include "platform/core/Component.h"

class Registry;

// A weather or smoke effect (rain, snow). It keeps its playing state and how long it has been
// playing; the desktop renderer draws the particles from that. Hiding its object stops it and
// showing it again starts it anew when `playOnAwake` is set.
class ParticleSystem : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::string effect;        // the look: "rain", "snow", ...
    float emissionRate = 100;  // particles per second
    bool playOnAwake = true;

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    // Scaled seconds since the last play; 0 while stopped.
    float time() const { return time_; }

    void onEnable() override;
    void onDisable() override;
    void update(float dt) override;

private:
    bool playing_ = false;
    float time_ = 0;
};

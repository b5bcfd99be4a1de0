/*
 * Keeps a playing flag and a clock that update advances only while playing; disabling the
 * component resets both.
 */
#include "platform/media/ParticleSystem.h"
#include "platform/scene/Registry.h"

void ParticleSystem::play() {
    // Calling play while already running keeps the clock going instead of restarting the effect.
    if (playing_) return;
    playing_ = true;
    time_ = 0;
}

void ParticleSystem::stop() {
    playing_ = false;
    time_ = 0;
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() { stop(); }

void ParticleSystem::update(float dt) {
    if (playing_) time_ += dt;
}

void ParticleSystem::bind(Registry& r) {
    r.add<ParticleSystem>("ParticleSystem")
        .field("effect", &ParticleSystem::effect)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("playOnAwake", &ParticleSystem::playOnAwake);
}

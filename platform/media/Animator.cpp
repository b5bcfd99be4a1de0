/*
 * Keeps the name and start time of the current clip, a bounded list of started clips with counts
 * beside it, and a map of float parameters. Nothing here advances or ends a clip: it stays current
 * until another play or a stop, and readers work out progress from the start time.
 */
#include "platform/media/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EngineCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"

bool Animator::play(const std::string& clipName) {
    if (clipName.empty() || (!clips.empty() && std::find(clips.begin(), clips.end(), clipName) == clips.end())) {
        if (Scene* s = gameObject().scene())
            s->core().log().error(gameObject().path() + ": Animator has no clip '" + clipName + "'");
        return false;
    }
    current_ = clipName;
    // Without a scene there is no clock to read, so the previous start time stays.
    if (Scene* s = gameObject().scene()) clipStart_ = s->core().time().time;
    // Dropping the oldest entry keeps the list within its limit; playCounts_ still includes the
    // dropped plays.
    if (played_.size() >= kPlayedLimit) played_.erase(played_.begin());
    played_.push_back(clipName);
    ++playCounts_[clipName];
    return true;
}

void Animator::stop() { current_.clear(); }

size_t Animator::playCount(const std::string& clipName) const {
    auto it = playCounts_.find(clipName);
    return it == playCounts_.end() ? 0 : it->second;
}

void Animator::setFloat(const std::string& name, float v) {
    // A NaN would poison every blend the renderer makes from it.
    params_[name] = std::isfinite(v) ? v : 0.f;
}

float Animator::getFloat(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0.f : it->second;
}

void Animator::bind(Registry& r) {
    r.add<Animator>("Animator").field("controller", &Animator::controller).field("clips", &Animator::clips);
}

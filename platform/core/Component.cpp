/*
 * Keeps a component's timed routines and its enabled state. startRoutine takes over a coroutine
 * and arms its wait against the engine's clocks; runRoutines then resumes those that are due and
 * arms them again until they finish. Switching a component on or off is passed on to the owning
 * object, which decides which life hooks follow.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

Component::~Component() { destroyRoutines(); }

Scene& Component::scene() const { return *owner_->scene(); }
Engine& Component::engine() const { return owner_->scene()->engine(); }
EngineCore& Component::core() const { return owner_->scene()->core(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored first because updateComponentLife reads it; a component without an owner just keeps
    // the flag.
    enabled_ = on;
    if (owner_) owner_->updateComponentLife(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !destroying() && !owner_->destroying();
}

void Component::startRoutine(Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (h.done() || !owner_ || !owner_->activeInHierarchy()) {
        // Finished synchronously, or started on an inactive object: nothing to keep.
        h.destroy();
        return;
    }
    routines_.push_back({h, false});
    if (Scene* s = owner_->scene()) s->routinesPending_ = true;
    armWait(routines_.back());
}

void Component::stopAllRoutines() {
    if (walking_) {
        // A routine of ours is running right now: it cannot be destroyed under its own feet.
        for (auto& r : routines_) r.cancelled = true;
        return;
    }
    destroyRoutines();
}

size_t Component::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r.cancelled) ++n;
    return n;
}

void Component::destroyRoutines() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
}

// The frame is noted so that runRoutines holds the routine back until a later frame, even for a
// wait of zero seconds. A wait of 0.5 armed at time 2.0 gets the deadline 2.5.
void Component::armWait(RoutineEntry& entry) {
    auto& w = entry.handle.promise().wait;
    const Time& t = core().time();
    w.armed = true;
    w.frame = t.frameCount;
    if (w.kind == Routine::WaitKind::Seconds)
        w.deadline = t.time + w.duration;
    else if (w.kind == Routine::WaitKind::RealSeconds)
        w.deadline = t.unscaledTime + w.duration;
}

void Component::runRoutines() {
    if (routines_.empty()) return;
    const Time& t = core().time();
    constexpr double kEps = 1e-6;
    walking_ = true;
    // Only the routines present when the walk began; ones started meanwhile wait a frame.
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        if (routines_[i].cancelled) continue;
        auto& w = routines_[i].handle.promise().wait;
        if (w.frame >= t.frameCount) continue;
        bool due = false;
        switch (w.kind) {
            case Routine::WaitKind::Seconds: due = t.time + kEps >= w.deadline; break;
            case Routine::WaitKind::RealSeconds: due = t.unscaledTime + kEps >= w.deadline; break;
            case Routine::WaitKind::NextFrame: due = true; break;
            case Routine::WaitKind::Until: due = !w.until || w.until(); break;
            case Routine::WaitKind::None: due = true; break;
        }
        if (!due) continue;
        Routine::Handle h = routines_[i].handle;
        // The routine may start others and so reallocate routines_: the handle is a copy, and the
        // entry is looked up by index again afterwards.
        h.resume();
        if (!h.done() && !routines_[i].cancelled) armWait(routines_[i]);
    }
    walking_ = false;
    // Drop finished and cancelled routines.
    size_t keep = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto& r = routines_[i];
        if (r.cancelled || r.handle.done()) {
            r.handle.destroy();
        } else {
            // Survivors slide down in order: with B finished, A, B, C becomes A, C and keep ends
            // at 2.
            routines_[keep++] = r;
        }
    }
    routines_.resize(keep);
}

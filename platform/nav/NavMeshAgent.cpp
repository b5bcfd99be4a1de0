#include "platform/nav/NavMeshAgent.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/nav/SceneNavigation.h"
#include "platform/scene/Registry.h"
#include "platform/nav/NavWorld.h"

namespace {
bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Further than this from where the crowd left it, the object was moved by code.
constexpr float kMovedBy = 1e-3f;
}  // namespace

bool NavMeshAgent::setDestination(vec3 target) {
    if (!finite(target)) return false;
    if (inCrowd()) {
        if (!crowd().setDestination(id_, target)) return false;
        destination_ = target;
        hasDestination_ = true;
        destinationDirty_ = false;
        return true;
    }
    destination_ = target;
    hasDestination_ = true;
    destinationDirty_ = true;  // handed over when the agent joins the crowd
    return true;
}

bool NavMeshAgent::inCrowd() const { return id_ >= 0 && joined_ == gameObject().scene(); }

NavWorld& NavMeshAgent::crowd() const { return joined_->system<SceneNavigation>().world(); }

float NavMeshAgent::remainingDistance() const {
    if (!inCrowd()) return hasDestination_ ? glm::length(destination_ - gameObject().position()) : 0.f;
    return crowd().remainingDistance(id_);
}

bool NavMeshAgent::arrived() const { return inCrowd() && crowd().arrived(id_); }

void NavMeshAgent::stop() {
    hasDestination_ = false;
    destinationDirty_ = false;
    if (inCrowd()) crowd().stop(id_);
}

void NavMeshAgent::setSpeed(float s) {
    if (!std::isfinite(s)) return;
    speed = s < 0 ? 0.f : s;
    if (inCrowd()) crowd().setSpeed(id_, speed);
}

void NavMeshAgent::onEnable() { scene().system<SceneNavigation>().addAgent(this); }

void NavMeshAgent::onDisable() {
    if (Scene* s = gameObject().scene()) s->system<SceneNavigation>().removeAgent(this);
    leave();
}

void NavMeshAgent::leave() {
    if (inCrowd()) crowd().removeAgent(id_);
    id_ = -1;
    joined_ = nullptr;
    destinationDirty_ = hasDestination_;
}

void NavMeshAgent::rejoin() {
    // The old crowd is gone (with its scene, or rebuilt): nothing to remove there.
    id_ = -1;
    joined_ = nullptr;
    destinationDirty_ = hasDestination_;
    scene().system<SceneNavigation>().addAgent(this);
}

void NavMeshAgent::syncToCrowd() {
    NavWorld& nav = scene().system<SceneNavigation>().world();
    if (!nav.ready()) return;
    GameObject& obj = gameObject();
    if (id_ >= 0 && !inCrowd()) rejoin();
    if (id_ < 0) {
        id_ = nav.addAgent(obj.position(), speed, radius, acceleration);
        if (id_ < 0) return;  // off the mesh (or the crowd is full): it stays where it is
        joined_ = &scene();
        written_ = nav.position(id_);
    } else if (glm::distance(obj.position(), written_) > kMovedBy) {
        // Put where code moved it; off the mesh it keeps walking from where it was.
        if (nav.setPosition(id_, obj.position())) written_ = nav.position(id_);
    }
    const float wanted = speed > 0 && std::isfinite(speed) ? speed : 0.f;  // the field is authored or set directly
    if (nav.speed(id_) != wanted) nav.setSpeed(id_, wanted);
    if (nav.avoidance(id_) != avoidance) nav.setAvoidance(id_, avoidance);
    if (destinationDirty_) {
        destinationDirty_ = false;
        if (!nav.setDestination(id_, destination_)) hasDestination_ = false;
    }
}

void NavMeshAgent::syncFromCrowd() {
    if (!inCrowd()) return;
    NavWorld& nav = crowd();
    GameObject& obj = gameObject();
    written_ = nav.position(id_);
    obj.setPosition(written_);
    // Only on the way to a destination: a stopped, arrived or pushed agent keeps its heading.
    if (!updateRotation || !nav.hasPath(id_)) return;
    vec3 v = nav.velocity(id_);
    v.y = 0;
    if (glm::dot(v, v) > 0.01f) obj.setRotation(glm::quatLookAtLH(glm::normalize(v), kUp));
}

void NavMeshAgent::bind(Registry& r) {
    r.add<NavMeshAgent>("NavMeshAgent")
        .field("speed", &NavMeshAgent::speed)
        .field("radius", &NavMeshAgent::radius)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("avoidance", &NavMeshAgent::avoidance)
        .field("updateRotation", &NavMeshAgent::updateRotation);
}

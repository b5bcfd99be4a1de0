/*
 * Links a scene object to its agent in the navigation crowd. Until syncToCrowd obtains an id,
 * speed and target are only kept here; afterwards the setters also pass them straight to the
 * NavWorld. The scene calls syncToCrowd before the crowd step and syncFromCrowd after it.
 */
#include "platform/NavMeshAgent.h"

#include "platform/GameObject.h"
#include "platform/NavWorld.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

bool NavMeshAgent::setDestination(vec3 target) {
    destination_ = target;
    hasDestination_ = true;
    if (id_ >= 0) return scene().nav().setDestination(id_, target);
    destinationDirty_ = true;  // handed over when the agent joins the crowd
    return true;
}

float NavMeshAgent::remainingDistance() const {
    // Outside the crowd this is the straight line to the target.
    if (id_ < 0) return hasDestination_ ? glm::length(destination_ - gameObject().position()) : 0.f;
    return scene().nav().remainingDistance(id_);
}

void NavMeshAgent::setSpeed(float s) {
    speed = s;
    if (id_ >= 0) scene().nav().setSpeed(id_, s);
}

void NavMeshAgent::onEnable() { scene().addNavAgent(this); }

void NavMeshAgent::onDisable() {
    scene().removeNavAgent(this);
    if (id_ >= 0) scene().nav().removeAgent(id_);
    id_ = -1;
    // Enabling again creates a new crowd agent, so the old target has to be sent once more.
    destinationDirty_ = hasDestination_;
}

void NavMeshAgent::syncToCrowd() {
    NavWorld& nav = scene().nav();
    if (!nav.ready()) return;
    if (id_ < 0) {
        id_ = nav.addAgent(gameObject().position(), speed, radius, acceleration);
        if (id_ < 0) return;  // off the mesh: it stays where it is
    }
    // speed is a public field, so direct writes are picked up here.
    if (nav.speed(id_) != speed) nav.setSpeed(id_, speed);
    if (destinationDirty_) {
        destinationDirty_ = false;
        nav.setDestination(id_, destination_);
    }
}

void NavMeshAgent::syncFromCrowd() {
    if (id_ < 0) return;
    NavWorld& nav = scene().nav();
    GameObject& obj = gameObject();
    obj.setPosition(nav.position(id_));
    vec3 v = nav.velocity(id_);
    v.y = 0;
    // At speeds up to 0.1 the old heading stays, as normalising a zero vector would give NaN.
    if (glm::dot(v, v) > 0.01f) obj.setRotation(glm::quatLookAtLH(glm::normalize(v), kUp));
}

#pragma once
#include "platform/Component.h"
#include "platform/Math.h"

// Walkable ground for navigation: the top face of a box (local size, centred on the object).
class NavSurface : public Component {
public:
    vec3 size{10, 0.2f, 10};
};

// An agent of the scene's navigation crowd. Joins the crowd once the scene's navigation mesh
// exists; its position is written back to the object every frame after update.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float radius = 0.4f;
    float acceleration = 8;

    bool setDestination(vec3 target);
    vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    float remainingDistance() const;
    void setSpeed(float s);
    float getSpeed() const { return speed; }
    bool onNavMesh() const { return id_ >= 0; }

    void onEnable() override;
    void onDisable() override;
    // Called by the scene after update: joins the crowd if needed, syncs speed and position.
    void syncFromCrowd();
    void syncToCrowd();

private:
    int id_ = -1;
    vec3 destination_{0};
    bool hasDestination_ = false;
    bool destinationDirty_ = false;
};

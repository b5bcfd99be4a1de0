#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Registry;

class NavWorld;
class Scene;

// An agent of the scene's navigation crowd. It joins the crowd on the first frame the scene's
// navigation mesh exists and its object stands on it; from then on the crowd moves it and its
// position (and heading, while it walks to a destination) is written back to the object every
// frame after update. Moving the object from code puts the agent there. When the mesh is
// rebuilt the agent joins the new one where it stands, with its destination and speed.
class NavMeshAgent : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    float speed = 3.5f;  // top speed, units per second
    float radius = 0.4f;
    float acceleration = 8;
    // Steers round other agents. Off, it keeps its line and only collisions keep it out of
    // others (cars queue behind a stopped car instead of swerving round it).
    bool avoidance = true;
    // Turns the object to face the way it walks. Off, code owns the object's rotation.
    bool updateRotation = true;

    // Walks to the nearest point of the mesh to `target`. False when the agent is in the crowd
    // and the target is off the mesh or out of reach (its current walk then goes on). Before
    // it joins, the destination is kept and handed over then.
    bool setDestination(vec3 target);
    vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    // Along the path while walking, 0 when standing; before it joins, the straight distance.
    float remainingDistance() const;
    // Reached the last destination and not sent on since.
    bool arrived() const;
    // Stands still where it is and forgets its destination; the object's rotation is left as
    // it is (it is not turned while it slows down or is pushed).
    void stop();
    void setSpeed(float s);
    float getSpeed() const { return speed; }
    bool onNavMesh() const { return inCrowd(); }

    void onEnable() override;
    void onDisable() override;

    // Navigation steps, called by the scene: before the crowd moves (join, speed, destination,
    // moves made from code) and after it (write the new placement back).
    void syncToCrowd();
    void syncFromCrowd();
    // The scene's crowd is a new one (a kept object in a newly loaded scene, or the mesh was
    // rebuilt): join it afresh on the next step, keeping destination and speed.
    void rejoin();

private:
    bool inCrowd() const;
    NavWorld& crowd() const;
    void leave();
    Scene* joined_ = nullptr;  // the scene whose crowd holds id_
    int id_ = -1;
    vec3 destination_{0};
    vec3 written_{0};  // where syncFromCrowd last put the object
    bool hasDestination_ = false;
    bool destinationDirty_ = false;
};

#pragma once
#include "platform/core/Component.h"

class Registry;

class VehicleControls;
class TutorialHandling;

// On the bus's collider: turns trigger contacts into bus events by the other object's tag.
class CollisionDetection : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<VehicleControls> controls;
    Ref<TutorialHandling> tutorial_handling;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // Turn zone index of a tag: 0 "Forward_Left" .. 3 "Back_Right", -1 for any other tag.
    static int turnIndex(const std::string& tag);

    // The tutorial's line at a forward turn, by the zone's side.
    static constexpr const char* kSteerLeftNow = "Slow down, then steer left into the turn now";
    static constexpr const char* kSteerRightNow = "Slow down, then steer right into the turn now";
};

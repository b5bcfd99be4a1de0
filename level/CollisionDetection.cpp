/*
 * Passes trigger contacts on to VehicleControls and, in level 0, to the tutorial, choosing the
 * call by the other object's tag. start finds both receivers on the \"EventHandling\" object, and
 * the handlers check each one before use, so a scene without them still runs. A turn zone is
 * reported on entry and again on exit, where the turn is judged first and cleared second.
 */
#include "level/CollisionDetection.h"

#include <string>

#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Collider.h"
#include "platform/ui/Text.h"
#include "route/CrossFunctionality.h"
#include "route/TutorialHandling.h"
#include "platform/scene/Registry.h"

namespace {
// The position in this list is the zone index handed to turnHandling, and onTriggerEnter takes 0
// as forward left and 1 as forward right. Changing the order changes both.
const char* const kTurnTags[] = {"Forward_Left", "Forward_Right", "Back_Left", "Back_Right"};
}

int CollisionDetection::turnIndex(const std::string& tag) {
    for (int i = 0; i < 4; ++i)
        if (tag == kTurnTags[i]) return i;
    return -1;
}

void CollisionDetection::start() {
    GameObject* events = scene().find("EventHandling");
    if (!events) {
        engine().log().error("CollisionDetection: no object named \"EventHandling\" in the scene");
        return;
    }
    controls = events->getComponent<VehicleControls>();
    tutorial_handling = events->getComponent<TutorialHandling>();
    if (!controls) engine().log().error("CollisionDetection: \"EventHandling\" has no VehicleControls");
}

void CollisionDetection::onTriggerEnter(Collider& other) {
    const std::string& tag = other.gameObject().tag();
    bool player = gameObject().compareTag("Player");
    VehicleControls* vc = controls.get();
    int turn = turnIndex(tag);
    bool tutorialLevel = LevelSelection::current_level == 0;

    if (player && vc) {
        if (turn >= 0)
            vc->turnHandling(true, turn);
        else if (tag == "Finish")
            vc->Stop();
        else if (tag == "OtherBus" && !other.gameObject().getComponent<CrossFunctionality>())
            // A crossing bus's body; its front sensor only halts it short of the bus.
            vc->violate(FailCause::CrossingBus);
    }
    // A bay contact goes to one receiver only: the tutorial in level 0, VehicleControls in the
    // other levels. Unlike the block above, this does not ask for the \"Player\" tag.
    if (tag == "Park") {
        if (!tutorialLevel) {
            if (vc) vc->ParkingNotify(true);
        } else if (TutorialHandling* t = tutorial_handling.get()) {
            t->Park();
        }
    }
    // Only the forward zones, 0 and 1, have a lesson. The text is set before SteeringInteract so
    // the prompt already names the right side.
    if (tutorialLevel && (turn == 0 || turn == 1))
        if (TutorialHandling* t = tutorial_handling.get()) {
            // The lesson's line says which way this zone turns.
            if (Text* line = t->steering_right ? t->steering_right->getComponent<Text>() : nullptr)
                line->text = turn == 0 ? kSteerLeftNow : kSteerRightNow;
            t->SteeringInteract();
        }
}

void CollisionDetection::onTriggerExit(Collider& other) {
    int turn = turnIndex(other.gameObject().tag());
    if (turn < 0 || !gameObject().compareTag("Player")) return;
    if (VehicleControls* vc = controls.get()) {
        // Judge the turn while the zone is still recorded, then clear it.
        vc->Crash();
        vc->turnHandling(false, turn);
    }
}

void CollisionDetection::bind(Registry& r) {
    r.add<CollisionDetection>("CollisionDetection")
        .field("controls", &CollisionDetection::controls)
        .field("tutorial_handling", &CollisionDetection::tutorial_handling);
}

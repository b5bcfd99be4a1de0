/*
 * Moves the map background with the finger. A touch that begins casts a sphere into the scene and,
 * on an object tagged "BackGround", records where the object and the finger are; later moves place
 * the object from those two points until the touch ends or is cancelled. The state is shared by
 * all touches, so a new one replaces the drag in progress.
 */
#include "menus/Drag.h"

#include <algorithm>

#include "menus/MapEventsHandling.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"
#include "platform/scene/Collider.h"

void Drag::update(float) {
    Camera* cam = Camera::main(scene());
    if (!cam) return;
    const Pointer& pointer = engine().pointer();
    auto pointerWorld = [&] { return cam->screenToWorldPoint(pointer.position(), 0, pointer.screenSize()); };
    for (const Touch& t : engine().input().touches) {
        switch (t.phase) {
            case TouchPhase::Began: {
                // Every touch starts afresh: a state left from a lost touch must not drag from here.
                draggingMode = false;
                auto cast =
                    scene().system<PhysicsWorld>().sphereCast(cam->screenPointToRay(t.position, pointer.screenSize()), kCastRadius);
                if (!cast || !cast->collider) break;
                hit = cast->collider;
                GameObject& target = cast->collider->gameObject();
                if (!target.compareTag("BackGround")) break;
                gameObjectTodrag = &target;
                GOcenter = target.position();
                touchPosition = pointerWorld();
                // Keeps the grabbed point under the finger instead of snapping the object's centre
                // to it. With the centre at x 2 and the finger at 3, offset is 1; a move to 5 puts
                // the centre at 4.
                offset = touchPosition - GOcenter;
                // The target is already recorded by now, so draggingMode alone decides whether
                // moves have an effect.
                if (MapEventsHandling::inTouchRegion(touchPosition)) draggingMode = true;
                break;
            }
            case TouchPhase::Moved: {
                GameObject* target = gameObjectTodrag.get();
                if (!draggingMode || !target) break;
                touchPosition = pointerWorld();
                newGOCenter = touchPosition - offset;
                // Only the placed position is clamped: a wanted x of 8 stops at 6. z stays as it
                // was when the touch began.
                target->setPosition(
                    {std::clamp(newGOCenter.x, kMinX, kMaxX), std::clamp(newGOCenter.y, kMinY, kMaxY), GOcenter.z});
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Cancelled:  // a cancelled touch would otherwise leave the map stuck to the next one
                draggingMode = false;
                break;
            case TouchPhase::Stationary: break;
        }
    }
}

void Drag::bind(Registry& r) {
    r.add<Drag>("Drag");
}

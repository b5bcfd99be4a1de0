/*
 * Turns touches that have just begun into onPointerDown calls by casting a ray and climbing from
 * the hit collider to the first object with live handlers. It reads the overUi marks, so
 * UiInput::dispatch must have run on the same frame first.
 */
#include "platform/ui/WorldPointer.h"

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/scene/Collider.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/core/Input.h"

void WorldPointer::dispatch(Scene& scene, const InputFrame& frame) {
    for (const Touch& t : frame.touches) {
        if (t.phase != TouchPhase::Began || t.overUi) continue;
        Camera* cam = Camera::main(scene);
        // Without a main camera no touch can be cast, so the remaining ones are dropped as well.
        if (!cam) return;
        auto hit = scene.system<PhysicsWorld>().raycast(cam->screenPointToRay(t.position, frame.screenSize));
        if (!hit || !hit->collider) continue;
        PointerEvent e{t.id, t.position, hit->collider, hit->point, hit->distance};
        for (GameObject* o = &hit->collider->gameObject(); o; o = o->parent()) {
            // Handles, since a handler may destroy its neighbours or switch objects off.
            std::vector<Ref<Component>> live;
            for (Component* c : o->getComponents<Component>())
                if (dynamic_cast<PointerDownHandler*>(c) && c->isActiveAndEnabled()) live.emplace_back(c);
            if (live.empty()) continue;
            for (auto& c : live)
                if (Component* alive = c.get(); alive && alive->isActiveAndEnabled())
                    dynamic_cast<PointerDownHandler*>(alive)->onPointerDown(e);
            // The climb ends here even if the first handler switched the others off, so one touch
            // reaches the handlers of one object only.
            break;
        }
    }
}

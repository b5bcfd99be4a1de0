/*
 * Turns a press on the map into a call of LevelSelect. A ray from the main camera has to hit a
 * collider tagged "Level", the pressed point has to lie in the touch region, and the object's name
 * then gives the level. A failed test ends the handling without a selection. start looks up the
 * LevelSelection that receives the result.
 */
#include "menus/MapEventsHandling.h"

#include <charconv>
#include <string>

#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/scene/PhysicsWorld.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"
#include "platform/scene/Collider.h"
#include "platform/ui/WorldPointer.h"

namespace {
// A marker's name as its level: plain decimal digits, 0 to 19.
bool levelOf(const std::string& name, int& out) {
    if (name.empty()) return false;
    const char* end = name.data() + name.size();
    // from_chars stops at the first character it cannot use, so "7a" leaves p short of end and
    // fails, while "07" is read as 7. out may have been written even when the result is false.
    auto [p, ec] = std::from_chars(name.data(), end, out);
    return ec == std::errc() && p == end && out >= 0 && out <= LevelSelection::kLastLevel;
}
}  // namespace

void MapEventsHandling::start() {
    if (GameObject* o = scene().find("EventHandling")) level_selection = o->getComponent<LevelSelection>();
    if (!level_selection) engine().log().error("MapEventsHandling: no LevelSelection on \"EventHandling\"");
}

void MapEventsHandling::onPointerDown(const PointerEvent&) {
    const Pointer& pointer = engine().pointer();
    if (!pointer.down()) return;
    Camera* cam = Camera::main(scene());
    if (!cam) return;
    auto cast = scene().system<PhysicsWorld>().raycast(cam->screenPointToRay(pointer.position(), pointer.screenSize()));
    if (!cast || !cast->collider || !cast->collider->gameObject().compareTag("Level")) return;
    // Recorded before the region and name tests, so hit can hold a marker that was not selected.
    hit = cast->collider;
    const vec3 world = cam->screenToWorldPoint(pointer.position(), 0, pointer.screenSize());
    if (!inTouchRegion(world)) return;
    const std::string& name = cast->collider->gameObject().name();
    // Parsed into a local, so a bad name leaves level at its last good value.
    int value = -1;
    if (!levelOf(name, value)) {
        engine().log().error("MapEventsHandling: marker \"" + name + "\" is not a level number 0 to 19; ignored");
        return;
    }
    level = value;
    if (LevelSelection* ls = level_selection.get()) ls->LevelSelect(level);
}

void MapEventsHandling::bind(Registry& r) {
    r.add<MapEventsHandling>("MapEventsHandling");
}

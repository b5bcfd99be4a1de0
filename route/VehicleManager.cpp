/*
 * Brings the player's bus into the level in two phases. Awake reads the saved bus number,
 * activates that model and sets its materials from the upgrade record with the same index; start
 * later places the bus on its path for the current layout. Problems are logged, and whatever does
 * not depend on the missing piece still goes ahead.
 */
#include "route/VehicleManager.h"

#include <string>

#include "menus/LevelSelection.h"
#include "menus/StringEx.h"
#include "platform/runtime/Engine.h"
#include "platform/media/Material.h"
#include "platform/paths/PathFollower.h"
#include "platform/paths/RoutePath.h"
#include "game/BusPaint.h"
#include "platform/services/ProgressStore.h"
#include "platform/scene/Registry.h"
#include "menus/Upgrade.h"
#include "menus/UpgradeCodec.h"

// Null both for a number outside the list and for an empty entry, so callers need a single check.
// It relies on bus_index, which awake must have read first.
GameObject* VehicleManager::chosenBus() {
    if (bus_index < 0 || bus_index >= static_cast<int>(buses.size())) return nullptr;
    return buses[bus_index].get();
}

// Before any start: the level scripts look the bus up by its tag when they start.
void VehicleManager::awake() {
    bus_index = engine().store().getInt("Bus");
    const std::string who = "VehicleManager: bus " + std::to_string(bus_index);
    GameObject* bus = chosenBus();
    if (!bus) {
        engine().log().error(who + " has no model in buses; no bus is shown");
        return;
    }
    bus->setActive(true);

    // Only the upper bound needs testing, as chosenBus has already refused a negative index.
    if (bus_index >= static_cast<int>(upgrade.size())) {
        engine().log().error(who + " has no upgrade record; it keeps its authored paint");
        return;
    }
    const Upgrade& look = upgrade[bus_index];
    // The key ends in the bus number, "BusUpgrade2" for bus 2. A stored text other than "Upgraded"
    // counts as stock.
    const bool upgraded = engine().store().getString("BusUpgrade" + std::to_string(bus_index)) == "Upgraded";
    // A record without colour texts takes the paint the garage shows the bus in.
    const std::string& text = upgraded ? look._hexColor : look.orignalColor;
    if (Material* paint = look.ColorChangeMat.get())
        paint->color = StringEx::ToColor(text.empty() ? BusPaint::of(bus_index, upgraded) : text, engine().log());
    // Independent of the colour above: a record may set either material and leave the other out.
    if (Material* side = look.TextureChangeMat.get())
        side->mainTexture = upgraded ? look.sideTexture : look.orginalSideTexture;
}

void VehicleManager::start() {
    GameObject* bus = chosenBus();
    if (!bus) return;
    bus->setActive(true);
    // Indexes positions, which has 10 entries by default, so layouts 0 to 9 pass the range test
    // below unless the scene gives a shorter list.
    const int level = LevelSelection::current_level;
    PathFollower* follower = bus->getComponent<PathFollower>();
    if (!follower) {
        engine().log().error("VehicleManager: bus " + std::to_string(bus_index) + " has no path follower");
    } else if (level < 0 || level >= static_cast<int>(positions.size())) {
        engine().log().error("VehicleManager: no start position for layout " + std::to_string(level));
    } else {
        follower->placeAt(positions[level]);
    }
}

void VehicleManager::bind(Registry& r) {
    r.add<VehicleManager>("VehicleManager")
        .field("positions", &VehicleManager::positions)
        .field("buses", &VehicleManager::buses)
        .field("upgrade", &VehicleManager::upgrade);
}

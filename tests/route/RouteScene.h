#pragma once
#include <string>

#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "platform/scene/Registry.h"
#include "route/PickPassenger.h"
#include "support/GameStatics.h"
#include "support/Harness.h"

// Pieces of the fixture scenes of the route tests: the level's script object, the control and
// dialogue canvases in the child orders the level controller addresses, and small builders.
namespace route_scene {

inline Json object(const std::string& name, Json extra = Json::object()) {
    Json o = {{"name", name}};
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}

inline Json hidden(const std::string& name, Json extra = Json::object()) {
    extra["active"] = false;
    return object(name, std::move(extra));
}

// A walking figure tagged "Passenger" as the stations have them: agent, animator, trigger and
// its walking script (`script`, a component entry).
inline Json walker(const std::string& name, vec3 at, Json script) {
    return object(name, {{"tag", "Passenger"},
                         {"position", {at.x, at.y, at.z}},
                         {"components",
                          {{{"type", "NavMeshAgent"}, {"speed", 3.0}},
                           {{"type", "Animator"}},
                           {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.3}, {"center", {0, 0.5, 0}}},
                           std::move(script)}}});
}

inline Json trigger(Json size) { return {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", size}}; }

// "Controls": 0 top bar, 1 driving controls, 2 station buttons (0 door open, 1 door close).
inline Json controls() {
    return object("Controls", {{"children",
                                {object("Top"), object("Driving"),
                                 object("Station", {{"children", {hidden("DoorOpen"), hidden("DoorClose")}}})}}});
}

// "Dialogues": panels 0 to 8, all hidden; the failed panel holds its two reasons.
inline Json dialogues() {
    Json panels = Json::array();
    for (int i = 0; i < 9; ++i) {
        Json p = hidden("Panel" + std::to_string(i));
        if (i == 1) p["children"] = {object("A"), object("B"), object("C")};
        if (i == 2) p["children"] = {object("Reasons", {{"children", {hidden("Crash"), hidden("Violation")}}})};
        panels.push_back(p);
    }
    return object("Dialogues", {{"children", panels}});
}

inline std::string sceneText(const Json& objects) { return Json{{"scene", "route"}, {"objects", objects}}.dump(); }

// Fresh process-wide state for every test.
inline void resetStatics() { resetGameStatics(); }

}  // namespace route_scene

#pragma once
#include <string>

#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "tests/route/RouteScene.h"

// Pieces of the traffic and world fixtures: the level's script object with the level
// controller, the bus controller and the tutorial; the screen's traffic-light indicator; the
// player's bus on a straight route, parked far from everything.
namespace traffic_scene {

using route_scene::hidden;
using route_scene::object;
using route_scene::trigger;

// "EventHandling", the canvases and the bus. `extra` is appended to the scene's objects.
inline std::string levelScene(const Json& extra) {
    Json objects = {
        object("EventHandling", {{"components",
                                  {{{"type", "GameManager"}, {"trafficSignalUI", "/Canvas/Signal"}},
                                   {{"type", "VehicleControls"}, {"manager", "/EventHandling:GameManager"}},
                                   {{"type", "TutorialHandling"},
                                    {"vehicle_control", "/EventHandling:VehicleControls"},
                                    {"traffic_rules", "/Canvas/TrafficRules"}}}}}),
        object("Canvas", {{"children",
                           {hidden("Signal", {{"children", {hidden("Red"), hidden("Amber"), hidden("Green")}}}),
                            hidden("TrafficRules")}}}),
        route_scene::controls(),
        route_scene::dialogues(),
        object("Route",
               {{"components", Json::array({{{"type", "RoutePath"}, {"points", {{0, 0, -500}, {0, 0, 500}}}}})}}),
        object("Bus", {{"tag", "Bus"},
                       {"components", Json::array({{{"type", "MotorController"}, {"path", "/Route:RoutePath"}}})},
                       {"children",
                        {object("Body", {{"tag", "Player"},
                                         {"components", {trigger({2, 2, 2}), {{"type", "CollisionDetection"}}}}})}}}),
    };
    for (auto& o : extra) objects.push_back(o);
    return route_scene::sceneText(objects);
}

// Index of a renderer's material in `list`, -1 when it is none of them.
inline int materialIndex(const MeshRenderer* r, const std::vector<Ref<Material>>& list) {
    if (!r) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && r->material == list[i].get()) return static_cast<int>(i);
    return -1;
}

}  // namespace traffic_scene

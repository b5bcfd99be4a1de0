/*
 * Takes a car round a closed loop. Start lists the path's children as waypoints and picks the
 * first goal; update then measures the distance to that goal, steps the index on arrival and gives
 * the agent its destination. Without an agent or waypoints, update returns at once.
 */
#include "route/TrafficAI.h"

#include "platform/runtime/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

void TrafficAI::start() {
    agent = gameObject().getComponent<NavMeshAgent>();
    targets.clear();
    if (GameObject* p = path.get()) {
        const size_t n = p->childCount();
        // Driving backwards only reverses the list, so the rest of the code can count upward: 4
        // children with path_forward false are stored as 3, 2, 1, 0.
        for (size_t i = 0; i < n; ++i) targets.emplace_back(p->child(path_forward ? i : n - 1 - i));
    }
    if (!agent || targets.empty()) {
        engine().log().error("TrafficAI '" + gameObject().path() +
                             "': needs its NavMeshAgent and a path with at least one waypoint; the car stands");
        return;
    }
    const vec3 from = gameObject().position();
    for (size_t i = 0; i < targets.size(); ++i) {
        distance = glm::distance(from, targets[i]->position());
        if (distance < min) {  // a tie keeps the earlier waypoint
            min = distance;
            minimmum_distance_point = static_cast<int>(i);
        }
    }
    // The nearest waypoint may lie behind the car, so the one after it becomes the goal, wrapping
    // at the end: nearest 1 of 4 gives 2, nearest 3 gives 0.
    index = minimmum_distance_point + 1 >= static_cast<int>(targets.size()) ? 0 : minimmum_distance_point + 1;
}

void TrafficAI::update(float /*dt*/) {
    NavMeshAgent* a = agent.get();
    const int n = static_cast<int>(targets.size());
    if (!a || n == 0) return;
    if (index < 0 || index >= n) index = 0;
    GameObject* goal = targets[index].get();
    if (!goal) return;  // a waypoint removed at run time: the car keeps its last leg
    distance = glm::distance(a->gameObject().position(), goal->position());
    if (distance < kReachedDistance) ++index;
    // Must wrap before the lookup below, which would otherwise read one past the end.
    if (index == n) index = 0;
    if (GameObject* next = targets[index].get()) a->setDestination(next->position());
}

void TrafficAI::bind(Registry& r) {
    r.add<TrafficAI>("TrafficAI")
        .field("path", &TrafficAI::path)
        .field("path_forward", &TrafficAI::path_forward)
        .field("index", &TrafficAI::index);
}

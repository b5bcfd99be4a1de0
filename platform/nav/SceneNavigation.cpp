#include "platform/nav/SceneNavigation.h"

#include <algorithm>

#include "platform/core/EngineCore.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"

void SceneNavigation::onLoaded() {
    // Agents kept from the previous scene were in its crowd, which went with it.
    for (NavMeshAgent* a : scene_.findObjectsOfType<NavMeshAgent>())
        if (a->isActiveAndEnabled() && std::find(agents_.begin(), agents_.end(), a) == agents_.end()) a->rejoin();
    build();
}

void SceneNavigation::build() {
    dirty_ = false;
    std::vector<std::pair<vec3, vec3>> boxes;
    for (NavSurface* s : scene_.findObjectsOfType<NavSurface>()) {
        if (!s->enabled()) continue;
        const GameObject& o = s->gameObject();
        // World bounds of the (possibly turned) box; walkable ground is authored level.
        vec3 half = glm::abs(s->size * o.lossyScale()) * 0.5f;
        vec3 lo(1e30f), hi(-1e30f);
        for (int i = 0; i < 8; ++i) {
            vec3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
            vec3 w = o.position() + o.rotation() * corner;
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        boxes.emplace_back((lo + hi) * 0.5f, hi - lo);
    }
    const bool had = world_.ready();
    std::string error;
    if (boxes.empty()) {
        world_.clear();
    } else if (!world_.buildFromBoxes(boxes, NavWorld::Settings{}, error)) {
        scene_.core().log().error("Navigation mesh of scene '" + scene_.name() + "' was not built: " + error);
        // Ground that was hidden must not stay walkable: better no mesh than a stale one.
        world_.clear();
    }
    if (!had && !world_.ready()) return;
    // The old crowd went with the old mesh; each agent joins the new one where it stands.
    auto list = agents_;
    for (NavMeshAgent* a : list)
        if (!a->destroying()) a->rejoin();
}

void SceneNavigation::addAgent(NavMeshAgent* a) {
    if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
}

void SceneNavigation::removeAgent(NavMeshAgent* a) {
    for (size_t i = 0; i < agents_.size(); ++i)
        if (agents_[i] == a) {
            agents_[i] = agents_.back();
            agents_.pop_back();
            return;
        }
}

void SceneNavigation::run(float dt) {
    // Any number of surface changes since the last step cost one rebuild, before the crowd moves.
    if (dirty_) build();
    if (agents_.empty() || !world_.ready()) return;
    // A sync calls no game code, but an agent may rejoin and so change the list.
    auto list = agents_;
    for (NavMeshAgent* a : list)
        if (!a->destroying()) a->syncToCrowd();
    world_.update(dt);
    // Agents marked for destruction this frame stay where they are until they go.
    for (NavMeshAgent* a : list)
        if (!a->destroying() && !a->gameObject().destroying()) a->syncFromCrowd();
}

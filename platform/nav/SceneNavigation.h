#pragma once
#include <vector>

#include "platform/core/SceneSystem.h"
#include "platform/nav/NavWorld.h"

class Scene;
class NavMeshAgent;

// A scene's navigation: its mesh, built from the scene's walkable surfaces, and the agents of
// its crowd. The scene calls in at load and once a frame; surfaces and agents report changes.
class SceneNavigation : public SceneSystem {
public:
    explicit SceneNavigation(Scene& scene) : scene_(scene) {}

    NavWorld& world() { return world_; }

    // After a load: agents kept from the previous scene join afresh, and the mesh is built.
    void onLoaded();
    void sceneLoaded() override { onLoaded(); }
    // The walkable surfaces changed: the mesh is rebuilt once, before the next crowd step.
    void markDirty() { dirty_ = true; }
    // Agents of the crowd, kept by the agents themselves while they are enabled.
    void addAgent(NavMeshAgent* a);
    void removeAgent(NavMeshAgent* a);
    // Rebuilds the mesh if the surfaces changed, moves the crowd one frame and writes agent
    // positions back to their objects.
    void run(float dt);

private:
    void build();

    Scene& scene_;
    NavWorld world_;
    std::vector<NavMeshAgent*> agents_;
    bool dirty_ = false;
};

#pragma once

class GameObject;

// A system a scene carries (physics, navigation): made by the runtime floor, which knows its
// type; the scene only keeps it, tells it of kept objects and of a finished load, and hands it
// out by type (Scene::system<T>).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // A tree kept from the previous scene arrived, already awake.
    virtual void adoptKept(GameObject&) {}
    // The scene's objects are all in place after a load.
    virtual void sceneLoaded() {}
};

namespace scene_systems {
int nextId();
// A small number per system type, the same in every library of the program.
template <class T>
int idOf() {
    static const int id = nextId();
    return id;
}
}  // namespace scene_systems

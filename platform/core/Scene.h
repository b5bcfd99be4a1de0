#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EngineCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneSystem.h"

class PhysicsWorld;

// One loaded scene: owns its root objects, walks their components in frame order and
// destroys what was marked for destruction at the end of the frame.
class Scene {
public:
    Scene(EngineCore& core, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The log, clocks and random source every floor may use.
    EngineCore& core() const { return core_; }
    // The whole engine, for game code (platform/runtime/Engine.h).
    Engine& engine() const { return core_.engine(); }
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }

    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Places a built tree at the end of the root list and activates it.
    GameObject& adoptRoot(std::unique_ptr<GameObject> root);
    // Places several trees, then activates them: hooks run once all of them are in place.
    void adoptRoots(std::vector<std::unique_ptr<GameObject>> roots);
    // A tree kept from the previous scene: already awake and enabled, so no hooks run again.
    void adoptKept(std::unique_ptr<GameObject> root);
    // Hands out the roots marked persistent, for the next scene.
    std::vector<std::unique_ptr<GameObject>> takePersistentRoots();
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Active objects only. A name with a leading '/' is a path from the root.
    GameObject* find(const std::string& nameOrPath) const;
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    // Path lookup that sees inactive objects too (used by the loader and tests).
    GameObject* findPath(const std::string& path) const;
    template <class T>
    T* findObjectOfType() const {
        for (Component* c : components_)
            if (c && !c->destroying() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && !c->destroying() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    // Live components that asked to be findable (Component::findable_) and are a T, in the
    // order they were registered; sortInTreeOrder puts them in the order a tree walk meets them.
    template <class T>
    std::vector<T*> findables() {
        prune(findables_);
        std::vector<T*> out;
        for (const HookEntry& e : findables_.items)
            if (e.c && e.c->live_ && !e.c->destroying())
                if (auto* t = dynamic_cast<T*>(e.c)) out.push_back(t);
        return out;
    }
    template <class T>
    void sortInTreeOrder(std::vector<T*>& list) const {
        std::vector<std::pair<std::vector<size_t>, T*>> keyed;
        keyed.reserve(list.size());
        for (T* c : list) keyed.emplace_back(treePlace(*c), c);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
    }

    // Deferred to the end of the frame; child indices close up then.
    void destroy(GameObject& obj);
    void destroy(Component& c);
    size_t objectCount() const;
    // Changes whenever objects or components join, leave, move in the tree, or go live or quiet:
    // what walks the tree to build a list (the UI's draw order) rebuilds it only then. Two scenes
    // never share a value.
    uint64_t treeVersion() const { return treeVersion_; }
    // True while the scene is being torn down: no trigger exits are sent then.
    bool unloading() const { return unloading_; }

    // The systems this scene carries (physics, navigation), by type; the runtime attaches them
    // when it makes the scene, before any object is placed.
    template <class T>
    T& system() const {
        return static_cast<T&>(*systems_[static_cast<size_t>(scene_systems::idOf<T>())]);
    }
    // The physics system by its old name, for programs outside the tree built against the engine;
    // instantiated only where PhysicsWorld's header is included.
    template <class T = PhysicsWorld>
    T& physics() const {
        return system<T>();
    }
    template <class T>
    T& addSystem(std::unique_ptr<T> s) {
        T& ref = *s;
        const auto id = static_cast<size_t>(scene_systems::idOf<T>());
        if (systems_.size() <= id) systems_.resize(id + 1);
        systems_[id] = std::move(s);
        return ref;
    }

    // After a load: the systems see the finished scene (the navigation mesh is built).
    void onLoaded();

    // Frame steps, called by the engine in its frame order.
    void runStarts();
    void runFixedUpdate();
    void runUpdate(float dt);
    void runRoutines();
    void runLateUpdate();
    void flushDestroyed();

private:
    friend class GameObject;
    friend class Component;
    // Hook lists: the live components whose class overrides one hook, in registration order.
    // A component that goes quiet stays listed until the next prune, so a walk never shifts
    // under itself; one that goes live mid-walk is put in its place, and reached this walk if
    // that place is still ahead.
    struct HookEntry {
        uint64_t seq;
        Component* c;  // null once unregistered
    };
    struct HookList {
        uint8_t bit = 0;
        std::vector<HookEntry> items;
        size_t quiet = 0;   // entries that may be dead, for the prune
        size_t cursor = 0;  // entry being called while walking
        bool walking = false;
    };
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    // Hook list bookkeeping as a component goes live or quiet.
    void componentLive(Component& c);
    void componentQuiet(Component& c);
    void listIn(HookList& list, Component& c);
    void prune(HookList& list);
    template <class F>
    void walk(HookList& list, F&& f);
    void compact();
    // Root index, child indices down to the object, then the component's index on it.
    std::vector<size_t> treePlace(const Component& c) const;
    void tearDown(GameObject& obj);
    // onDisable and onDestroy of a component going away, once; false when it went already.
    bool retire(Component& c);
    void flushPass();
    template <class F>
    void forLive(F&& f);

    EngineCore& core_;
    int buildIndex_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;  // flat walk list; null entries are compacted
    size_t nulls_ = 0;
    uint64_t nextSeq_ = 1;
    HookList updates_{kHookUpdate, {}}, fixedUpdates_{kHookFixedUpdate, {}}, lateUpdates_{kHookLateUpdate, {}};
    static constexpr uint8_t kListFindable = 8;  // a listed_ bit beside the three hook lists
    HookList findables_{kListFindable, {}};
    bool unloading_ = false;
    uint64_t treeVersion_;
    void treeChanged() { ++treeVersion_; }
    bool startsPending_ = false;    // a component went live that has not started
    bool routinesPending_ = false;  // some component may hold waits
    std::vector<Ref<GameObject>> doomedObjects_;
    std::vector<Ref<Component>> doomedComponents_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
};

#include "platform/Scene.h"

#include <algorithm>
#include <functional>

#include "platform/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(engine),
      buildIndex_(buildIndex),
      name_(std::move(name)),
      physics_(std::make_unique<PhysicsWorld>()),
      nav_(std::make_unique<NavWorld>()) {}

Scene::~Scene() {
    unloading_ = true;
    // Unloading: every live component is disabled and destroyed, as at a destruction.
    for (auto& r : roots_) tearDown(*r);
    roots_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    if (parent) return parent->createChild(std::move(name));
    return adoptRoot(std::make_unique<GameObject>(std::move(name)));
}

GameObject& Scene::adoptRoot(std::unique_ptr<GameObject> root) {
    GameObject& ref = *root;
    ref.parent_ = nullptr;
    roots_.push_back(std::move(root));
    ref.setScene(this);
    ref.activeInHierarchy_ = false;
    ref.refreshActive(true);
    return ref;
}

void Scene::adoptKept(std::unique_ptr<GameObject> root) {
    GameObject& ref = *root;
    roots_.push_back(std::move(root));
    ref.setScene(this);
}

std::vector<std::unique_ptr<GameObject>> Scene::takePersistentRoots() {
    std::vector<std::unique_ptr<GameObject>> out;
    for (auto it = roots_.begin(); it != roots_.end();) {
        if ((*it)->persistent() && !(*it)->destroying()) {
            for (auto& c : (*it)->components_) unregisterComponent(c.get());
            std::function<void(GameObject&)> unreg = [&](GameObject& o) {
                for (auto& ch : o.children_) {
                    for (auto& c : ch->components_) unregisterComponent(c.get());
                    unreg(*ch);
                }
            };
            unreg(**it);
            out.push_back(std::move(*it));
            it = roots_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

namespace {
template <class Pred>
GameObject* findFirst(const std::vector<std::unique_ptr<GameObject>>& list, Pred&& pred) {
    for (auto& o : list) {
        if (!o->activeInHierarchy() || o->destroying()) continue;
        if (pred(*o)) return o.get();
        if (auto* f = findFirst(o->children(), pred)) return f;
    }
    return nullptr;
}
template <class Pred>
void findEvery(const std::vector<std::unique_ptr<GameObject>>& list, Pred&& pred, std::vector<GameObject*>& out) {
    for (auto& o : list) {
        if (!o->activeInHierarchy() || o->destroying()) continue;
        if (pred(*o)) out.push_back(o.get());
        findEvery(o->children(), pred, out);
    }
}
}  // namespace

GameObject* Scene::findPath(const std::string& path) const {
    std::string p = path;
    if (!p.empty() && p[0] == '/') p.erase(0, 1);
    size_t slash = p.find('/');
    std::string head = p.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != head || r->destroying()) continue;
        if (slash == std::string::npos) return r.get();
        if (auto* f = r->findChild(p.substr(slash + 1))) return f;
    }
    return nullptr;
}

GameObject* Scene::find(const std::string& nameOrPath) const {
    if (!nameOrPath.empty() && nameOrPath[0] == '/') {
        GameObject* o = findPath(nameOrPath);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    return findFirst(roots_, [&](const GameObject& o) { return o.name() == nameOrPath; });
}

GameObject* Scene::findWithTag(const std::string& tag) const {
    return findFirst(roots_, [&](const GameObject& o) { return o.tag() == tag; });
}

std::vector<GameObject*> Scene::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    findEvery(roots_, [&](const GameObject& o) { return o.tag() == tag; }, out);
    return out;
}

void Scene::destroy(GameObject& obj) {
    if (obj.destroying_) return;
    obj.destroying_ = true;
    doomedObjects_.emplace_back(&obj);
}

void Scene::destroy(Component& c) {
    if (c.destroying_) return;
    doomedComponents_.emplace_back(&c);
    // Marked at the flush; until then it keeps running this frame, as the object does.
}

size_t Scene::objectCount() const {
    size_t n = 0;
    std::function<void(const GameObject&)> count = [&](const GameObject& o) {
        ++n;
        for (auto& c : o.children()) count(*c);
    };
    for (auto& r : roots_) count(*r);
    return n;
}

void Scene::unregisterComponent(Component* c) {
    // Walk from the back: recent components are the likeliest to go.
    for (size_t i = components_.size(); i-- > 0;)
        if (components_[i] == c) {
            components_[i] = nullptr;
            ++nulls_;
            return;
        }
}

void Scene::compact() {
    if (nulls_ == 0) return;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    nulls_ = 0;
}

template <class F>
void Scene::forLive(F&& f) {
    // Components added during the walk wait for the next step.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->live_ && !c->destroying_) f(*c);
    }
}

void Scene::runStarts() {
    forLive([](Component& c) {
        if (!c.started_) {
            c.started_ = true;
            c.start();
        }
    });
}

void Scene::runFixedUpdate() {
    forLive([](Component& c) {
        if (c.started_) c.fixedUpdate();
    });
}

void Scene::runUpdate(float dt) {
    forLive([dt](Component& c) {
        if (c.started_) c.update(dt);
    });
}

void Scene::runRoutines() {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && !c->routines_.empty() && c->owner_->activeInHierarchy()) c->runRoutines();
    }
}

void Scene::runLateUpdate() {
    forLive([](Component& c) {
        if (c.started_) c.lateUpdate();
    });
}

void Scene::tearDown(GameObject& obj) {
    obj.destroying_ = true;
    for (auto& ch : obj.children_) tearDown(*ch);
    for (auto& c : obj.components_) {
        c->stopAllRoutines();
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        c->destroying_ = true;
    }
}

void Scene::flushDestroyed() {
    // Single components first; their objects may be going too.
    auto comps = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || c->destroying_) continue;
        c->stopAllRoutines();
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        c->destroying_ = true;
        GameObject& owner = *c->owner_;
        unregisterComponent(c);
        auto& list = owner.components_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == c) {
                list.erase(it);
                break;
            }
    }
    // Objects: hooks may queue more destruction, which is taken in the same flush.
    while (!doomedObjects_.empty()) {
        auto objs = std::move(doomedObjects_);
        doomedObjects_.clear();
        for (auto& ref : objs) {
            GameObject* o = ref.get();
            if (!o) continue;  // already gone with an ancestor
            tearDown(*o);
            auto& list = o->parent_ ? o->parent_->children_ : roots_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == o) {
                    list.erase(it);
                    break;
                }
        }
    }
    compact();
}

void Scene::onLoaded() {}

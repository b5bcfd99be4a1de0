#include "platform/core/Scene.h"

#include <algorithm>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(engine),
      buildIndex_(buildIndex),
      name_(std::move(name)),
      physics_(std::make_unique<PhysicsWorld>()),
      nav_(std::make_unique<NavWorld>()) {}

Scene::~Scene() {
    unloading_ = true;
    // Unloading: every live component is disabled and destroyed, as at a destruction. Index
    // loop: a hook may still create objects, which go as well.
    for (size_t i = 0; i < roots_.size(); ++i) tearDown(*roots_[i]);
    // Nothing walks the list any more; dropping it now spares every component a search.
    components_.clear();
    nulls_ = 0;
    roots_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    if (parent) return parent->createChild(std::move(name));
    return adoptRoot(std::make_unique<GameObject>(std::move(name)));
}

GameObject& Scene::adoptRoot(std::unique_ptr<GameObject> root) {
    GameObject& ref = *root;
    std::vector<std::unique_ptr<GameObject>> one;
    one.push_back(std::move(root));
    adoptRoots(std::move(one));
    return ref;
}

void Scene::adoptRoots(std::vector<std::unique_ptr<GameObject>> roots) {
    // Every object is placed and flagged active before the first hook runs, so that an awake
    // can find any object of the scene, wherever it comes in the file.
    std::vector<Ref<GameObject>> placed;
    for (auto& r : roots) {
        GameObject& ref = *r;
        ref.parent_ = nullptr;
        roots_.push_back(std::move(r));
        ref.setScene(this);
        ref.markActive(true);
        placed.emplace_back(&ref);
    }
    for (auto& p : placed)
        if (GameObject* o = p.get()) o->wakeTree();
}

void Scene::adoptKept(std::unique_ptr<GameObject> root) {
    GameObject& ref = *root;
    roots_.push_back(std::move(root));
    ref.setScene(this);
    physics_->adoptFrom(ref);
    // Its waits and any unstarted components carry on here.
    startsPending_ = true;
    routinesPending_ = true;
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
    // From now on lookups no longer see it and it gets no more calls; it goes at the flush.
    c.destroying_ = true;
    doomedComponents_.emplace_back(&c);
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
    // Most frames nothing new went live: skip the walk. Whatever goes live during it sets the
    // flag again and starts next frame, as before.
    if (!startsPending_) return;
    startsPending_ = false;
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
    if (!routinesPending_) return;  // no waits anywhere: nothing to walk
    routinesPending_ = false;
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // A component marked for destruction gets no more calls, its waits included.
        if (c && !c->routines_.empty() && !c->destroying_ && c->owner_->activeInHierarchy()) c->runRoutines();
        if (c && !c->routines_.empty()) routinesPending_ = true;
    }
}

void Scene::runLateUpdate() {
    forLive([](Component& c) {
        if (c.started_) c.lateUpdate();
    });
}

void Scene::tearDown(GameObject& obj) {
    obj.destroying_ = true;
    // Index loops: a hook may add children or components to a dying object; they go too.
    for (size_t i = 0; i < obj.children_.size(); ++i) tearDown(*obj.children_[i]);
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (c->gone_) continue;
        c->gone_ = true;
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
    // Destruction hooks may queue more of it, which goes in the same flush. The pass cap only
    // keeps a hook that dooms what it creates from holding the frame for ever.
    for (int pass = 0; pass < 64 && (!doomedComponents_.empty() || !doomedObjects_.empty()); ++pass)
        flushPass();
    compact();
}

void Scene::flushPass() {
    // Single components first; their objects may be going too.
    auto comps = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || c->gone_) continue;
        c->gone_ = true;
        c->stopAllRoutines();
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        GameObject& owner = *c->owner_;
        unregisterComponent(c);
        auto& list = owner.components_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == c) {
                list.erase(it);
                break;
            }
    }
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

void Scene::onLoaded() {
    // Agents kept from the previous scene were in its crowd, which went with it.
    for (NavMeshAgent* a : findObjectsOfType<NavMeshAgent>())
        if (a->isActiveAndEnabled() && std::find(agents_.begin(), agents_.end(), a) == agents_.end()) a->rejoin();
    buildNav();
}

void Scene::buildNav() {
    navDirty_ = false;
    std::vector<std::pair<vec3, vec3>> boxes;
    for (NavSurface* s : findObjectsOfType<NavSurface>()) {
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
    const bool had = nav_->ready();
    std::string error;
    if (boxes.empty()) {
        nav_->clear();
    } else if (!nav_->buildFromBoxes(boxes, NavWorld::Settings{}, error)) {
        engine_.log().error("Navigation mesh of scene '" + name_ + "' was not built: " + error);
        // Ground that was hidden must not stay walkable: better no mesh than a stale one.
        nav_->clear();
    }
    if (!had && !nav_->ready()) return;
    // The old crowd went with the old mesh; each agent joins the new one where it stands.
    auto list = agents_;
    for (NavMeshAgent* a : list)
        if (!a->destroying()) a->rejoin();
}

void Scene::addNavAgent(NavMeshAgent* a) {
    if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
}

void Scene::removeNavAgent(NavMeshAgent* a) {
    for (size_t i = 0; i < agents_.size(); ++i)
        if (agents_[i] == a) {
            agents_[i] = agents_.back();
            agents_.pop_back();
            return;
        }
}

void Scene::runNavigation(float dt) {
    // Any number of surface changes since the last step cost one rebuild, before the crowd moves.
    if (navDirty_) buildNav();
    if (agents_.empty() || !nav_->ready()) return;
    // A sync calls no game code, but an agent may rejoin and so change the list.
    auto list = agents_;
    for (NavMeshAgent* a : list)
        if (!a->destroying()) a->syncToCrowd();
    nav_->update(dt);
    // Agents marked for destruction this frame stay where they are until they go.
    for (NavMeshAgent* a : list)
        if (!a->destroying() && !a->gameObject().destroying()) a->syncFromCrowd();
}

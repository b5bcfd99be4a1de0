#include "platform/core/Scene.h"

#include <algorithm>
#include <functional>


int scene_systems::nextId() {
    static int next = 0;
    return next++;
}

namespace {
uint64_t firstTreeVersion() {
    // Far apart per scene, so that a list built for one never passes for another's.
    static uint64_t scenes = 0;
    return ++scenes << 40;
}
}  // namespace

Scene::Scene(EngineCore& core, int buildIndex, std::string name)
    : core_(core), buildIndex_(buildIndex), name_(std::move(name)), treeVersion_(firstTreeVersion()) {}

Scene::~Scene() {
    unloading_ = true;
    // Unloading: every live component is disabled and destroyed, as at a destruction. Index
    // loop: a hook may still create objects, which go as well.
    for (size_t i = 0; i < roots_.size(); ++i) tearDown(*roots_[i]);
    // Nothing walks the list any more; dropping it now spares every component a search.
    components_.clear();
    nulls_ = 0;
    for (HookList* l : {&updates_, &fixedUpdates_, &lateUpdates_}) l->items.clear();
    roots_.clear();
    // Last made, first gone (navigation before physics).
    for (size_t i = systems_.size(); i-- > 0;) systems_[i].reset();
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
    for (auto& sys : systems_)
        if (sys) sys->adoptKept(ref);
    // Its waits and any unstarted components carry on here.
    startsPending_ = true;
    routinesPending_ = true;
}

std::vector<std::unique_ptr<GameObject>> Scene::takePersistentRoots() {
    treeChanged();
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
    findEvery(
        roots_, [&](const GameObject& o) { return o.tag() == tag; }, out);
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

void Scene::registerComponent(Component* c) {
    c->seq_ = nextSeq_++;
    c->listed_ = 0;
    components_.push_back(c);
    if (c->live_) componentLive(*c);  // kept from the previous scene, live already
}

void Scene::unregisterComponent(Component* c) {
    for (HookList* l : {&updates_, &fixedUpdates_, &lateUpdates_, &findables_}) {
        if (!(c->listed_ & l->bit)) continue;
        auto it = std::lower_bound(l->items.begin(), l->items.end(), c->seq_,
                                   [](const HookEntry& e, uint64_t s) { return e.seq < s; });
        if (it != l->items.end() && it->c == c) {
            it->c = nullptr;
            ++l->quiet;
        }
    }
    c->listed_ = 0;
    c->seq_ = 0;
    // Walk from the back: recent components are the likeliest to go.
    for (size_t i = components_.size(); i-- > 0;)
        if (components_[i] == c) {
            components_[i] = nullptr;
            ++nulls_;
            return;
        }
}

void Scene::componentLive(Component& c) {
    if (c.seq_ == 0) return;  // not registered here (yet)
    for (HookList* l : {&updates_, &fixedUpdates_, &lateUpdates_})
        if ((c.hooks_ & l->bit) && !(c.listed_ & l->bit)) listIn(*l, c);
    if (c.findable_ && !(c.listed_ & findables_.bit)) listIn(findables_, c);
}

void Scene::componentQuiet(Component& c) {
    for (HookList* l : {&updates_, &fixedUpdates_, &lateUpdates_, &findables_})
        if (c.listed_ & l->bit) ++l->quiet;
}

void Scene::listIn(HookList& l, Component& c) {
    c.listed_ |= l.bit;
    if (l.items.empty() || l.items.back().seq < c.seq_) {
        l.items.push_back({c.seq_, &c});
        return;
    }
    auto it = std::lower_bound(l.items.begin(), l.items.end(), c.seq_,
                               [](const HookEntry& e, uint64_t s) { return e.seq < s; });
    const size_t at = static_cast<size_t>(it - l.items.begin());
    l.items.insert(it, {c.seq_, &c});
    // Behind the entry being called: passed already, as it would have been in place.
    if (l.walking && at <= l.cursor) ++l.cursor;
}

void Scene::prune(HookList& l) {
    if (l.walking || l.quiet * 4 < l.items.size() + 16) return;
    size_t keep = 0;
    for (const HookEntry& e : l.items) {
        if (e.c && e.c->live_ && !e.c->destroying_) {
            l.items[keep++] = e;
        } else if (e.c) {
            e.c->listed_ &= static_cast<uint8_t>(~l.bit);
        }
    }
    l.items.resize(keep);
    l.quiet = 0;
}

std::vector<size_t> Scene::treePlace(const Component& c) const {
    std::vector<size_t> place;
    const GameObject& obj = c.gameObject();
    const auto& comps = obj.components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == &c) place.push_back(i);
    const GameObject* o = &obj;
    for (; o->parent(); o = o->parent()) place.push_back(static_cast<size_t>(o->siblingIndex()));
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == o) place.push_back(i);
    std::reverse(place.begin(), place.end());
    return place;
}

template <class F>
void Scene::walk(HookList& l, F&& f) {
    prune(l);
    // Components registered during the walk wait for the next one, as in the flat walk.
    const uint64_t limit = nextSeq_;
    l.walking = true;
    for (l.cursor = 0; l.cursor < l.items.size(); ++l.cursor) {
        const HookEntry e = l.items[l.cursor];
        if (e.seq >= limit) break;
        if (e.c && e.c->live_ && !e.c->destroying_) f(*e.c);
    }
    l.walking = false;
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
    walk(fixedUpdates_, [](Component& c) {
        if (c.started_) c.fixedUpdate();
    });
}

void Scene::runUpdate(float dt) {
    walk(updates_, [dt](Component& c) {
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
    walk(lateUpdates_, [](Component& c) {
        if (c.started_) c.lateUpdate();
    });
}

void Scene::tearDown(GameObject& obj) {
    obj.destroying_ = true;
    // Index loops: a hook may add children or components to a dying object; they go too.
    for (size_t i = 0; i < obj.children_.size(); ++i) tearDown(*obj.children_[i]);
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (retire(*c)) c->destroying_ = true;
    }
}

bool Scene::retire(Component& c) {
    if (c.gone_) return false;
    c.gone_ = true;
    c.stopAllRoutines();
    if (c.live_) {
        c.live_ = false;
        componentQuiet(c);
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    return true;
}

void Scene::flushDestroyed() {
    // Destruction hooks may queue more of it, which goes in the same flush. The pass cap only
    // keeps a hook that dooms what it creates from holding the frame for ever.
    for (int pass = 0; pass < 64 && (!doomedComponents_.empty() || !doomedObjects_.empty()); ++pass) flushPass();
    compact();
}

void Scene::flushPass() {
    treeChanged();
    // Single components first; their objects may be going too.
    auto comps = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || !retire(*c)) continue;
        GameObject& owner = *c->owner_;
        if (c->watchesHooks_ && owner.watchers_ > 0) --owner.watchers_;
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
    for (auto& sys : systems_)
        if (sys) sys->sceneLoaded();
}

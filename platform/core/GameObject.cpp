/*
 * Maintains the tree of scene objects: ownership, poses, active state and the life of attached
 * components. Poses are stored relative to the parent and world values are worked out by walking
 * up, while moves and changes of activity are passed down to the children. Hooks such as awake and
 * onEnable go through updateComponentLife, whether an object is switched, a component attached or
 * a tree woken. Trees can also be built detached, without hooks, and joined to a scene later.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then own components: mirrors construction.
    children_.clear();
    // The scene is handed raw pointers at registration, so each is withdrawn before its component
    // is freed.
    for (auto& c : components_)
        if (scene_) scene_->unregisterComponent(c.get());
    components_.clear();
}

GameObject* GameObject::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

int GameObject::siblingIndex() const {
    if (!parent_) return -1;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return -1;
}

// Walks one name per step, so "a/b" looks for a here and then b under it. Empty parts are skipped:
// "a//b" and "a/b/" find the same object, and an empty path gives this one. The first match among
// siblings is taken with no way back, even if only a later namesake has the rest of the path.
GameObject* GameObject::findChild(const std::string& path) const {
    const GameObject* cur = this;
    size_t pos = 0;
    while (cur && pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!part.empty()) {
            const GameObject* next = nullptr;
            for (auto& ch : cur->children_)
                if (ch->name_ == part && !ch->destroying()) {
                    next = ch.get();
                    break;
                }
            cur = next;
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const { return (parent_ ? parent_->path() : std::string()) + "/" + name_; }

GameObject& GameObject::createChild(std::string name) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *obj;
    ref.parent_ = this;
    hadChildren_ = true;
    children_.push_back(std::move(obj));
    // The scene comes before refreshActive, which treats an object without one as inactive.
    if (scene_) ref.setScene(scene_);
    ref.refreshActive(activeInHierarchy_);
    return ref;
}

void GameObject::setParent(GameObject* newParent) {
    if (newParent == parent_ || newParent == this) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The world pose is read while the old parent still applies; after relinking, the same local
    // values would mean another place.
    vec3 wp = position();
    quat wr = rotation();
    // A root outside any scene is owned by whoever built it; there is no list to move it from.
    if (!parent_ && !scene_) return;
    if (newParent && newParent->scene_ != scene_) return;
    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    if (!self) return;
    parent_ = newParent;
    if (newParent) {
        newParent->hadChildren_ = true;
        newParent->children_.push_back(std::move(self));
    }
    else
        scene_->roots_.push_back(std::move(self));
    scene_->treeChanged();
    // Converted through the new parent, so the object stays where it was in the world. Its local
    // scale is untouched, so lossyScale may differ afterwards.
    setPosition(wp);
    setRotation(wr);
    refreshActive(parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr);
}

vec3 GameObject::position() const { return parent_ ? parent_->transformPoint(localPos_) : localPos_; }

// Needs a parent; the world point is turned into that parent's space before it is stored.
void GameObject::setChildPosition(vec3 world) {
    localPos_ = parent_->inverseTransformPoint(world);
    moved();
}

quat GameObject::rotation() const { return parent_ ? parent_->rotation() * localRot_ : localRot_; }

void GameObject::setRotation(quat world) {
    localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
    moved();
}

vec3 GameObject::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

vec3 GameObject::transformPoint(vec3 local) const { return position() + rotation() * (lossyScale() * local); }

void GameObject::childPose(vec3& p, quat& r, vec3& s) const {
    parent_->worldPose(p, r, s);
    // Position goes first because it needs the parent's rotation and scale, which the next two
    // lines overwrite. Parent at x 10 with scale 2 and no rotation, local x 1: world x is 12.
    p = p + r * (s * localPos_);
    r = r * localRot_;
    s = s * localScale_;
}

void GameObject::notifyMoved() {
    if (watcher_) {
        watcher_->objectMoved(*this, watchId_);
        if (manyWatches_)
            for (size_t i = 0; i < moreWatches_.size(); ++i) moreWatches_[i].who->objectMoved(*this, moreWatches_[i].id);
    }
    for (auto& ch : children_) ch->notifyMoved();
}

void GameObject::addWatcher(TransformWatcher& w, int id) {
    if (!watcher_) {
        watcher_ = &w;
        watchId_ = id;
        return;
    }
    moreWatches_.push_back({&w, id});
    manyWatches_ = true;
}

void GameObject::removeWatcher(TransformWatcher& w, int id) {
    if (watcher_ == &w && watchId_ == id) {
        if (moreWatches_.empty()) {
            watcher_ = nullptr;
            watchId_ = 0;
        } else {
            // The last extra watch moves into the first slot, so an empty watcher_ means there are
            // no watches at all; notifyMoved relies on that.
            watcher_ = moreWatches_.back().who;
            watchId_ = moreWatches_.back().id;
            moreWatches_.pop_back();
        }
    } else {
        std::erase_if(moreWatches_, [&](const Watch& x) { return x.who == &w && x.id == id; });
    }
    manyWatches_ = !moreWatches_.empty();
}

void GameObject::noteComponent(Component& c) {
    if (c.watchesHooks_) ++watchers_;
    // Only a grown set is announced: with hooks 1 held, a component with 9 makes it 9, and a later
    // one with 8 changes nothing.
    if ((hooks_ | c.hooks_) == hooks_) return;
    hooks_ |= c.hooks_;
    if (watchers_)
        for (auto& other : components_)
            if (other->watchesHooks_) other->objectHooksChanged();
}

vec3 GameObject::inverseTransformPoint(vec3 world) const {
    vec3 s = lossyScale();
    // An axis scaled to zero cannot be undone; dividing by 1 there avoids infinities.
    vec3 safe{s.x != 0 ? s.x : 1, s.y != 0 ? s.y : 1, s.z != 0 ? s.z : 1};
    return (glm::inverse(rotation()) * (world - position())) / safe;
}

Component& GameObject::attach(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component& ref = *c;
    ref.owner_ = this;
    if (type) ref.type_ = type;
    components_.push_back(std::move(c));
    // Called once the component is in the list, so a new watcher that enlarges the set is told
    // too.
    noteComponent(ref);
    if (scene_) {
        scene_->registerComponent(&ref);
        scene_->treeChanged();
    }
    updateComponentLife(ref);
    return ref;
}

void GameObject::setScene(Scene* s) {
    scene_ = s;
    if (s) s->treeChanged();
    for (auto& c : components_) s->registerComponent(c.get());
    for (auto& ch : children_) ch->setScene(s);
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // A root has no parent to ask, so being in a scene stands in for an active parent.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && scene_ != nullptr && !destroying_;
    // An unchanged state ends the walk here, since the children's input has not changed either.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (scene_) scene_->treeChanged();
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        // Routines go before onDisable runs. Disabling just the component does not pass through
        // here and leaves them in place.
        if (!now) c.stopAllRoutines();
        updateComponentLife(c);
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

// Sets the flags of a whole tree without calling hooks. wakeTree delivers those and turns back at
// objects not flagged active, so the flags have to be set first.
void GameObject::markActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_ && scene_ != nullptr && !destroying_;
    for (auto& ch : children_) ch->markActive(activeInHierarchy_);
}

void GameObject::wakeTree() {
    // A hook may deactivate or destroy objects not yet reached; they are skipped then.
    if (!activeInHierarchy_ || destroying_) return;
    for (size_t i = 0; i < components_.size(); ++i) updateComponentLife(*components_[i]);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->wakeTree();
}

void GameObject::updateComponentLife(Component& c) {
    if (c.destroying()) return;
    if (activeInHierarchy_ && !c.awoken_) {
        // Set before the call so that a nested update cannot awake it twice. A disabled component
        // on an active object is awoken as well.
        c.awoken_ = true;
        c.awake();
    }
    // Worked out after awake, which may have disabled the component, switched off its object or
    // marked it for destruction.
    bool want = activeInHierarchy_ && c.enabled_ && !c.destroying();
    if (want != c.live_ && scene_) scene_->treeChanged();
    if (want && !c.live_) {
        c.live_ = true;
        if (scene_) {
            if (!c.started_) scene_->startsPending_ = true;
            scene_->componentLive(c);
        }
        c.onEnable();
    } else if (!want && c.live_) {
        c.live_ = false;
        if (scene_) scene_->componentQuiet(c);
        c.onDisable();
    }
}

// Sets the fields directly: no hook runs and no scene is told. setScene registers the component
// when the tree joins a scene.
void GameObject::attachDetached(GameObject& obj, std::unique_ptr<Component> c, const TypeInfo* type, bool enabled) {
    c->owner_ = &obj;
    c->type_ = type;
    c->enabled_ = enabled;
    Component& ref = *c;
    obj.components_.push_back(std::move(c));
    obj.noteComponent(ref);
}

void GameObject::addChildDetached(GameObject& parent, std::unique_ptr<GameObject> child) {
    child->parent_ = &parent;
    parent.hadChildren_ = true;
    parent.children_.push_back(std::move(child));
}

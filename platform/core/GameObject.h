#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Scene;
class GameObject;

// Told after every change of an object's transform or an ancestor's, straight from the object,
// so that a move reads none of its components (the physics world, for the colliders it holds).
class TransformWatcher {
public:
    virtual void objectMoved(GameObject& obj, int id) = 0;

protected:
    ~TransformWatcher() = default;
};

// A scene object: name, tag, activation, ordered children, transform and components.
class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    // Child by index; inactive children count. Null when out of range.
    GameObject* child(size_t index) const;
    int siblingIndex() const;
    // Direct or nested child by relative path "a/b", active or not.
    GameObject* findChild(const std::string& path) const;
    // Slash-separated path from the scene root, e.g. "/Canvas/Controls".
    std::string path() const;
    // Creates a new child at the end of the child list.
    GameObject& createChild(std::string name);
    // Moves this object under another parent (null: scene root), keeping its world placement.
    void setParent(GameObject* newParent);

    // Transform. Local values are relative to the parent; world values derived.
    vec3 localPosition() const { return localPos_; }
    void setLocalPosition(vec3 p) {
        localPos_ = p;
        moved();
    }
    quat localRotation() const { return localRot_; }
    void setLocalRotation(quat q) {
        localRot_ = glm::normalize(q);
        moved();
    }
    vec3 localScale() const { return localScale_; }
    void setLocalScale(vec3 s) {
        localScale_ = s;
        moved();
    }
    vec3 position() const;
    // Inline for a root, the common mover: a crowd moving costs a call less each.
    void setPosition(vec3 world) {
        if (parent_) return setChildPosition(world);
        localPos_ = world;
        moved();
    }
    quat rotation() const;
    void setRotation(quat world);
    vec3 lossyScale() const;
    vec3 forward() const { return rotation() * kForward; }
    vec3 right() const { return rotation() * kRight; }
    vec3 up() const { return rotation() * kUp; }
    // Moves along the object's own axes (delta in its rotated frame).
    void translateSelf(vec3 delta) { setPosition(position() + rotation() * delta); }
    void translateWorld(vec3 delta) { setPosition(position() + delta); }
    vec3 transformPoint(vec3 local) const;
    // World position, rotation and scale in one walk up the parents (same values as position(),
    // rotation() and lossyScale()).
    void worldPose(vec3& position, quat& rotation, vec3& scale) const {
        if (parent_) return childPose(position, rotation, scale);
        position = localPos_;
        rotation = localRot_;
        scale = localScale_;
    }
    vec3 inverseTransformPoint(vec3 world) const;
    // Watchers told of every move from now on; `id` tells apart several of one watcher. The
    // watcher removes itself before it goes.
    void addWatcher(TransformWatcher& w, int id);
    void removeWatcher(TransformWatcher& w, int id);

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = makeComponent<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> c, const TypeInfo* type = nullptr);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying()) out.push_back(t);
        return out;
    }
    // Depth first over this object and its descendants; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Hooks overridden by any component this object has had (it only grows while the object lives).
    uint8_t componentHooks() const { return hooks_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    // Kept across scene loads (root objects only, as the loader moves whole trees).
    bool persistent() const { return persistent_; }
    void setPersistent(bool on) { persistent_ = on; }

    // Building a tree outside any scene (the scene loader): no hooks run until it is adopted.
    static void attachDetached(GameObject& obj, std::unique_ptr<Component> c, const TypeInfo* type, bool enabled);
    static void addChildDetached(GameObject& parent, std::unique_ptr<GameObject> child);
    void setActiveSelfDetached(bool on) { activeSelf_ = on; }

private:
    friend class Scene;
    friend class Component;
    void setScene(Scene* s);
    void refreshActive(bool parentActive);
    // Scene placement in two steps: flags for the whole tree first, hooks after.
    void markActive(bool parentActive);
    void wakeTree();
    void updateComponentLife(Component& c);
    void moved() {
        // One watcher and never a child: told here, without the general walk.
        if (watcher_ && !(manyWatches_ | hadChildren_)) return watcher_->objectMoved(*this, watchId_);
        if (watcher_ || !children_.empty()) notifyMoved();
    }
    void setChildPosition(vec3 world);
    void notifyMoved();
    void childPose(vec3& position, quat& rotation, vec3& scale) const;
    void noteComponent(Component& c);

    // What every move reads and writes, together in 64 bytes at the front of the object.
    struct Watch {
        TransformWatcher* who = nullptr;
        int id = 0;
    };
    GameObject* parent_ = nullptr;
    TransformWatcher* watcher_ = nullptr;  // the first transform watcher; the rest in moreWatches_
    int watchId_ = 0;
    bool manyWatches_ = false;  // moreWatches_ holds some
    bool hadChildren_ = false;  // has had a child: moves take the general walk
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when placed in a scene
    vec3 localPos_{0};
    quat localRot_{1, 0, 0, 0};
    vec3 localScale_{1};
    uint16_t watchers_ = 0;  // components told of hook changes (Component::watchesHooks_)
    uint8_t hooks_ = 0;
    bool persistent_ = false;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<Watch> moreWatches_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
};

#include "route/CrossFunctionality.h"

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Collider.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

namespace {
// The bus's own body, on a child, touches its front trigger and must not halt it.
bool isOwnPart(const GameObject& self, const Collider& other) {
    for (const GameObject* o = &other.gameObject(); o; o = o->parent())
        if (o == &self) return true;
    return false;
}
}  // namespace

void CrossFunctionality::start() {
    // Contacts of a body collider here would halt this bus for a fellow behind it.
    auto colliders = gameObject().getComponents<Collider>();
    if (colliders.size() != 1 || !colliders[0]->isTrigger)
        engine().log().error("CrossFunctionality '" + gameObject().path() +
                             "': the bus object should carry exactly one collider, its front trigger");
}

void CrossFunctionality::update(float dt) {
    if (!check) gameObject().translateSelf({0, 0, kSpeed * dt});
}

void CrossFunctionality::onTriggerEnter(Collider& other) {
    if (isOwnPart(gameObject(), other)) return;
    const std::string& tag = other.gameObject().tag();
    if (tag == gameObject().tag() || tag == "Player") check = true;
}

void CrossFunctionality::onTriggerExit(Collider& other) {
    // The player's bus leaving does not release a bus it halted.
    if (!isOwnPart(gameObject(), other) && other.gameObject().tag() == gameObject().tag()) check = false;
}

void CrossFunctionality::bind(Registry& r) {
    r.add<CrossFunctionality>("CrossFunctionality");
}

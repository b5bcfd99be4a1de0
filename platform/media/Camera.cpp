#include "platform/media/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

Ray Camera::screenPointToRay(vec2 point, vec2 screenSize) const {
    const GameObject& o = gameObject();
    vec2 size = glm::max(screenSize, vec2(1));
    // Normalised device coordinates: x right, y up, both in -1..1.
    float nx = point.x / size.x * 2 - 1;
    float ny = 1 - point.y / size.y * 2;
    float fov = std::clamp(fieldOfView, 1.f, 179.f);
    float tanHalf = std::tan(glm::radians(fov) * 0.5f);
    float aspect = size.x / size.y;
    // Camera looks along +Z with +X to its right, as every object in this engine does.
    vec3 local{nx * tanHalf * aspect, ny * tanHalf, 1};
    Ray r;
    r.origin = o.position();
    r.direction = glm::normalize(o.rotation() * local);
    return r;
}

glm::mat4 Camera::view() const {
    const GameObject& o = gameObject();
    vec3 eye = o.position();
    return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

glm::mat4 Camera::projection(float aspect) const {
    float fov = std::clamp(fieldOfView, 1.f, 179.f);
    float nearZ = std::max(nearClip, 1e-3f);
    float farZ = std::max(farClip, nearZ * 2);
    return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-3f), nearZ, farZ);
}

Camera* Camera::main(const Scene& scene) {
    for (GameObject* g : scene.findAllWithTag("MainCamera"))
        if (auto* c = g->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

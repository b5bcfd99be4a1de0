/*
 * Converts between screen pixels and world space and builds the view and projection matrices.
 * Pixels become -1..1 coordinates, are scaled by the half extents of the view, then turned by the
 * object's rotation; worldToScreenPoint runs the same steps backwards. The limits on field of view
 * and orthographic size must stay the same in all of these, or picking drifts away from what is
 * drawn.
 */
#include "platform/media/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/physics/Casts.h"

namespace {
// A screen size that cannot divide by zero (a minimised window reports 0 x 0).
vec2 safeSize(vec2 s) { return glm::max(s, vec2(1)); }
// Orthographic half height; a zero or broken value would collapse the view to a point.
float halfHeight(float size) { return std::isfinite(size) && size > 1e-4f ? size : 5.f; }
}  // namespace

Ray Camera::screenPointToRay(vec2 point, vec2 screenSize) const {
    const GameObject& o = gameObject();
    vec2 size = safeSize(screenSize);
    // Normalised device coordinates: x right, y up, both in -1..1.
    float nx = point.x / size.x * 2 - 1;
    // Pixel rows grow downwards, so y is flipped: on a screen 600 pixels high, row 150 gives 0.5.
    float ny = 1 - point.y / size.y * 2;
    if (orthographic) {
        float h = halfHeight(orthographicSize);
        Ray r;
        // Parallel rays differ in origin, not in direction, so the screen point shifts the start
        // across the view plane.
        r.origin = o.position() + o.rotation() * vec3{nx * h * size.x / size.y, ny * h, 0};
        r.direction = glm::normalize(o.forward());
        return r;
    }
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

vec3 Camera::screenToWorldPoint(vec2 point, float depth, vec2 screenSize) const {
    Ray r = screenPointToRay(point, screenSize);
    if (orthographic) return r.origin + r.direction * depth;
    // Depth is measured along the view axis, not along the slanted ray.
    float along = glm::dot(r.direction, glm::normalize(gameObject().forward()));
    return r.origin + r.direction * (along > 1e-6f ? depth / along : 0.f);
}

vec2 Camera::worldToScreenPoint(vec3 world, vec2 screenSize) const {
    const GameObject& o = gameObject();
    vec2 size = safeSize(screenSize);
    float aspect = size.x / size.y;
    // In the camera's own axes z is the depth; the object's scale plays no part.
    vec3 local = glm::inverse(o.rotation()) * (world - o.position());
    // A perspective point level with or behind the camera keeps these zeros and lands at the
    // screen centre, so the result alone cannot tell it from a point straight ahead.
    float nx = 0, ny = 0;
    if (orthographic) {
        float h = halfHeight(orthographicSize);
        nx = local.x / (h * aspect);
        ny = local.y / h;
    } else if (local.z > 1e-6f) {
        float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)) * 0.5f);
        nx = local.x / (local.z * tanHalf * aspect);
        ny = local.y / (local.z * tanHalf);
    }
    return {(nx + 1) * 0.5f * size.x, (1 - ny) * 0.5f * size.y};
}

glm::mat4 Camera::view() const {
    const GameObject& o = gameObject();
    vec3 eye = o.position();
    return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

glm::mat4 Camera::projection(float aspect) const {
    float nearZ = std::max(nearClip, 1e-3f);
    // Both projections divide by far minus near, which this keeps above zero.
    float farZ = std::max(farClip, nearZ * 2);
    if (orthographic) {
        float h = halfHeight(orthographicSize), w = h * std::max(aspect, 1e-3f);
        return glm::orthoLH_NO(-w, w, -h, h, nearZ, farZ);
    }
    float fov = std::clamp(fieldOfView, 1.f, 179.f);
    return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-3f), nearZ, farZ);
}

Camera* Camera::main(const Scene& scene) {
    // A tagged object without an enabled camera is passed over and the search goes on.
    for (GameObject* g : scene.findAllWithTag("MainCamera"))
        if (auto* c = g->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Camera::bind(Registry& r) {
    r.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize);
}

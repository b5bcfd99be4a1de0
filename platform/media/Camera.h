#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"

// A perspective view from its object, looking along the object's forward axis. The renderer
// draws through the enabled camera tagged "MainCamera"; headless code uses it for screen rays.
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;

    // World ray through a point in pixels, origin top-left, as pointer events report it.
    Ray screenPointToRay(vec2 point, vec2 screenSize) const;
    glm::mat4 view() const;
    glm::mat4 projection(float aspect) const;

    // The enabled camera on an active object tagged "MainCamera", if any.
    static Camera* main(const Scene& scene);
};

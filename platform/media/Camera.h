#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/PhysicsWorld.h"

class Registry;

// A perspective or orthographic view from its object, looking along the object's forward axis.
// The renderer draws through the enabled camera tagged "MainCamera"; headless code uses it for
// screen rays and screen-to-world points.
class Camera : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    float fieldOfView = 60;  // vertical, degrees (perspective)
    float nearClip = 0.3f;
    float farClip = 1000;
    // Flat maps and boards: parallel rays, `orthographicSize` world units from the centre of the
    // view to its top edge.
    bool orthographic = false;
    float orthographicSize = 5;

    // World ray through a point in pixels, origin top-left, as pointer events report it.
    Ray screenPointToRay(vec2 point, vec2 screenSize) const;
    // The world point under a screen point, `depth` world units in front of the camera along its
    // forward axis. On a perspective camera depth 0 is the camera's own position.
    vec3 screenToWorldPoint(vec2 point, float depth, vec2 screenSize) const;
    // Where a world point appears on the screen, in pixels, origin top-left (its inverse).
    vec2 worldToScreenPoint(vec3 world, vec2 screenSize) const;
    glm::mat4 view() const;
    glm::mat4 projection(float aspect) const;

    // The enabled camera on an active object tagged "MainCamera", if any.
    static Camera* main(const Scene& scene);
};

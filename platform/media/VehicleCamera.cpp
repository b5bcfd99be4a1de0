#include "platform/media/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EngineCore.h"
#include "platform/scene/Registry.h"

namespace {

// Heading of a direction around +Y, in degrees; 0 is +Z, 90 is +X.
float yawOf(vec3 dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }

float lerpAngle(float from, float to, float t) {
    float delta = std::fmod(to - from, 360.f);
    if (delta < 0) delta += 360.f;
    if (delta > 180.f) delta -= 360.f;
    return from + delta * t;
}

// Share of the remaining gap closed in dt: the same motion at any frame rate.
float ease(float rate, float dt) {
    if (!(rate > 0) || !(dt > 0)) return rate > 0 ? 0.f : 1.f;
    return 1.f - std::exp(-rate * dt);
}

bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void VehicleCamera::lateUpdate() { follow(core().time().deltaTime, false); }

void VehicleCamera::snap() { follow(0, true); }

void VehicleCamera::follow(float dt, bool immediate) {
    GameObject* t = target.get();
    if (!t) return;
    GameObject& self = gameObject();
    vec3 targetPos = t->position();
    if (!finite(targetPos)) return;
    if (mode == Mode::Fixed) {
        self.setPosition(targetPos);
        self.setRotation(t->rotation());
        return;
    }

    // Smooth follow (mouse orbit has no input headless and follows the same way). A paused
    // game holds the camera still, whatever is changed meanwhile.
    if (!immediate && !(dt > 0)) return;
    float wantedYaw = yawOf(t->forward());
    float wantedHeight = targetPos.y + height;
    float yaw = wantedYaw;
    float y = wantedHeight;
    if (!immediate) {
        vec3 here = self.position();
        vec3 flat = targetPos - here;
        flat.y = 0;
        // The heading the camera trails from now; right above the target it has none of its own.
        float currentYaw = glm::dot(flat, flat) > 1e-8f ? yawOf(flat) : wantedYaw;
        yaw = lerpAngle(currentYaw, wantedYaw, ease(rotationDamping, dt));
        y = here.y + (wantedHeight - here.y) * ease(heightDamping, dt);
    }
    quat yawRot = glm::angleAxis(glm::radians(yaw), kUp);
    vec3 pos = targetPos - (yawRot * kForward) * distance;
    pos.y = y;
    if (!finite(pos)) return;  // bad authored numbers: stay put rather than vanish
    self.setPosition(pos);

    vec3 look = targetPos - pos;
    float len = glm::length(look);
    if (len < 1e-5f) return;  // sitting on the target: no direction to look in
    look /= len;
    // Straight above or below: keep the heading as the camera's up so it does not spin.
    vec3 up = glm::length(glm::cross(kUp, look)) < 1e-4f ? yawRot * kForward : kUp;
    self.setRotation(glm::quatLookAtLH(look, up));
}

// Camera modes by name as authored, or by their number.
template <>
struct FieldCodec<VehicleCamera::Mode> {
    static bool read(const Json& j, VehicleCamera::Mode& out, FieldContext& ctx) {
        static const char* const kNames[] = {"Fixed", "SmoothFollow", "MouseOrbit"};
        if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            if (v < 0 || v > 2) return ctx.fail("camera mode number must be 0, 1 or 2");
            out = static_cast<VehicleCamera::Mode>(v);
            return true;
        }
        if (j.is_string())
            for (int i = 0; i < 3; ++i)
                if (j.get<std::string>() == kNames[i]) {
                    out = static_cast<VehicleCamera::Mode>(i);
                    return true;
                }
        return ctx.fail("expected a camera mode: \"Fixed\", \"SmoothFollow\" or \"MouseOrbit\"");
    }
};

void VehicleCamera::bind(Registry& r) {
    r.add<VehicleCamera>("VehicleCamera")
        .field("mode", &VehicleCamera::mode)
        .field("target", &VehicleCamera::target)
        .field("height", &VehicleCamera::height)
        .field("distance", &VehicleCamera::distance)
        .field("heightDamping", &VehicleCamera::heightDamping)
        .field("rotationDamping", &VehicleCamera::rotationDamping);
}

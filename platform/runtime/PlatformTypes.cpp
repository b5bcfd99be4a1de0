#include "platform/media/AnimatedPart.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/RenderSettings.h"
#include "platform/media/RoadStrip.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/media/VehicleCamera.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/paths/PathFollower.h"
#include "platform/paths/RoutePath.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/PlatformTypes.h"
#include "platform/scene/Registry.h"
#include "platform/ui/ActivationEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBinding.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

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

template <>
struct FieldCodec<KeyBinding::Action> {
    static bool read(const Json& j, KeyBinding::Action& out, FieldContext& ctx) {
        static const char* const kNames[] = {"press", "step", "hold", "flip"};
        if (j.is_string())
            for (int i = 0; i < 4; ++i)
                if (j.get<std::string>() == kNames[i]) {
                    out = static_cast<KeyBinding::Action>(i);
                    return true;
                }
        return ctx.fail("expected a key action: \"press\", \"step\", \"hold\" or \"flip\"");
    }
};

template <>
struct FieldCodec<Canvas::MatchMode> {
    static bool read(const Json& j, Canvas::MatchMode& out, FieldContext& ctx) {
        if (j == "MatchWidthOrHeight") {
            out = Canvas::MatchMode::MatchWidthOrHeight;
            return true;
        }
        if (j == "Expand") {
            out = Canvas::MatchMode::Expand;
            return true;
        }
        return ctx.fail("expected a screen match mode: \"MatchWidthOrHeight\" or \"Expand\"");
    }
};

namespace {
template <class W>
TypeBuilder<W> widget(Registry& r, const char* name) {
    auto b = r.add<W>(name);
    b.field("anchorMin", &W::anchorMin)
        .field("anchorMax", &W::anchorMax)
        .field("anchoredPosition", &W::anchoredPosition)
        .field("size", &W::size)
        .field("color", &W::color)
        .field("interactable", &W::interactable)
        .field("raycastTarget", &W::raycastTarget);
    return b;
}
}  // namespace

void registerPlatformTypes(Registry& r) {
    r.add<BoxCollider>("BoxCollider")
        .field("isTrigger", &BoxCollider::isTrigger)
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size);
    r.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize);
    r.add<SpriteRenderer>("SpriteRenderer")
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size);
    r.add<NavSurface>("NavSurface").field("size", &NavSurface::size);
    r.add<NavMeshAgent>("NavMeshAgent")
        .field("speed", &NavMeshAgent::speed)
        .field("radius", &NavMeshAgent::radius)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("avoidance", &NavMeshAgent::avoidance)
        .field("updateRotation", &NavMeshAgent::updateRotation);
    r.add<SphereCollider>("SphereCollider")
        .field("isTrigger", &SphereCollider::isTrigger)
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
    r.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
    widget<Text>(r, "Text").field("text", &Text::text).field("fontSize", &Text::fontSize).field("font", &Text::font);
    r.add<KeyBinding>("KeyBinding")
        .field("keys", &KeyBinding::keys)
        .field("buttons", &KeyBinding::buttons)
        .field("axis", &KeyBinding::axis)
        .field("axisSign", &KeyBinding::axisSign)
        .field("action", &KeyBinding::action)
        .field("amount", &KeyBinding::amount);
    widget<RichText>(r, "RichText").field("text", &RichText::markup).field("fontSize", &RichText::fontSize);
    widget<Image>(r, "Image").field("sprite", &Image::sprite).field("fillAmount", &Image::fillAmount);
    widget<RawImage>(r, "RawImage").field("texture", &RawImage::texture);
    widget<Button>(r, "Button").field("onClick", &Button::onClick);
    r.add<ActivationEvents>("ActivationEvents")
        .field("onShow", &ActivationEvents::onShow)
        .field("onHide", &ActivationEvents::onHide);
    widget<Slider>(r, "Slider")
        .field("value", &Slider::initialValue)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("onRelease", &Slider::onRelease);
    r.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("mute", &AudioSource::mute)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake);
    r.add<Animator>("Animator").field("controller", &Animator::controller).field("clips", &Animator::clips);
    r.add<VehicleCamera>("VehicleCamera")
        .field("mode", &VehicleCamera::mode)
        .field("target", &VehicleCamera::target)
        .field("height", &VehicleCamera::height)
        .field("distance", &VehicleCamera::distance)
        .field("heightDamping", &VehicleCamera::heightDamping)
        .field("rotationDamping", &VehicleCamera::rotationDamping);
    r.add<RoutePath>("RoutePath").field("points", &RoutePath::points).field("closed", &RoutePath::closed);
    r.add<PathFollower>("PathFollower")
        .field("path", &PathFollower::path)
        .field("speed", &PathFollower::speed)
        .field("MaxSpeed", &PathFollower::MaxSpeed)
        .field("distance", &PathFollower::distance)
        .field("alignRotation", &PathFollower::alignRotation);

    r.add<Material>("Material").field("color", &Material::color).field("mainTexture", &Material::mainTexture);
    r.add<MeshRenderer>("MeshRenderer").field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material);
    r.add<AnimatedPart>("AnimatedPart")
        .field("animator", &AnimatedPart::animator)
        .field("openClip", &AnimatedPart::openClip)
        .field("closeClip", &AnimatedPart::closeClip)
        .field("offset", &AnimatedPart::offset)
        .field("duration", &AnimatedPart::duration);
    r.add<RoadStrip>("RoadStrip")
        .field("path", &RoadStrip::path)
        .field("material", &RoadStrip::material)
        .field("width", &RoadStrip::width)
        .field("lift", &RoadStrip::lift)
        .field("spacing", &RoadStrip::spacing);
    r.add<RenderSettings>("RenderSettings").field("skybox", &RenderSettings::skybox);
    r.add<ParticleSystem>("ParticleSystem")
        .field("effect", &ParticleSystem::effect)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("playOnAwake", &ParticleSystem::playOnAwake);
}

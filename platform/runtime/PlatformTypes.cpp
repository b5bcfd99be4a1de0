/*
 * Passes one registry through the static bind() of each built-in component type, so that they are
 * all registered by a single call. BoxCollider::bind, for one, adds its class under a text name
 * and ties field names to members, which lets scene data refer to both as strings.
 */
#include "platform/runtime/PlatformTypes.h"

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
#include "platform/scene/BoxCollider.h"
#include "platform/scene/SphereCollider.h"
#include "platform/ui/ActivationEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBinding.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

// Fills the caller's registry in place and returns nothing. A new built-in type needs its include
// above and its own bind call here; declaring a static bind() is not enough to get it registered
// by this function.
void registerPlatformTypes(Registry& r) {
    BoxCollider::bind(r);
    Camera::bind(r);
    SpriteRenderer::bind(r);
    NavSurface::bind(r);
    NavMeshAgent::bind(r);
    SphereCollider::bind(r);
    Canvas::bind(r);
    Text::bind(r);
    KeyBinding::bind(r);
    RichText::bind(r);
    Image::bind(r);
    RawImage::bind(r);
    Button::bind(r);
    ActivationEvents::bind(r);
    Slider::bind(r);
    AudioSource::bind(r);
    Animator::bind(r);
    VehicleCamera::bind(r);
    RoutePath::bind(r);
    PathFollower::bind(r);
    Material::bind(r);
    MeshRenderer::bind(r);
    AnimatedPart::bind(r);
    RoadStrip::bind(r);
    RenderSettings::bind(r);
    ParticleSystem::bind(r);
}

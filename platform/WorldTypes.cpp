#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Registry.h"

// Drawing data of the world the scene files may name: materials, renderers, sky, effects.
// Called by the registry itself: a static registrar here would be left out of the linked
// program whenever no code happens to use these types.
void registerWorldTypes(Registry& r) {
    r.add<Material>("Material").field("color", &Material::color).field("mainTexture", &Material::mainTexture);
    r.add<MeshRenderer>("MeshRenderer").field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material);
    r.add<RenderSettings>("RenderSettings").field("skybox", &RenderSettings::skybox);
    r.add<ParticleSystem>("ParticleSystem")
        .field("effect", &ParticleSystem::effect)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("playOnAwake", &ParticleSystem::playOnAwake);
}

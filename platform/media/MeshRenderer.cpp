/*
 * Registers mesh and material for scene files; the art cache is left out.
 */
#include "platform/media/MeshRenderer.h"
#include "platform/media/Material.h"
#include "platform/scene/Registry.h"

void MeshRenderer::bind(Registry& r) {
    r.add<MeshRenderer>("MeshRenderer").field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material);
}

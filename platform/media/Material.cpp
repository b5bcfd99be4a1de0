/*
 * Registers the color and mainTexture fields for scene files to set.
 */
#include "platform/media/Material.h"
#include "platform/scene/Registry.h"

void Material::bind(Registry& r) {
    r.add<Material>("Material").field("color", &Material::color).field("mainTexture", &Material::mainTexture);
}

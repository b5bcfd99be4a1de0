/*
 * Registers sprite, color and size for scene files; the art cache is left out.
 */
#include "platform/media/SpriteRenderer.h"
#include "platform/scene/Registry.h"

void SpriteRenderer::bind(Registry& r) {
    r.add<SpriteRenderer>("SpriteRenderer")
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size);
}

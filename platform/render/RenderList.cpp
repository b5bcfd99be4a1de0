/*
 * Counts draw calls by gathering distinct mesh and material pairs and effect names in sets, so two
 * boxes of one material count once; sprites stay out of the set.
 */
#include "platform/render/RenderList.h"

#include <set>
#include <utility>

size_t RenderList::drawCalls() const {
    std::set<std::pair<std::string, uint32_t>> batches;
    bool sprites = false;
    for (auto& m : meshes) {
        if (m.sprite)
            sprites = true;
        else
            batches.insert({m.mesh, m.material});
    }
    std::set<std::string> effects;
    for (auto& p : particles) effects.insert(p.effect);
    size_t calls = batches.size() + strips.size() + effects.size();
    if (hasCamera) ++calls;  // the sky
    if (!ui.empty() || sprites) ++calls;
    return calls;
}

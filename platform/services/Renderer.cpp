/*
 * Reduces each render list to counts instead of drawing it; the last* values describe the latest
 * frame, while frames keeps adding up.
 */
#include "platform/services/Renderer.h"

#include <set>
#include <string>
#include <utility>

#include "platform/render/RenderList.h"

void HeadlessRenderer::draw(const RenderList& list) {
    ++frames;
    lastMeshes = list.meshes.size();
    lastUi = list.ui.size();
    std::set<std::pair<std::string, uint32_t>> batches;
    for (auto& m : list.meshes) batches.insert({m.mesh, m.material});
    lastBatches = batches.size();
    lastDrawCalls = list.drawCalls();
}

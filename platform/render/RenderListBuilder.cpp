#include "platform/render/RenderListBuilder.h"

#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/RenderSettings.h"
#include "platform/render/RenderList.h"

namespace {
glm::mat4 worldMatrix(const GameObject& o) {
    glm::mat4 m = glm::translate(glm::mat4(1), o.position()) * glm::mat4_cast(o.rotation());
    return glm::scale(m, o.lossyScale());
}
}  // namespace

void RenderListBuilder::build(const Scene& scene, RenderList& out) {
    if (Camera* cam = Camera::main(scene)) {
        float aspect = out.screenSize.y > 0 ? out.screenSize.x / out.screenSize.y : 16.f / 9.f;
        out.camera.view = cam->view();
        out.camera.projection = cam->projection(aspect);
        out.camera.position = cam->gameObject().position();
        out.hasCamera = true;
    }
    for (RenderSettings* rs : scene.findObjectsOfType<RenderSettings>()) {
        if (Material* sky = rs->skybox.get()) {
            out.skyColor = sky->color;
            out.sky = sky->mainTexture.empty() ? sky->gameObject().name() : sky->mainTexture.name;
        }
        break;
    }
    out.lights.push_back(RenderLight{});

    std::unordered_map<const Material*, uint32_t> index;
    auto materialIndex = [&](const Material* m) -> uint32_t {
        auto it = index.find(m);
        if (it != index.end()) return it->second;
        auto i = static_cast<uint32_t>(out.materials.size());
        RenderMaterial rm;
        if (m) {
            rm.color = m->color;
            rm.texture = m->mainTexture;
        }
        out.materials.push_back(rm);
        index.emplace(m, i);
        return i;
    };
    for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>()) {
        if (!r->enabled() || r->mesh.empty()) continue;
        out.meshes.push_back({r->mesh, materialIndex(r->material.get()), worldMatrix(r->gameObject())});
    }
    for (ParticleSystem* p : scene.findObjectsOfType<ParticleSystem>())
        if (p->enabled() && p->isPlaying())
            out.particles.push_back({p->effect, p->gameObject().position(), p->emissionRate});
}

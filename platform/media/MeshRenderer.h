#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/media/Material.h"

// Draws a mesh with a material. `mesh` names a built-in shape ("box", "cylinder", "sphere",
// "quad") or a model of the content folder; components swap `material` to change the look.
class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Ref<Material> material;
};

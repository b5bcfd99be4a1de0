#pragma once
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/media/Material.h"

class Registry;

// Draws a mesh with a material. `mesh` names a built-in shape ("box", "cylinder", "sphere",
// "quad") or a model of the content folder; components swap `material` to change the look.
class MeshRenderer : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::string mesh = "box";
    Ref<Material> material;
    // `mesh` as an id in the art book, found again only when the name or book changes.
    mutable ArtCache art;
};

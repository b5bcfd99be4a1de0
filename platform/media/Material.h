#pragma once
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Registry;

// How a surface looks: a colour and a main texture.
//
// Materials are scene objects, so scene files name them like any component. By habit a scene
// (or a prefab) keeps them under one object, one child per material:
//   { "name": "Materials", "children": [
//       { "name": "BusPaint", "components": [{ "type": "Material", "color": "#FFC000" }] } ] }
// and refers to them as "/Materials/BusPaint:Material" (or relatively, "../Materials/X:Material").
// Everything that refers to a material shares it: setting its colour repaints every renderer
// that draws with it, which is how a bus's paint is changed. A material is plain data: it works
// the same whether its object is active or not.
class Material : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Color color{};
    Texture mainTexture;
};

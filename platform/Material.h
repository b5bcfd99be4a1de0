#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"

class Scene;

// A picture used as a surface texture, by name; the desktop build maps names to loaded images.
struct Texture {
    std::string name;
    bool operator==(const Texture&) const = default;
    bool empty() const { return name.empty(); }
};

template <>
struct FieldCodec<Texture> {
    static bool read(const Json& j, Texture& out, FieldContext& ctx) {
        if (j.is_null()) return out = {}, true;
        return FieldCodec<std::string>::read(j, out.name, ctx);
    }
};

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
    Color color{};
    Texture mainTexture;
};

// Draws a mesh with a material. `mesh` names a built-in shape ("box", "cylinder", "sphere",
// "quad") or a model of the content folder; components swap `material` to change the look.
class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Ref<Material> material;
};

// Scene-wide drawing settings: the sky. One per scene; `of` finds it or makes it.
class RenderSettings : public Component {
public:
    Ref<Material> skybox;

    // The scene's settings: the first active RenderSettings, or a new root object
    // "RenderSettings" carrying one when the scene has none.
    static RenderSettings& of(Scene& scene);
};

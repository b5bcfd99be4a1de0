#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

// Readers of authored field values. Only registration code and the loader include this (it
// brings in the JSON library); components see plain types.
using Json = nlohmann::json;

class Registry;
class Scene;

// What a field reader needs while a scene is being built: the object that owns the component,
// a place for its error, and a way to resolve references once every object exists.
struct FieldContext {
    GameObject* owner = nullptr;
    std::string error;
    // Queues a resolver run after the whole scene is built; it returns false with `err` set.
    std::function<void(std::function<bool(std::string& err)>)> defer;
    // Object path lookup: absolute "/A/B" or relative to the owner ("." , "./X", "../X").
    std::function<GameObject*(const std::string& path)> lookup;
    // Component types by name, for references and bindings that name one.
    const Registry* registry = nullptr;
    bool fail(std::string msg) {
        error = std::move(msg);
        return false;
    }
};

// Reads one JSON value into a field of type T. Specialised per supported type.
template <class T, class = void>
struct FieldCodec;

// ---- field codecs ----------------------------------------------------------------------------

// A JSON number that fits a float; numbers beyond its range would turn into infinities.
inline bool readFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}
// A JSON integer that fits 32 bits (large unsigned values included, which must not wrap).
inline bool readInt32(const Json& j, int& out) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT32_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

template <>
struct FieldCodec<bool> {
    static bool read(const Json& j, bool& out, FieldContext& ctx) {
        if (!j.is_boolean()) return ctx.fail("expected true or false");
        out = j.get<bool>();
        return true;
    }
};
template <>
struct FieldCodec<int> {
    static bool read(const Json& j, int& out, FieldContext& ctx) {
        if (!j.is_number_integer()) return ctx.fail("expected an integer");
        if (!readInt32(j, out)) return ctx.fail("integer out of range");
        return true;
    }
};
template <>
struct FieldCodec<float> {
    static bool read(const Json& j, float& out, FieldContext& ctx) {
        if (!j.is_number()) return ctx.fail("expected a number");
        if (!readFloat(j, out)) return ctx.fail("number out of range");
        return true;
    }
};
template <>
struct FieldCodec<std::string> {
    static bool read(const Json& j, std::string& out, FieldContext& ctx) {
        if (!j.is_string()) return ctx.fail("expected a string");
        out = j.get<std::string>();
        return true;
    }
};
template <>
struct FieldCodec<Sprite> {
    static bool read(const Json& j, Sprite& out, FieldContext& ctx) {
        if (j.is_null()) return out = {}, true;
        return FieldCodec<std::string>::read(j, out.name, ctx);
    }
};
template <>
struct FieldCodec<Texture> {
    static bool read(const Json& j, Texture& out, FieldContext& ctx) {
        if (j.is_null()) return out = {}, true;
        return FieldCodec<std::string>::read(j, out.name, ctx);
    }
};
template <>
struct FieldCodec<AudioClip> {
    static bool read(const Json& j, AudioClip& out, FieldContext& ctx) {
        if (j.is_null()) return out = {}, true;
        return FieldCodec<std::string>::read(j, out.name, ctx);
    }
};

bool readFloats(const Json& j, float* out, size_t minCount, size_t maxCount, FieldContext& ctx);

template <>
struct FieldCodec<vec2> {
    static bool read(const Json& j, vec2& out, FieldContext& ctx) { return readFloats(j, &out.x, 2, 2, ctx); }
};
template <>
struct FieldCodec<vec3> {
    static bool read(const Json& j, vec3& out, FieldContext& ctx) { return readFloats(j, &out.x, 3, 3, ctx); }
};
template <>
struct FieldCodec<Color> {
    // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    static bool read(const Json& j, Color& out, FieldContext& ctx);
};
template <>
struct FieldCodec<quat> {
    // Euler angles in degrees.
    static bool read(const Json& j, quat& out, FieldContext& ctx) {
        vec3 e;
        if (!readFloats(j, &e.x, 3, 3, ctx)) return false;
        out = eulerDegrees(e);
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool read(const Json& j, std::vector<T>& out, FieldContext& ctx) {
        if (!j.is_array()) return ctx.fail("expected a list");
        out.clear();
        out.resize(j.size());  // elements must stay in place: references resolve into them later
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldCodec<T>::read(j[i], out[i], ctx)) {
                ctx.error = "item " + std::to_string(i) + ": " + ctx.error;
                return false;
            }
        return true;
    }
};

// "path" or "path:Type" with an optional component type.
void splitReference(const std::string& ref, std::string& path, std::string& type);
// Finds the component of a type (by registered name and/or C++ type) on an object.
Component* findComponentOn(const Registry& registry, GameObject& obj, const std::string& typeName,
                           const std::function<bool(Component&)>& accept, std::string& err);

template <>
struct FieldCodec<Ref<GameObject>> {
    static bool read(const Json& j, Ref<GameObject>& out, FieldContext& ctx) {
        if (j.is_null()) return out = {}, true;
        if (!j.is_string()) return ctx.fail("expected an object path");
        std::string path = j.get<std::string>();
        auto lookup = ctx.lookup;
        Ref<GameObject>* dst = &out;
        ctx.defer([path, lookup, dst](std::string& err) {
            GameObject* o = lookup(path);
            if (!o) return err = "no object at '" + path + "'", false;
            *dst = o;
            return true;
        });
        return true;
    }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool read(const Json& j, Ref<T>& out, FieldContext& ctx) {
        if (j.is_null()) return out = {}, true;
        if (!j.is_string()) return ctx.fail("expected a component reference 'path:Type'");
        std::string path, type;
        splitReference(j.get<std::string>(), path, type);
        auto lookup = ctx.lookup;
        const Registry* registry = ctx.registry;
        Ref<T>* dst = &out;
        ctx.defer([path, type, lookup, registry, dst](std::string& err) {
            GameObject* o = lookup(path);
            if (!o) return err = "no object at '" + path + "'", false;
            Component* c = findComponentOn(
                *registry, *o, type,
                [](Component& x) {
                    if constexpr (std::is_same_v<T, Component>)
                        return true;
                    else
                        return dynamic_cast<T*>(&x) != nullptr;
                },
                err);
            if (!c) return false;
            *dst = dynamic_cast<T*>(c);
            return true;
        });
        return true;
    }
};

template <>
struct FieldCodec<Binding> {
    // {"target": "path:Type", "call": "Method", "arg": value}
    static bool read(const Json& j, Binding& out, FieldContext& ctx);
};

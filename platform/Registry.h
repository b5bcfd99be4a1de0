#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

using Json = nlohmann::json;

struct TypeInfo;

// Argument a button binding passes to the method it calls.
struct BindingArg {
    enum class Kind { None, Int, Float, Bool, String, Object };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Ref<GameObject> object;
};

struct MethodInfo {
    std::string name;
    BindingArg::Kind arg = BindingArg::Kind::None;
    std::function<void(Component&, const BindingArg&)> call;
};

// A scene-authored call: target component, method, argument.
struct Binding {
    Ref<Component> target;
    const MethodInfo* method = nullptr;
    BindingArg arg;
    // Runs the call when the target still exists; returns whether it ran.
    bool invoke() const;
};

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
    bool fail(std::string msg) {
        error = std::move(msg);
        return false;
    }
};

// Reads one JSON value into a field of type T. Specialised per supported type.
template <class T, class = void>
struct FieldCodec;

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, FieldContext&)> read;
};

struct TypeInfo {
    std::string name;
    std::string base;  // registered name of the base component type, if any
    std::function<std::unique_ptr<Component>()> make;
    std::function<bool(const Component&)> isInstance;
    std::map<std::string, FieldInfo> fields;
    std::map<std::string, MethodInfo> methods;
};

class Registry;

template <class C>
class TypeBuilder {
public:
    TypeBuilder(Registry& r, TypeInfo& t) : reg_(r), type_(t) {}

    TypeBuilder& base(const char* name) {
        type_.base = name;
        return *this;
    }
    template <class T, class K>
    TypeBuilder& field(const char* name, T K::*member) {
        static_assert(std::is_base_of_v<K, C>);
        type_.fields[name] = FieldInfo{name, [member](Component& c, const Json& j, FieldContext& ctx) {
                                           return FieldCodec<T>::read(j, static_cast<C&>(c).*member, ctx);
                                       }};
        return *this;
    }
    template <class K>
    TypeBuilder& method(const char* name, void (K::*fn)()) {
        static_assert(std::is_base_of_v<K, C>);
        type_.methods[name] = MethodInfo{name, BindingArg::Kind::None,
                                         [fn](Component& c, const BindingArg&) { (static_cast<C&>(c).*fn)(); }};
        return *this;
    }
    template <class K, class A>
    TypeBuilder& method(const char* name, void (K::*fn)(A)) {
        static_assert(std::is_base_of_v<K, C>);
        using D = std::decay_t<A>;
        MethodInfo m{name, kindOf<D>(), {}};
        m.call = [fn](Component& c, const BindingArg& a) {
            C& self = static_cast<C&>(c);
            if constexpr (std::is_same_v<D, int>) (self.*fn)(a.i);
            else if constexpr (std::is_same_v<D, float>) (self.*fn)(a.f);
            else if constexpr (std::is_same_v<D, bool>) (self.*fn)(a.b);
            else if constexpr (std::is_same_v<D, std::string>) (self.*fn)(a.s);
            else if constexpr (std::is_same_v<D, GameObject*>) (self.*fn)(a.object.get());
            else (self.*fn)(a.object);
        };
        type_.methods[name] = std::move(m);
        return *this;
    }

private:
    template <class D>
    static constexpr BindingArg::Kind kindOf() {
        if constexpr (std::is_same_v<D, int>) return BindingArg::Kind::Int;
        else if constexpr (std::is_same_v<D, float>) return BindingArg::Kind::Float;
        else if constexpr (std::is_same_v<D, bool>) return BindingArg::Kind::Bool;
        else if constexpr (std::is_same_v<D, std::string>) return BindingArg::Kind::String;
        else {
            static_assert(std::is_same_v<D, GameObject*> || std::is_same_v<D, Ref<GameObject>>,
                          "binding arguments: none, int, float, bool, string or object");
            return BindingArg::Kind::Object;
        }
    }
    Registry& reg_;
    TypeInfo& type_;
};

// Every component type the scene files may name: factory, typed fields, bindable methods.
class Registry {
public:
    static Registry& instance();

    template <class C>
    TypeBuilder<C> add(const char* name) {
        auto& t = types_[name];
        t.name = name;
        t.make = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
        t.isInstance = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
        return TypeBuilder<C>(*this, t);
    }
    const TypeInfo* find(const std::string& name) const;
    const FieldInfo* findField(const TypeInfo& t, const std::string& field) const;
    const MethodInfo* findMethod(const TypeInfo& t, const std::string& method) const;
    // Type info of a live component, walking from its concrete registration.
    std::vector<std::string> typeNames() const;

private:
    Registry();
    std::map<std::string, TypeInfo> types_;
};

// Game modules register their components from a static object in each component's source.
struct Registrar {
    explicit Registrar(void (*fn)(Registry&));
};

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
Component* findComponentOn(GameObject& obj, const std::string& typeName,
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
        Ref<T>* dst = &out;
        ctx.defer([path, type, lookup, dst](std::string& err) {
            GameObject* o = lookup(path);
            if (!o) return err = "no object at '" + path + "'", false;
            Component* c = findComponentOn(
                *o, type,
                [](Component& x) {
                    if constexpr (std::is_same_v<T, Component>) return true;
                    else return dynamic_cast<T*>(&x) != nullptr;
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

void registerPlatformTypes(Registry& r);

/*
 * Maps the type names used in scene data to what is needed to make and fill components: a factory,
 * an instance test, and field readers and method callers that hide the concrete type.
 * Registry::add stores an entry and returns a TypeBuilder, whose chained calls fill that same
 * entry in place. Loading code finds the entry by name and works through plain Component
 * references.
 */
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/FieldCodec.h"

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
template <class C>
class TypeBuilder {
public:
    // Holds a reference into the registry's map. Map nodes stay put when others are added, so a
    // builder stays valid while its registry lives.
    TypeBuilder(Registry& r, TypeInfo& t) : reg_(r), type_(t) {}

    TypeBuilder& base(const char* name) {
        type_.base = name;
        return *this;
    }
    // K is the class that declares the member, which may be a base of C: naming an inherited
    // member through C gives a pointer typed on that base. The stored reader casts to C unchecked,
    // so the component passed to it must be a C. Registering a name twice keeps the later reader.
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
    // The argument type, stripped of const and reference, picks the BindingArg member to pass:
    // const std::string& becomes std::string, has kind String and takes a.s. An object may be
    // taken as a raw pointer, got from the handle at call time, or as the Ref itself.
    template <class K, class A>
    TypeBuilder& method(const char* name, void (K::*fn)(A)) {
        static_assert(std::is_base_of_v<K, C>);
        using D = std::decay_t<A>;
        MethodInfo m{name, kindOf<D>(), {}};
        m.call = [fn](Component& c, const BindingArg& a) {
            C& self = static_cast<C&>(c);
            if constexpr (std::is_same_v<D, int>)
                (self.*fn)(a.i);
            else if constexpr (std::is_same_v<D, float>)
                (self.*fn)(a.f);
            else if constexpr (std::is_same_v<D, bool>)
                (self.*fn)(a.b);
            else if constexpr (std::is_same_v<D, std::string>)
                (self.*fn)(a.s);
            else if constexpr (std::is_same_v<D, GameObject*>)
                (self.*fn)(a.object.get());
            else
                (self.*fn)(a.object);
        };
        type_.methods[name] = std::move(m);
        return *this;
    }

private:
    template <class D>
    static constexpr BindingArg::Kind kindOf() {
        if constexpr (std::is_same_v<D, int>)
            return BindingArg::Kind::Int;
        else if constexpr (std::is_same_v<D, float>)
            return BindingArg::Kind::Float;
        else if constexpr (std::is_same_v<D, bool>)
            return BindingArg::Kind::Bool;
        else if constexpr (std::is_same_v<D, std::string>)
            return BindingArg::Kind::String;
        else {
            // Stops other argument types at compile time, which lets the last branch in method
            // assume a Ref.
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
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    template <class C>
    TypeBuilder<C> add(const char* name) {
        // A name added before yields its old entry: the factory and the test are replaced, but its
        // base, fields and methods remain.
        auto& t = types_[name];
        t.name = name;
        t.make = [] { return std::unique_ptr<Component>(makeComponent<C>()); };
        t.isInstance = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
        return TypeBuilder<C>(*this, t);
    }
    const TypeInfo* find(const std::string& name) const;
    const FieldInfo* findField(const TypeInfo& t, const std::string& field) const;
    const MethodInfo* findMethod(const TypeInfo& t, const std::string& method) const;
    // Type info of a live component, walking from its concrete registration.
    std::vector<std::string> typeNames() const;

private:
    std::map<std::string, TypeInfo> types_;
};


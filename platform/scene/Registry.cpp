/*
 * Answers name lookups for registered component types and decodes JSON number lists, colours and
 * bindings. Lookups walk from a type to its bases by name, so a derived registration is found
 * before the one it inherits. A binding is read in two steps: shape, type, method and argument are
 * checked at once, while the target object is looked up in a deferred step, once the objects it
 * may name exist.
 */
#include "platform/scene/Registry.h"

#include <cctype>
#include <cstdlib>

// Returns null for an unknown name. The pointer is into a std::map node, so it stays valid while
// other types are added.
const TypeInfo* Registry::find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

const FieldInfo* Registry::findField(const TypeInfo& t, const std::string& field) const {
    // Base chains are short; the depth cap guards against a cycle in registrations.
    const TypeInfo* cur = &t;
    // At most 16 types are examined, t itself included. A base name that was never registered
    // makes find return null, which ends the walk as not found.
    for (int depth = 0; cur && depth < 16; ++depth) {
        // The derived type is searched first, so its field hides a base field of the same name.
        if (auto it = cur->fields.find(field); it != cur->fields.end()) return &it->second;
        cur = cur->base.empty() ? nullptr : find(cur->base);
    }
    return nullptr;
}

const MethodInfo* Registry::findMethod(const TypeInfo& t, const std::string& method) const {
    const TypeInfo* cur = &t;
    for (int depth = 0; cur && depth < 16; ++depth) {
        if (auto it = cur->methods.find(method); it != cur->methods.end()) return &it->second;
        cur = cur->base.empty() ? nullptr : find(cur->base);
    }
    return nullptr;
}

std::vector<std::string> Registry::typeNames() const {
    std::vector<std::string> out;
    for (auto& [name, t] : types_) out.push_back(name);
    return out;
}

// Needs room for maxCount floats in out. Slots past the list's length keep what the caller put
// there, and a failure part way leaves the earlier items already written.
bool readFloats(const Json& j, float* out, size_t minCount, size_t maxCount, FieldContext& ctx) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        return ctx.fail(minCount == maxCount ? "expected a list of " + std::to_string(minCount) + " numbers"
                                             : "expected a list of " + std::to_string(minCount) + " to " +
                                                   std::to_string(maxCount) + " numbers");
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return ctx.fail("expected a number at item " + std::to_string(i));
        if (!readFloat(j[i], out[i])) return ctx.fail("number out of range at item " + std::to_string(i));
    }
    return true;
}

bool FieldCodec<Color>::read(const Json& j, Color& out, FieldContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The '#' is optional, so "#FF8000" and "FF8000" read the same.
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) return ctx.fail("expected a colour '#RRGGBB' or '#RRGGBBAA'");
        // Checked up front because strtol would quietly stop at a bad character. The cast keeps
        // isxdigit defined for bytes above 0x7f.
        for (char ch : s)
            if (!std::isxdigit(static_cast<unsigned char>(ch)))
                return ctx.fail("expected a colour '#RRGGBB' or '#RRGGBBAA'");
        // Two hex digits map to 0 to 1: "80" is 128, and 128 / 255 is about 0.502.
        auto byte = [&](size_t i) { return std::strtol(s.substr(i, 2).c_str(), nullptr, 16) / 255.f; };
        out = {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.f};
        return true;
    }
    // A list of three numbers leaves v[3] at 1, the same alpha a six-digit string gets.
    float v[4] = {1, 1, 1, 1};
    if (!readFloats(j, v, 3, 4, ctx)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

void splitReference(const std::string& ref, std::string& path, std::string& type) {
    // Splits at the last colon, so the path may hold colons itself: "a:b:Door" gives "a:b" and
    // "Door".
    size_t colon = ref.rfind(':');
    if (colon == std::string::npos) {
        path = ref;
        type.clear();
    } else {
        path = ref.substr(0, colon);
        type = ref.substr(colon + 1);
    }
}

Component* findComponentOn(const Registry& registry, GameObject& obj, const std::string& typeName,
                           const std::function<bool(Component&)>& accept, std::string& err) {
    const TypeInfo* want = nullptr;
    // An empty type name means no type filter, which leaves the choice to accept alone.
    if (!typeName.empty()) {
        want = registry.find(typeName);
        if (!want) return err = "unknown component type '" + typeName + "'", nullptr;
    }
    for (auto& c : obj.components()) {
        // isInstance follows C++ inheritance, so asking for a base type also finds a derived
        // component. The first match in component order wins.
        if (want && !want->isInstance(*c)) continue;
        if (accept(*c)) return c.get();
    }
    // Built in a fresh string: GCC 12 warns falsely (-Wrestrict) when assigning into `err` at -O2.
    std::string msg(1, '\'');
    msg += obj.path();
    msg += "' has no ";
    msg += typeName.empty() ? std::string("component of the field's type") : typeName;
    err = std::move(msg);
    return nullptr;
}

bool FieldCodec<Binding>::read(const Json& j, Binding& out, FieldContext& ctx) {
    if (!j.is_object()) return ctx.fail("expected a binding {\"target\", \"call\", \"arg\"}");
    for (auto& [k, v] : j.items())
        if (k != "target" && k != "call" && k != "arg") return ctx.fail("unknown binding key '" + k + "'");
    if (!j.contains("target") || !j["target"].is_string()) return ctx.fail("binding needs a \"target\" 'path:Type'");
    if (!j.contains("call") || !j["call"].is_string()) return ctx.fail("binding needs a \"call\" method name");
    std::string path, type;
    splitReference(j["target"].get<std::string>(), path, type);
    if (type.empty()) return ctx.fail("binding target needs a component type: 'path:Type'");
    if (!ctx.registry) return ctx.fail("no component types to bind against");
    const Registry& registry = *ctx.registry;
    const TypeInfo* t = registry.find(type);
    if (!t) return ctx.fail("unknown component type '" + type + "'");
    std::string call = j["call"].get<std::string>();
    const MethodInfo* m = registry.findMethod(*t, call);
    if (!m) return ctx.fail(type + " has no bindable method '" + call + "'");
    // Points into the registry, so the registry must outlive the binding.
    out.method = m;
    // A missing arg becomes null, so a method without an argument takes either no key or an
    // explicit null.
    Json arg = j.value("arg", Json());
    using K = BindingArg::Kind;
    out.arg.kind = m->arg;
    switch (m->arg) {
        case K::None:
            if (!arg.is_null()) return ctx.fail(call + " takes no argument");
            break;
        case K::Int:
            if (!readInt32(arg, out.arg.i)) return ctx.fail(call + " takes an integer argument (32 bits)");
            break;
        case K::Float:
            if (!readFloat(arg, out.arg.f)) return ctx.fail(call + " takes a number argument");
            break;
        case K::Bool:
            if (!arg.is_boolean()) return ctx.fail(call + " takes true or false");
            out.arg.b = arg.get<bool>();
            break;
        case K::String:
            if (!arg.is_string()) return ctx.fail(call + " takes a string argument");
            out.arg.s = arg.get<std::string>();
            break;
        case K::Object:
            // Null or missing is allowed here and leaves the object reference as it was.
            if (!arg.is_null() && !FieldCodec<Ref<GameObject>>::read(arg, out.arg.object, ctx)) return false;
            break;
    }
    // Copied because ctx can be gone when the deferred step runs. The registry and the Binding are
    // captured by address, so both must stay in place until then.
    auto lookup = ctx.lookup;
    Binding* dst = &out;
    ctx.defer([path, t, lookup, &registry, dst](std::string& err) {
        GameObject* o = lookup(path);
        if (!o) return err = "binding target: no object at '" + path + "'", false;
        Component* c = findComponentOn(
            registry, *o, t->name, [](Component&) { return true; }, err);
        if (!c) return false;
        dst->target = c;
        return true;
    });
    return true;
}

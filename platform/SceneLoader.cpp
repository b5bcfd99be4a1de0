/*
 * Turns scene JSON into game objects in two stages. Parsing checks the top level and replaces each
 * prefab instance by a plain object tree, still as JSON; preparing then builds objects from that
 * tree outside any scene. Field readers may postpone work, such as resolving references, and that
 * work runs once all roots exist. Only after everything has succeeded are the roots handed to the
 * scene, so a bad file adds nothing to it. Both stages record the first error with the label and
 * object path, and stop there.
 */
#include "platform/SceneLoader.h"

#include <fstream>
#include <sstream>

#include "platform/Scene.h"

namespace {

// Shared by both stages: overrides and built objects are checked against this one list. The
// callers reject "prefab" and "overrides" themselves where these may not appear.
const char* const kObjectKeys[] = {"name", "tag",      "active",   "position", "rotation", "scale",
                                   "components", "children", "persistent", "prefab", "overrides"};

bool isObjectKey(const std::string& k) {
    for (auto* key : kObjectKeys)
        if (k == key) return true;
    return false;
}

struct Expander {
    // Points into the document being parsed, or is null when the file has no "prefabs"; the
    // document must outlive this struct.
    const Json* filePrefabs;
    std::filesystem::path prefabDir;
    std::string label;
    // Prefabs read from disk, so repeated instances read a file once. Map nodes stay put on
    // insertion, so pointers returned earlier remain valid when nested prefabs are loaded.
    std::map<std::string, Json> cache;
    std::string error;

    // Keeps the first message, which is nearest the cause, and returns false so callers can fail
    // in one statement.
    bool fail(const std::string& where, const std::string& msg) {
        if (error.empty()) error = label + ": " + where + ": " + msg;
        return false;
    }

    const Json* prefab(const std::string& name, const std::string& where) {
        // A prefab defined in the scene file wins over a file of the same name in the folder.
        if (filePrefabs && filePrefabs->contains(name)) return &(*filePrefabs)[name];
        if (auto it = cache.find(name); it != cache.end()) return &it->second;
        // Prefab names are plain identifiers: they never leave the prefab folder.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.') {
            fail(where, "bad prefab name '" + name + "'");
            return nullptr;
        }
        std::ifstream in(prefabDir / (name + ".json"));
        if (!in) {
            fail(where, "unknown prefab '" + name + "'");
            return nullptr;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        // The flags turn exceptions off and let comments through, so malformed text comes back as
        // a discarded value, tested next.
        Json j = Json::parse(ss.str(), nullptr, false, true);
        if (j.is_discarded() || !j.is_object()) {
            fail(where, "prefab '" + name + "' is not valid JSON");
            return nullptr;
        }
        return &(cache[name] = std::move(j));
    }

    // Follows child names down from obj. For "Arm/Hand" the first pass takes "Arm" and sets pos to
    // 4, the second takes "Hand", finds no further slash and stops. An empty path means obj
    // itself, which is how an override reaches the prefab root. Among siblings with equal names
    // the first one wins.
    static Json* childByPath(Json& obj, const std::string& path) {
        Json* cur = &obj;
        size_t pos = 0;
        while (pos <= path.size() && !path.empty()) {
            size_t slash = path.find('/', pos);
            std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
            Json* next = nullptr;
            if (cur->contains("children") && (*cur)["children"].is_array())
                for (auto& ch : (*cur)["children"])
                    if (ch.is_object() && ch.value("name", "") == part) {
                        next = &ch;
                        break;
                    }
            if (!next) return nullptr;
            cur = next;
            if (slash == std::string::npos) break;
            pos = slash + 1;
        }
        return cur;
    }

    // Changes target in place. Component fields are merged one at a time, while any other
    // permitted key replaces the old value whole. Changes made before a failure are not undone;
    // the caller gives up the entire parse instead.
    bool applyOverride(Json& target, const Json& ov, const std::string& where) {
        if (!ov.is_object()) return fail(where, "an override must be an object");
        for (auto& [k, v] : ov.items()) {
            if (k == "components") {
                if (!v.is_object()) return fail(where, "override \"components\" must map type names to fields");
                for (auto& [type, fields] : v.items()) {
                    if (!fields.is_object()) return fail(where, "override of " + type + " must be an object");
                    Json* comp = nullptr;
                    if (target.contains("components"))
                        for (auto& c : target["components"])
                            if (c.is_object() && c.value("type", "") == type) {
                                // The first component of this type is taken, so a second one of
                                // the same type on the object cannot be reached by an override.
                                comp = &c;
                                break;
                            }
                    if (!comp) return fail(where, "override names " + type + ", which the prefab object lacks");
                    // A field the prefab never mentioned is simply added here; whether the type
                    // has such a field is checked later, in buildComponent.
                    for (auto& [f, fv] : fields.items()) (*comp)[f] = fv;
                }
            } else if (k == "children" || k == "prefab" || k == "overrides") {
                // This test must precede isObjectKey, which accepts these three. The target is
                // already expanded at this point, so a prefab brought in here would stay
                // unexpanded.
                return fail(where, "override key '" + k + "' is not allowed");
            } else if (isObjectKey(k)) {
                target[k] = v;
            } else {
                return fail(where, "unknown override key '" + k + "'");
            }
        }
        return true;
    }

    // Replaces prefab instances by their expanded trees, depth first.
    bool expand(Json& obj, const std::string& parentPath, int depth) {
        if (!obj.is_object()) return fail(parentPath, "an object entry must be a JSON object");
        std::string where = parentPath + "/" + obj.value("name", std::string(obj.contains("prefab") ? "" : "?"));
        // Depth counts prefabs inside prefabs, not child levels: expanding a prefab adds one,
        // descending into children adds none. Levels 0 to 32 pass, so a prefab that contains
        // itself ends with an error at 33 rather than recursing without end.
        if (depth > 32) return fail(where, "prefabs nest too deep (a prefab that contains itself?)");
        if (obj.contains("prefab")) {
            if (!obj["prefab"].is_string()) return fail(where, "\"prefab\" must be a name");
            std::string name = obj["prefab"].get<std::string>();
            const Json* p = prefab(name, where);
            if (!p) return false;
            // A copy, because the merge and the overrides below change it and other instances must
            // still see the original.
            Json base = *p;
            // The name is chosen in this order: the instance's own, the one stored in the prefab,
            // the prefab's lookup name.
            if (!obj.contains("name") && !base.contains("name")) base["name"] = name;
            for (auto& [k, v] : obj.items()) {
                if (k == "prefab" || k == "overrides") continue;
                if (k == "components" || k == "children") {
                    if (!v.is_array()) return fail(where, "\"" + k + "\" must be a list");
                    // Lists are extended, not replaced: a prefab with two components and an
                    // instance with one give three, the instance's last. A missing list starts as
                    // null, which push_back turns into an array.
                    for (auto& e : v) base[k].push_back(e);
                } else {
                    base[k] = v;
                }
            }
            where = parentPath + "/" + base.value("name", name);
            // The merged tree is expanded before this instance's overrides apply. Their paths can
            // therefore reach children that come from nested prefabs, and where a prefab is itself
            // an instance with overrides, the outer change comes last and wins.
            if (!expand(base, parentPath, depth + 1)) return false;
            if (obj.contains("overrides")) {
                if (!obj["overrides"].is_object()) return fail(where, "\"overrides\" must map child paths to changes");
                for (auto& [path, ov] : obj["overrides"].items()) {
                    Json* t = childByPath(base, path);
                    if (!t) return fail(where, "override path '" + path + "' names no child of the prefab");
                    if (!applyOverride(*t, ov, where + (path.empty() ? "" : "/" + path))) return false;
                }
            }
            // The instance is overwritten in its place in the parent's list, with no "prefab" or
            // "overrides" key left for the builder to meet.
            obj = std::move(base);
            return true;
        }
        if (obj.contains("overrides")) return fail(where, "\"overrides\" needs a \"prefab\"");
        if (obj.contains("children")) {
            if (!obj["children"].is_array()) return fail(where, "\"children\" must be a list");
            for (auto& ch : obj["children"])
                if (!expand(ch, where, depth)) return false;
        }
        return true;
    }
};

struct Builder {
    std::string label;
    // Work postponed by field readers. Entry i belongs to entry i of deferredWhere, so the two
    // must grow together.
    std::vector<std::function<bool(std::string&)>> deferred;
    std::vector<std::string> deferredWhere;
    // Finished roots in file order. A root is added only once its whole tree is built, so absolute
    // lookups made during building miss the current root and later ones.
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;

    bool fail(const std::string& where, const std::string& msg) {
        if (error.empty()) error = label + ": " + where + ": " + msg;
        return false;
    }

    // Resolves a reference path to an object, or null. "/Canvas/Panel" searches the roots for
    // "Canvas" and asks it for "Panel"; a path without a leading slash starts at from.
    GameObject* lookup(GameObject* from, const std::string& path) {
        if (path.empty()) return nullptr;
        if (path[0] == '/') {
            std::string p = path.substr(1);
            size_t slash = p.find('/');
            std::string head = p.substr(0, slash);
            for (auto& r : roots)
                if (r->name() == head) {
                    if (slash == std::string::npos) return r.get();
                    // When several roots share the name, one lacking the child does not end the
                    // search; the next is tried.
                    if (auto* f = r->findChild(p.substr(slash + 1))) return f;
                }
            return nullptr;
        }
        // Relative: "." self, ".." parent, names below.
        GameObject* cur = from;
        size_t pos = 0;
        // "../Door/Lock" goes to the parent, then to "Door", then to "Lock". Empty parts and "."
        // stay where they are, so "a//b" equals "a/b". A null at any step ends the walk and
        // becomes the result.
        while (cur && pos <= path.size()) {
            size_t slash = path.find('/', pos);
            std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
            if (part == "..")
                cur = cur->parent();
            else if (!part.empty() && part != ".")
                cur = cur->findChild(part);
            if (slash == std::string::npos) break;
            pos = slash + 1;
        }
        return cur;
    }

    // Accepts exactly three numbers, whole or fractional. A failure at the second or third element
    // leaves out partly written, so callers must not use it then.
    static bool readVec(const Json& j, vec3& out) {
        if (!j.is_array() || j.size() != 3) return false;
        for (int i = 0; i < 3; ++i) {
            if (!j[i].is_number()) return false;
            out[i] = j[i].get<float>();
        }
        return true;
    }

    // Creates the component by its registered type name, lets each field's registered reader fill
    // it, and attaches it last. On failure the component is still held locally and is destroyed on
    // return.
    bool buildComponent(const Json& entry, GameObject& obj, const std::string& where) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            return fail(where, "a component entry needs a \"type\"");
        std::string type = entry["type"].get<std::string>();
        const Registry& reg = Registry::instance();
        const TypeInfo* info = reg.find(type);
        if (!info) return fail(where, "unknown component type '" + type + "'");
        auto comp = info->make();
        Component& c = *comp;
        bool enabled = true;
        for (auto& [key, value] : entry.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean()) return fail(where, type + ".enabled: expected true or false");
                enabled = value.get<bool>();
                continue;
            }
            const FieldInfo* f = reg.findField(*info, key);
            if (!f) return fail(where, type + "." + key + ": unknown field");
            // A fresh context per field, so an error text or postponed step is tied to the field
            // that produced it.
            FieldContext ctx;
            ctx.owner = &obj;
            std::string fieldWhere = where + ": " + type + "." + key;
            // The location is captured by value because the callback may run long after this loop.
            // It also captures this, so the builder must stay at the same address until the
            // deferred work is done.
            ctx.defer = [this, fieldWhere](std::function<bool(std::string&)> fn) {
                deferred.push_back(std::move(fn));
                deferredWhere.push_back(fieldWhere);
            };
            GameObject* owner = &obj;
            // The raw owner pointer stays valid when the object is handed to its parent or to
            // roots, since moving a unique_ptr leaves the object where it is.
            ctx.lookup = [this, owner](const std::string& p) { return lookup(owner, p); };
            if (!f->read(c, value, ctx)) return fail(where, type + "." + key + ": " + ctx.error);
        }
        // Attached while the object is still outside any scene: hooks run when it is adopted.
        GameObject::attachDetached(obj, std::move(comp), info, enabled);
        return true;
    }

    // Builds one object and, by recursion, everything below it. Null means failure with error
    // already set, and whatever was built of the tree so far is freed as the calls unwind.
    std::unique_ptr<GameObject> buildObject(const Json& entry, const std::string& parentPath) {
        if (!entry.is_object()) {
            fail(parentPath, "an object entry must be a JSON object");
            return nullptr;
        }
        std::string name = entry.value("name", std::string("GameObject"));
        if (entry.contains("name") && !entry["name"].is_string()) {
            fail(parentPath + "/?", "\"name\" must be a string");
            return nullptr;
        }
        std::string where = parentPath + "/" + name;
        for (auto& [k, v] : entry.items())
            if (!isObjectKey(k) || k == "prefab" || k == "overrides") {
                fail(where, "unknown object key '" + k + "'");
                return nullptr;
            }
        auto obj = std::make_unique<GameObject>(name);
        if (entry.contains("tag")) {
            // The comma expression records the error, drops the false and returns null as the
            // object pointer; the checks below use the same form.
            if (!entry["tag"].is_string()) return fail(where, "\"tag\" must be a string"), nullptr;
            obj->setTag(entry["tag"].get<std::string>());
        }
        if (entry.contains("active")) {
            if (!entry["active"].is_boolean()) return fail(where, "\"active\" must be true or false"), nullptr;
            obj->setActiveSelfDetached(entry["active"].get<bool>());
        }
        if (entry.contains("persistent")) {
            if (!entry["persistent"].is_boolean()) return fail(where, "\"persistent\" must be true or false"), nullptr;
            obj->setPersistent(entry["persistent"].get<bool>());
        }
        vec3 v;
        if (entry.contains("position")) {
            if (!readVec(entry["position"], v)) return fail(where, "\"position\" must be [x, y, z]"), nullptr;
            obj->setLocalPosition(v);
        }
        if (entry.contains("rotation")) {
            if (!readVec(entry["rotation"], v))
                return fail(where, "\"rotation\" must be [x, y, z] in degrees"), nullptr;
            obj->setLocalRotation(eulerDegrees(v));
        }
        if (entry.contains("scale")) {
            if (!readVec(entry["scale"], v)) return fail(where, "\"scale\" must be [x, y, z]"), nullptr;
            obj->setLocalScale(v);
        }
        if (entry.contains("children")) {
            if (!entry["children"].is_array()) return fail(where, "\"children\" must be a list"), nullptr;
            for (auto& ch : entry["children"]) {
                auto child = buildObject(ch, where);
                if (!child) return nullptr;
                // A child joins its parent only after its own components are read, so a ".." path
                // cannot be followed until later. References upward therefore need the deferred
                // pass.
                GameObject::addChildDetached(*obj, std::move(child));
            }
        }
        // Components after children, so relative references can already be checked by name.
        if (entry.contains("components")) {
            if (!entry["components"].is_array()) return fail(where, "\"components\" must be a list"), nullptr;
            for (auto& c : entry["components"])
                if (!buildComponent(c, *obj, where)) return nullptr;
        }
        return obj;
    }
};

}  // namespace

// Reports failure through the error member of the result. The object list is filled only when
// every entry expanded; label, and possibly name, are set even on failure.
ParsedScene SceneLoader::parse(const std::string& text, const std::string& label,
                               const std::filesystem::path& prefabDir) {
    ParsedScene out;
    out.label = label;
    Json doc = Json::parse(text, nullptr, false, true);
    if (doc.is_discarded()) {
        // Re-parse with exceptions only to learn where it broke; the message names the byte.
        try {
            Json probe = Json::parse(text, nullptr, true, true);
            (void)probe;
        } catch (const Json::exception& e) {
            out.error = label + ": not valid JSON: " + e.what();
            return out;
        }
        // Reached only if the second parse does not throw; the result must still carry an error.
        out.error = label + ": not valid JSON";
        return out;
    }
    // Assigns the message, then returns out through the comma operator.
    if (!doc.is_object()) return out.error = label + ": a scene file must be a JSON object", out;
    for (auto& [k, v] : doc.items())
        if (k != "scene" && k != "objects" && k != "prefabs")
            return out.error = label + ": unknown top-level key '" + k + "'", out;
    if (doc.contains("scene") && !doc["scene"].is_string())
        return out.error = label + ": \"scene\" must be a name", out;
    out.name = doc.value("scene", std::string());
    if (!doc.contains("objects") || !doc["objects"].is_array())
        return out.error = label + ": \"objects\" must be a list", out;
    if (doc.contains("prefabs") && !doc["prefabs"].is_object())
        return out.error = label + ": \"prefabs\" must map names to objects", out;
    Expander ex{doc.contains("prefabs") ? &doc["prefabs"] : nullptr, prefabDir, label, {}, {}};
    // Expansion rewrites this list in place, so it works on a copy and leaves the document, which
    // the expander still points into, unchanged.
    Json objects = doc["objects"];
    for (auto& o : objects)
        if (!ex.expand(o, "", 0)) return out.error = ex.error, out;
    out.objects = std::move(objects);
    return out;
}

ParsedScene SceneLoader::parseFile(const std::filesystem::path& file, const std::filesystem::path& prefabDir) {
    // Binary mode keeps line endings as stored, so a byte position in a parse error matches the
    // file.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ParsedScene out;
        out.label = file.filename().string();
        out.error = out.label + ": cannot read the scene file " + file.string();
        return out;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), file.filename().string(), prefabDir);
}

bool SceneLoader::build(const ParsedScene& parsed, Scene& scene, std::string& error) {
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!prepare(parsed, roots, error)) return false;
    // Adoption starts only when preparation is complete, so component hooks never run for a scene
    // that fails halfway through loading.
    for (auto& r : roots) scene.adoptRoot(std::move(r));
    return true;
}

// Writes to roots only on success, replacing what it held; on failure the caller's list is
// untouched and error is set.
bool SceneLoader::prepare(const ParsedScene& parsed, std::vector<std::unique_ptr<GameObject>>& roots,
                          std::string& error) {
    if (!parsed.ok()) return error = parsed.error, false;
    Builder b;
    b.label = parsed.label;
    for (auto& o : parsed.objects) {
        auto obj = b.buildObject(o, "");
        if (!obj) return error = b.error, false;
        b.roots.push_back(std::move(obj));
    }
    // Runs after all roots are in place, so a field in the first object can refer to "/Door" even
    // if that is the last entry. The index pairs each step with its location.
    for (size_t i = 0; i < b.deferred.size(); ++i) {
        std::string err;
        if (!b.deferred[i](err)) return error = b.label + ": " + b.deferredWhere[i] + ": " + err, false;
    }
    roots = std::move(b.roots);
    return true;
}

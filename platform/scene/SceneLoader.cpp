/*
 * Turns scene JSON into game objects in two stages. Parsing checks the text, then an Expander
 * replaces each prefab instance with a plain tree, so the result holds object entries without
 * prefab keys. Building reads that result through a Registry, makes detached objects with a
 * Builder, and runs the work that fields put off once all roots exist. The scene is touched in the
 * last step alone, so a failure leaves it as it was. Both stages stop at the first error and
 * report it with the label and, where there is one, the object's path.
 */
#include "platform/scene/SceneLoader.h"


#include <fstream>
#include <sstream>

#include "platform/core/Scene.h"

namespace {

const char* const kObjectKeys[] = {"name",       "tag",      "active",     "position", "rotation", "scale",
                                   "components", "children", "persistent", "prefab",   "overrides"};

bool isObjectKey(const std::string& k) {
    for (auto* key : kObjectKeys)
        if (k == key) return true;
    return false;
}

// Bounds for hostile or broken files: the parser, the JSON copies and our own tree walks
// recurse, and prefabs can multiply, so depth and size are checked before any of that.
constexpr int kMaxJsonDepth = 256;
constexpr int kMaxObjectDepth = 128;
// A prefab instance counts at least twice, once as the entry in the file and again as the tree
// that takes its place, so a scene of bare instances reaches the limit at half this number or
// sooner.
constexpr int kMaxObjects = 200000;

// Whether the brackets of JSON text (comments allowed) nest no deeper than `limit`. Brackets
// inside strings and comments do not count.
bool nestingWithin(const std::string& text, int limit) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '"') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string and brackets behind it stay uncounted. An unclosed string runs to the end of
            // the text.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (ch == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (ch == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // The search starts past the opening pair so that its star cannot also serve the
            // closing one. With the closing pair at index 3, i becomes 4, its slash, and the
            // loop's own increment moves on.
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (ch == '[' || ch == '{') {
            if (++depth > limit) return false;
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return true;
}

// An optional string member: false only when it is there and not a string.
bool optionalString(const Json& obj, const char* key, std::string& out) {
    if (!obj.is_object()) return true;
    auto it = obj.find(key);
    // With the key absent, out keeps what the caller put there; buildObject relies on this for its
    // default name.
    if (it == obj.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// The type is tested before get_ref, which throws on a mismatch. Component entries are searched
// before building checks their form, so one of the wrong shape just does not match here.
bool hasStringValue(const Json& obj, const char* key, const std::string& value) {
    if (!obj.is_object()) return false;
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

// Works on JSON alone. filePrefabs and content are borrowed and must outlive it. One instance
// serves all roots of a scene, so they share the cache and the object count. parse fills it by
// position, so the order of the fields matters.
struct Expander {
    const Json* filePrefabs;
    std::filesystem::path prefabDir;
    const ContentReader& content;
    std::string label;
    std::map<std::string, Json> cache;
    std::string error;
    int objects = 0;

    bool fail(const std::string& where, const std::string& msg) {
        if (error.empty()) error = label + ": " + where + ": " + msg;
        return false;
    }

    // Looks in the scene's own prefabs first, then among those already read, then in the prefab
    // folder, so an entry in the scene file hides a folder file of the same name. Returns null
    // after recording the error.
    const Json* prefab(const std::string& name, const std::string& where) {
        if (filePrefabs && filePrefabs->contains(name)) {
            const Json& p = (*filePrefabs)[name];
            if (!p.is_object()) {
                fail(where, "prefab '" + name + "' must be an object");
                return nullptr;
            }
            return &p;
        }
        if (auto it = cache.find(name); it != cache.end()) return &it->second;
        // Prefab names are plain identifiers: they never leave the prefab folder.
        bool plain = !name.empty() && name[0] != '.';
        for (unsigned char ch : name) plain = plain && ch >= 0x20 && ch != '/' && ch != '\\' && ch != 0x7f;
        if (!plain) {
            fail(where, "bad prefab name '" + name + "'");
            return nullptr;
        }
        const std::filesystem::path file = prefabDir / (name + ".json");
        std::string text, why;
        if (!content.read(file, text, why)) {
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
                fail(where, "unknown prefab '" + name + "'");
            else
                fail(where, "cannot read prefab '" + name + "' from " + file.string() + ": " + why);
            return nullptr;
        }
        if (!nestingWithin(text, kMaxJsonDepth)) {
            fail(where, "prefab '" + name + "' is nested too deep");
            return nullptr;
        }
        Json j = Json::parse(text, nullptr, false, true);
        if (j.is_discarded() || !j.is_object()) {
            fail(where, "prefab '" + name + "' is not valid JSON");
            return nullptr;
        }
        // A map keeps its nodes in place, so this pointer stays good when nested prefabs add more
        // to the cache.
        return &(cache[name] = std::move(j));
    }

    // Walks names separated by slashes: Arm/Hand takes child Arm at pos 0, then Hand at pos 4. An
    // empty path gives obj itself. Among children of one name the first wins. An entry without a
    // name key cannot be reached, as the default name is given later, when objects are built.
    static Json* childByPath(Json& obj, const std::string& path) {
        Json* cur = &obj;
        size_t pos = 0;
        while (pos <= path.size() && !path.empty()) {
            size_t slash = path.find('/', pos);
            std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
            Json* next = nullptr;
            if (cur->contains("children") && (*cur)["children"].is_array())
                for (auto& ch : (*cur)["children"])
                    if (hasStringValue(ch, "name", part)) {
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

    // Edits the expanded copy in place, so a failure may leave it half changed; the whole load is
    // then given up. A component's fields are merged one by one into the first entry of that type,
    // while other keys replace the whole value, so a new position needs all three numbers.
    bool applyOverride(Json& target, const Json& ov, const std::string& where) {
        if (!ov.is_object()) return fail(where, "an override must be an object");
        for (auto& [k, v] : ov.items()) {
            if (k == "components") {
                if (!v.is_object()) return fail(where, "override \"components\" must map type names to fields");
                for (auto& [type, fields] : v.items()) {
                    if (!fields.is_object()) return fail(where, "override of " + type + " must be an object");
                    Json* comp = nullptr;
                    if (target.contains("components") && target["components"].is_array())
                        for (auto& c : target["components"])
                            if (hasStringValue(c, "type", type)) {
                                comp = &c;
                                break;
                            }
                    if (!comp) return fail(where, "override names " + type + ", which the prefab object lacks");
                    for (auto& [f, fv] : fields.items()) (*comp)[f] = fv;
                }
            } else if (k == "children" || k == "prefab" || k == "overrides") {
                // The tree is expanded already, so children or prefabs put in here would go
                // through unexpanded and uncounted.
                return fail(where, "override key '" + k + "' is not allowed");
            } else if (isObjectKey(k)) {
                target[k] = v;
            } else {
                return fail(where, "unknown override key '" + k + "'");
            }
        }
        return true;
    }

    // Replaces prefab instances by their expanded trees, depth first. `depth` counts prefab
    // nesting, `level` the object's depth in the expanded tree.
    bool expand(Json& obj, const std::string& parentPath, int depth, int level) {
        if (!obj.is_object()) return fail(parentPath, "an object entry must be a JSON object");
        std::string own;
        if (!optionalString(obj, "name", own)) return fail(parentPath + "/?", "\"name\" must be a string");
        std::string prefabName;
        bool isInstance = obj.contains("prefab");
        if (isInstance && !optionalString(obj, "prefab", prefabName))
            return fail(parentPath + "/" + (own.empty() ? "?" : own), "\"prefab\" must be a name");
        std::string where = parentPath + "/" + (obj.contains("name") ? own : isInstance ? prefabName : "?");
        if (++objects > kMaxObjects)
            return fail(where, "too many objects (more than " + std::to_string(kMaxObjects) + ")");
        if (level > kMaxObjectDepth) return fail(where, "objects nested too deep");
        // A prefab that is itself an instance stays on the same level, so a chain of those is
        // ended by this limit and not by the level. Expansion goes depth first, so a prefab
        // holding two copies of itself fails on its first chain, before the branches multiply.
        if (depth > 32) return fail(where, "prefabs nest too deep (a prefab that contains itself?)");
        if (isInstance) {
            const std::string& name = prefabName;
            const Json* p = prefab(name, where);
            if (!p) return false;
            Json base = *p;
            std::string baseName;
            if (!optionalString(base, "name", baseName))
                return fail(where, "prefab '" + name + "': \"name\" must be a string");
            // The name is the instance's, else the prefab's own, else the one the prefab was asked
            // for by. It is written into the data so that the override paths of an outer prefab
            // can find it.
            if (!obj.contains("name") && !base.contains("name")) base["name"] = baseName = name;
            where = parentPath + "/" + (obj.contains("name") ? own : baseName);
            for (auto& [k, v] : obj.items()) {
                // Overrides are held back until after the expansion. Merged in, they would be
                // refused by the nested call when the prefab is a plain object.
                if (k == "prefab" || k == "overrides") continue;
                if (k == "components" || k == "children") {
                    if (!v.is_array() || (base.contains(k) && !base[k].is_array()))
                        return fail(where, "\"" + k + "\" must be a list");
                    // The instance's entries go after the prefab's. A key absent from base starts
                    // as null, which push_back turns into a list.
                    for (auto& e : v) base[k].push_back(e);
                } else {
                    base[k] = v;
                }
            }
            // Must come before the overrides: their paths may lead into trees that nested prefabs
            // bring in, and outer changes then win over inner ones. depth grows but level does
            // not, since base takes obj's place.
            if (!expand(base, parentPath, depth + 1, level)) return false;
            if (obj.contains("overrides")) {
                if (!obj["overrides"].is_object()) return fail(where, "\"overrides\" must map child paths to changes");
                for (auto& [path, ov] : obj["overrides"].items()) {
                    Json* t = childByPath(base, path);
                    if (!t) return fail(where, "override path '" + path + "' names no child of the prefab");
                    if (!applyOverride(*t, ov, where + (path.empty() ? "" : "/" + path))) return false;
                }
            }
            // Done last, because the override values above are read from obj.
            obj = std::move(base);
            return true;
        }
        if (obj.contains("overrides")) return fail(where, "\"overrides\" needs a \"prefab\"");
        if (obj.contains("children")) {
            if (!obj["children"].is_array()) return fail(where, "\"children\" must be a list");
            for (auto& ch : obj["children"])
                if (!expand(ch, where, depth, level + 1)) return false;
        }
        return true;
    }
};

// Makes objects that belong to no scene yet. deferred and deferredWhere go together index by
// index, the second giving the place to name in an error. The functions handed to field readers
// capture this builder, so it must stay where it is until the deferred work has run.
struct Builder {
    const Registry* registry = nullptr;
    std::string label;
    std::vector<std::function<bool(std::string&)>> deferred;
    std::vector<std::string> deferredWhere;
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;

    bool fail(const std::string& where, const std::string& msg) {
        if (error.empty()) error = label + ": " + where + ": " + msg;
        return false;
    }

    // A leading slash starts at the roots: /Level/Door/Knob splits into the head Level and
    // Door/Knob, which findChild gets whole. When several roots share the name, the search goes on
    // until one has the child. Other paths start at from. Null means an empty path or nothing
    // found.
    GameObject* lookup(GameObject* from, const std::string& path) {
        if (path.empty()) return nullptr;
        if (path[0] == '/') {
            std::string p = path.substr(1);
            size_t slash = p.find('/');
            std::string head = p.substr(0, slash);
            for (auto& r : roots)
                if (r->name() == head) {
                    if (slash == std::string::npos) return r.get();
                    if (auto* f = r->findChild(p.substr(slash + 1))) return f;
                }
            return nullptr;
        }
        // Relative: "." self, ".." parent, names below.
        GameObject* cur = from;
        // For ../Door, the first part is .. with the slash at 2, then Door is read from pos 3.
        // Empty parts are skipped, and going above a root makes cur null, which ends the loop.
        size_t pos = 0;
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

    static bool readVec(const Json& j, vec3& out) {
        if (!j.is_array() || j.size() != 3) return false;
        for (int i = 0; i < 3; ++i)
            if (!readFloat(j[i], out[i])) return false;
        return true;
    }

    bool buildComponent(const Json& entry, GameObject& obj, const std::string& where) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            return fail(where, "a component entry needs a \"type\"");
        std::string type = entry["type"].get<std::string>();
        const Registry& reg = *registry;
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
            // A fresh context for each field, gone after the read. A reader that defers work must
            // copy what it needs, as ctx no longer exists when that work runs.
            FieldContext ctx;
            ctx.owner = &obj;
            ctx.registry = registry;
            std::string fieldWhere = where + ": " + type + "." + key;
            // Lets a reader put off a step until all roots exist. The place is captured by value
            // because a failure is reported long after this loop.
            ctx.defer = [this, fieldWhere](std::function<bool(std::string&)> fn) {
                deferred.push_back(std::move(fn));
                deferredWhere.push_back(fieldWhere);
            };
            GameObject* owner = &obj;
            ctx.lookup = [this, owner](const std::string& p) { return lookup(owner, p); };
            if (!f->read(c, value, ctx)) return fail(where, type + "." + key + ": " + ctx.error);
        }
        // Attached while the object is still outside any scene: hooks run when it is adopted.
        GameObject::attachDetached(obj, std::move(comp), info, enabled);
        return true;
    }

    // Each child is joined to its parent after it is complete. While its components are read it
    // has no parent yet and its root is not in roots, so references going up or across must be
    // resolved in deferred work. On failure the result is null and the half-built tree is freed by
    // its owners.
    std::unique_ptr<GameObject> buildObject(const Json& entry, const std::string& parentPath) {
        if (!entry.is_object()) {
            fail(parentPath, "an object entry must be a JSON object");
            return nullptr;
        }
        std::string name = "GameObject";
        if (!optionalString(entry, "name", name)) {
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

// Needs no registry: component types and fields are checked later, in prepare. On failure error is
// set and objects is not filled.
ParsedScene SceneLoader::parse(const std::string& text, const std::string& label,
                               const std::filesystem::path& prefabDir, const ContentReader& content) {
    ParsedScene out;
    out.label = label;
    if (!nestingWithin(text, kMaxJsonDepth))
        return out.error = label + ": nested too deep (more than " + std::to_string(kMaxJsonDepth) + " levels)", out;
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
        out.error = label + ": not valid JSON";
        return out;
    }
    if (!doc.is_object()) return out.error = label + ": a scene file must be a JSON object", out;
    for (auto& [k, v] : doc.items())
        if (k != "scene" && k != "objects" && k != "prefabs")
            return out.error = label + ": unknown top-level key '" + k + "'", out;
    if (doc.contains("scene") && !doc["scene"].is_string())
        return out.error = label + ": \"scene\" must be a name", out;
    // value throws on a wrong type, which is why scene was checked to be a string first; without
    // the key the name is empty.
    out.name = doc.value("scene", std::string());
    if (!doc.contains("objects") || !doc["objects"].is_array())
        return out.error = label + ": \"objects\" must be a list", out;
    if (doc.contains("prefabs") && !doc["prefabs"].is_object())
        return out.error = label + ": \"prefabs\" must map names to objects", out;
    // Points into doc, which has to stay alive and unchanged until expansion is done. The objects
    // are copied out because expand rewrites each entry in place.
    Expander ex{doc.contains("prefabs") ? &doc["prefabs"] : nullptr, prefabDir, content, label, {}, {}};
    Json objects = doc["objects"];
    for (auto& o : objects)
        if (!ex.expand(o, "", 0, 0)) return out.error = ex.error, out;
    out.objects = std::move(objects);
    return out;
}

ParsedScene SceneLoader::parseFile(const std::filesystem::path& file, const std::filesystem::path& prefabDir,
                                   const ContentReader& content) {
    std::string text, why;
    if (!content.read(file, text, why)) {
        ParsedScene out;
        out.label = file.filename().string();
        out.error = out.label + ": cannot read the scene file " + file.string() + ": " + why;
        return out;
    }
    return parse(text, file.filename().string(), prefabDir, content);
}

bool SceneLoader::build(const Registry& registry, const ParsedScene& parsed, Scene& scene, std::string& error) {
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!prepare(registry, parsed, roots, error)) return false;
    scene.adoptRoots(std::move(roots));
    return true;
}

// Gives back finished roots without needing a scene. roots is written on success alone; on failure
// the objects made so far die with the builder.
bool SceneLoader::prepare(const Registry& registry, const ParsedScene& parsed,
                          std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
    if (!parsed.ok()) return error = parsed.error, false;
    Builder b;
    b.registry = &registry;
    b.label = parsed.label;
    for (auto& o : parsed.objects) {
        auto obj = b.buildObject(o, "");
        if (!obj) return error = b.error, false;
        b.roots.push_back(std::move(obj));
    }
    // Runs once all roots are in place, so a path may name a root that comes later in the file. It
    // must happen before the move below, as lookup searches b.roots.
    for (size_t i = 0; i < b.deferred.size(); ++i) {
        std::string err;
        if (!b.deferred[i](err)) return error = b.label + ": " + b.deferredWhere[i] + ": " + err, false;
    }
    roots = std::move(b.roots);
    return true;
}

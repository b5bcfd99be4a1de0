#pragma once
#include "platform/core/ContentReader.h"
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Registry.h"

class Scene;

// Scene files: parse (safe off the main thread: no scene objects are touched) then build.
// Every error names the file, the object path and the field.
struct ParsedScene {
    std::string label;  // file name for messages
    std::string name;
    Json objects;       // prefab instances already expanded
    std::string error;  // empty when parsing succeeded
    bool ok() const { return error.empty(); }
};

class SceneLoader {
public:
    // `prefabDir` holds "<name>.json" prefab files; in-file "prefabs" come first.
    // Prefab files and scene files are read through `content` (the engine's content reader).
    static ParsedScene parse(const std::string& text, const std::string& label, const std::filesystem::path& prefabDir,
                             const ContentReader& content = ContentReader());
    static ParsedScene parseFile(const std::filesystem::path& file, const std::filesystem::path& prefabDir,
                                 const ContentReader& content = ContentReader());
    // Builds the objects outside any scene and resolves every reference; nothing wakes yet.
    static bool prepare(const Registry& registry, const ParsedScene& parsed,
                        std::vector<std::unique_ptr<GameObject>>& roots, std::string& error);
    // prepare, then hand the roots to the scene, which activates them. On error nothing is added.
    static bool build(const Registry& registry, const ParsedScene& parsed, Scene& scene, std::string& error);
};

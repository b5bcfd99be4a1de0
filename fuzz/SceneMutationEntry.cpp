#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"
#include "fuzz/SceneMutation.h"
#include "fuzz/ScenePlay.h"
#include "game/GameTypes.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "tests/support/GameStatics.h"

namespace fuzzing {
namespace {

using Json = nlohmann::json;

// The shipped gameplay scene as written (prefabs by name) and with its prefabs expanded, so
// that mutations reach prefab content too.
const std::vector<Json>& sources() {
    static const std::vector<Json> docs = [] {
        std::ifstream in(std::string(BUSGAME_CONTENT_DIR) + "/scenes/5_gameplay.json", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::vector<Json> out;
        out.push_back(Json::parse(ss.str(), nullptr, false, true));
        ParsedScene parsed =
            SceneLoader::parse(ss.str(), "5_gameplay.json", std::string(BUSGAME_CONTENT_DIR) + "/prefabs");
        out.push_back(Json{{"scene", parsed.name}, {"objects", parsed.objects}});
        return out;
    }();
    return docs;
}

}  // namespace

// Input: one byte picks the document and the count of mutations (1 to 4), then 8 bytes seed
// each mutation, so the fuzzer can keep one mutation while it varies the next. Most variants
// still load, and then play.
int sceneMutation(const uint8_t* data, size_t size) {
    if (size < 1) return -1;
    const auto& docs = sources();
    if (docs[0].is_discarded()) {
        fail("the shipped gameplay scene is not valid JSON");
        return 0;
    }
    Json doc = docs[data[0] % docs.size()];
    const int count = 1 + (data[0] >> 1) % 4;
    for (int m = 0; m < count; ++m) {
        uint64_t seed = 0;
        for (size_t i = 0; i < 8; ++i) {
            const size_t at = 1 + static_cast<size_t>(m) * 8 + i;
            seed = seed << 8 | (at < size ? data[at] : 0);
        }
        sceneMutation::Rng rng{seed};
        sceneMutation::mutate(doc, rng);
    }
    resetGameStatics();
    {
        EngineConfig cfg;
        configureGame(cfg);
        cfg.memoryStore = true;
        cfg.echoLog = false;
        Engine engine(cfg);
        loadAndPlay(engine, doc.dump(), 120);
    }
    resetGameStatics();
    return 0;
}

}  // namespace fuzzing

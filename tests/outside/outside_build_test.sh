#!/usr/bin/env bash
# A program outside the tree builds against the engine the way the side-by-side frame probe does:
# the source root as its only include folder, the old header paths, build/libplatform.a and the
# libraries the floors link. Two trigger boxes that meet must report one enter.
# usage: outside_build_test.sh BUILD_DIR SOURCE_DIR CXX
set -euo pipefail
B=$1 SRC=$2 CXX=$3
cache() { grep "^$1:" "$B/CMakeCache.txt" | cut -d= -f2-; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/outside.cpp" <<'CPP'
#include <cstdio>
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneManager.h"
struct Counting : BoxCollider {
    int enters = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
};
int main() {
    EngineConfig cfg;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    Engine engine(cfg);
    engine.scenes().loadFromText(R"({"scene": "outside", "objects": []})", "outside.json", 5);
    Scene& s = *engine.scene();
    GameObject& a = s.createObject("a");
    auto& box = a.addComponent<Counting>();
    box.isTrigger = true;
    GameObject& b = s.createObject("b");
    b.setPosition(vec3(5, 0, 0));
    b.addComponent<SphereCollider>().isTrigger = true;
    engine.frame(0.02f);
    b.setPosition(vec3(0.5f, 0, 0));
    engine.frame(0.02f);
    engine.frame(0.02f);
    std::printf("enters=%d colliders=%zu\n", box.enters, s.physics().colliderCount());
    return box.enters == 1 && s.physics().colliderCount() == 2 ? 0 : 1;
}
CPP
"$CXX" -std=c++20 -O1 -DBUSGAME_CONTENT_DIR="\"$SRC/content\"" -I"$SRC" -isystem "$(cache RECAST_INCLUDE_DIR)" \
  "$tmp/outside.cpp" -o "$tmp/outside" "$B/libplatform.a" \
  "$(cache SQLite3_LIBRARY)" "$(cache DETOUR_CROWD_LIB)" "$(cache DETOUR_LIB)" "$(cache RECAST_LIB)" -pthread
"$tmp/outside"

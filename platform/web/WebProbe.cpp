// What the page's scripts and the browser tests may ask the running game, in the terms an input
// script uses (docs: README, input scripts): the scene on show, where a widget or world object
// is on the canvas, what a text shows, the frame times and the sound's state. One call,
// busgame_probe(question, argument), answering a short line of JSON.
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Scene.h"
#include "platform/render/RenderList.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widget.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebAudio.h"

namespace {
using nlohmann::json;

// Canvas pixels of an object: a widget's centre, or where the last frame's camera shows a
// world object. False when nothing is shown there.
bool pointOf(Engine& engine, vec2 screen, const std::string& path, vec2& out) {
    Scene* scene = engine.scene();
    GameObject* o = scene ? scene->findPath(path) : nullptr;
    if (!o || !o->activeInHierarchy()) return false;
    if (o->getComponent<Widget>()) {
        out = UiLayout::rectOf(*o, screen).center();
        return true;
    }
    const RenderCamera& c = engine.renderList().camera;
    glm::vec4 clip = c.projection * c.view * glm::vec4(o->position(), 1);
    if (!(clip.w > 0)) return false;
    const vec2 ndc = vec2(clip) / clip.w;
    out = {(ndc.x + 1) * 0.5f * screen.x, (1 - ndc.y) * 0.5f * screen.y};
    return true;
}

json answer(WebApp& app, const std::string& q, const std::string& arg) {
    Engine& engine = app.engine();
    const vec2 screen = engine.input().screenSize;
    if (q == "scene") return {{"scene", engine.scenes().currentIndex()}, {"frames", app.frames()}};
    if (q == "point") {
        vec2 p{0};
        if (!pointOf(engine, screen, arg, p)) return {{"shown", false}};
        return {{"shown", true}, {"x", p.x}, {"y", p.y}, {"width", screen.x}, {"height", screen.y}};
    }
    if (q == "text") {
        Scene* scene = engine.scene();
        GameObject* o = scene ? scene->findPath(arg) : nullptr;
        Text* t = o && o->activeInHierarchy() ? o->getComponent<Text>() : nullptr;
        if (!t) return {{"shown", false}};
        return {{"shown", true}, {"text", t->text}};
    }
    if (q == "active") {
        Scene* scene = engine.scene();
        GameObject* o = scene ? scene->findPath(arg) : nullptr;
        return {{"shown", o && o->activeInHierarchy()}};
    }
    if (q == "slider") {  // "PATH FRACTION": its value, and where a finger puts it at FRACTION
        std::istringstream in(arg);
        std::string path;
        float at = 0;
        in >> path >> at;
        Scene* scene = engine.scene();
        GameObject* o = scene ? scene->findPath(path) : nullptr;
        Slider* s = o && o->activeInHierarchy() ? o->getComponent<Slider>() : nullptr;
        if (!s) return {{"shown", false}};
        const vec2 p = UiInput::sliderPoint(*s, at, screen);
        return {{"shown", true}, {"value", s->value()}, {"x", p.x}, {"y", p.y}};
    }
    if (q == "frames")
        return {{"frames", app.frames()}, {"intervalMs", app.frameIntervalMs()}, {"workMs", app.frameWorkMs()}};
    if (q == "audio") return {{"state", app.audio().state()}, {"mixed", app.audio().samplesMixed()}};
    if (q == "store") {
        if (!engine.store().hasKey(arg)) return {{"has", false}};
        return {{"has", true}, {"int", engine.store().getInt(arg)}, {"string", engine.store().getString(arg)}};
    }
    return {{"error", "unknown question '" + q + "'"}};
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* busgame_probe(const char* question, const char* argument) {
    static std::string out;
    WebApp* app = WebApp::current();
    if (!app) {
        out = R"({"error":"the game is not running"})";
    } else {
        out = answer(*app, question ? question : "", argument ? argument : "").dump();
    }
    return out.c_str();
}

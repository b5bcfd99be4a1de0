/*
 * Runs a headless engine for tests and turns test calls into finger events followed by frames.
 * Each engine is made from what config() gathers, so a relaunch keeps the folder, clock, component
 * types and added services. The input helpers share one path: find the widget, compute a screen
 * point, queue touches, run a frame, then ask took() what the UI handled. Lookups that fail report
 * a test failure, and most then carry on with a substitute or false.
 */
#include "tests/support/Harness.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/ui/Button.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"

Harness::Harness(const std::filesystem::path& contentDir, std::function<void(Registry&)> extraTypes)
    : Harness(contentDir, std::move(extraTypes), {}) {}

Harness::Harness(const std::filesystem::path& contentDir, std::function<void(Registry&)> extraTypes,
                 const std::function<void(EngineConfig&)>& configure)
    : contentDir_(contentDir) {
    // mkdtemp writes the folder's final name over the X's in place, so it needs a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "busgame-test-XXXXXX").string();
    if (char* d = mkdtemp(tmpl.data())) {
        dir_ = d;
    } else {
        // Never fall back to the player's real data folder.
        ADD_FAILURE() << "cannot make a temporary folder; the store stays in memory";
        memoryStore_ = true;
    }
    // Kept as a member because each relaunch registers the types again on a new engine.
    types_ = [extra = std::move(extraTypes)](Registry& r) {
        harnessTypes(r);
        if (extra) extra(r);
    };
    EngineConfig cfg = config();
    if (configure) {
        configure(cfg);
        // A folder chosen by `configure` replaces the temporary one, which is removed here before
        // the engine opens anything. The harness then no longer owns the folder, so the destructor
        // leaves it. Only the folder is remembered: relaunch() starts from config() and does not
        // call `configure` again.
        if (cfg.dataDir != dir_) {
            std::error_code ec;
            if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
            dir_ = cfg.dataDir;
            ownsDir_ = false;
        }
    }
    engine_ = std::make_unique<Engine>(cfg);
}

EngineConfig Harness::config() {
    EngineConfig cfg;
    if (!contentDir_.empty()) cfg.contentDir = contentDir_;
    cfg.dataDir = dir_;
    cfg.memoryStore = memoryStore_;
    cfg.echoLog = false;
    cfg.seed = kSeed;
    cfg.registerTypes = types_;
    cfg.clock = clock_;
    // Applied last and in the order added, so a service can override the values above and a later
    // one can override an earlier.
    for (auto& s : services_) s(cfg);
    return cfg;
}

void Harness::relaunch(std::function<void(EngineConfig&)> services) {
    strays_.reset();
    fingers_.clear();
    engine_.reset();
    EngineConfig cfg = config();
    // For this launch only; useServices() is the way to keep a change.
    if (services) services(cfg);
    engine_ = std::make_unique<Engine>(cfg);
}

void Harness::useServices(std::function<void(EngineConfig&)> services) {
    services_.push_back(std::move(services));
    relaunch();
}

Harness::~Harness() {
    strays_.reset();
    engine_.reset();
    std::error_code ec;
    if (ownsDir_ && !dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

Scene& Harness::scene() {
    Scene* s = engine_->scene();
    if (!s) {
        // Tests load a scene first; give them an empty one rather than a null reference.
        ADD_FAILURE() << "no scene loaded";
        engine_->scenes().loadFromText(R"({"objects": []})", "empty.json", 0);
        s = engine_->scene();
    }
    return *s;
}

bool Harness::load(const std::string& json, int index) {
    // The count before loading keeps an older error from being reported as this fixture's.
    size_t before = engine_->log().errors().size();
    bool ok = engine_->scenes().loadFromText(json, "fixture.json", index);
    if (!ok) {
        const auto& errors = engine_->log().errors();
        ADD_FAILURE() << "fixture did not load: " << (errors.size() > before ? errors.back() : "");
    }
    return ok;
}

bool Harness::loadBuild(int index) { return engine_->scenes().loadNow(index); }

void Harness::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine_->frame(dt);
}

void Harness::seconds(double s, float dt) {
    // Counted in frames so that the clock lands on the mark rather than drifting past it.
    int n = static_cast<int>(s / dt + 0.5);
    frames(n, dt);
}

GameObject& Harness::obj(const std::string& path) {
    if (GameObject* o = engine_->scene() ? engine_->scene()->findPath(path) : nullptr) return *o;
    ADD_FAILURE() << "no object at " << path;
    return stray();
}

GameObject& Harness::stray() {
    if (!strays_) strays_ = std::make_unique<Scene>(*engine_, -1, "stand-ins");
    GameObject& o = strays_->createObject("missing");
    o.setActive(false);
    return o;
}

std::string Harness::shortName(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails the raw name is used. The result is allocated with malloc, hence free,
    // which accepts null.
    std::string out = status == 0 && d ? d : mangled;
    std::free(d);
    return out;
}

template <class W>
Ref<W> Harness::widget(const std::string& path, const char* kind) {
    GameObject* o = engine_->scene() ? engine_->scene()->findPath(path) : nullptr;
    if (!o) {
        ADD_FAILURE() << "no object at " << path;
        return {};
    }
    W* w = o->getComponent<W>();
    if (!w) ADD_FAILURE() << "no " << kind << " on " << path;
    // A missing object and a missing component both give an empty Ref, so callers need one check.
    return w;
}

ScriptedInput& Harness::input() {
    auto* in = dynamic_cast<ScriptedInput*>(&engine_->inputSource());
    if (!in) throw std::runtime_error("the harness engine has no scripted input");
    return *in;
}

void Harness::tap(float x, float y) {
    input().touch(TouchPhase::Began, {x, y}, kTouchFinger);
    input().touch(TouchPhase::Ended, {x, y}, kTouchFinger);
    frames(1);
}

void Harness::touch(TouchPhase phase, float x, float y) {
    input().touch(phase, {x, y}, kTouchFinger);
    frames(1);
}

bool Harness::took(const Widget* w, UiInput::Action action) const {
    // Meaningful right after the frame that delivered the touch; both widget and action must
    // match.
    for (auto& h : engine_->ui().handled())
        if (h.widget.get() == w && h.action == action) return true;
    return false;
}

bool Harness::press(const std::string& buttonPath) {
    Ref<Button> b = widget<Button>(buttonPath, "Button");
    // A frame runs even when the button is missing, so the test's timing stays the same.
    if (!b) return frames(1), false;
    // Down and up at the button's centre, in one frame, as a quick tap.
    vec2 at = UiLayout::rectOf(b->gameObject(), engine_->input().screenSize).center();
    input().touch(TouchPhase::Began, at, kPressFinger);
    input().touch(TouchPhase::Ended, at, kPressFinger);
    frames(1);
    return took(b.get(), UiInput::Action::Click);
}

bool Harness::drag(const std::string& sliderPath, float value) {
    Ref<Slider> s = widget<Slider>(sliderPath, "Slider");
    if (!s) return frames(1), false;
    // One finger per slider, held down between drags until released.
    auto [it, fresh] = fingers_.try_emplace(sliderPath, kFirstSliderFinger + static_cast<int>(fingers_.size()));
    vec2 at = UiInput::sliderPoint(*s, value, engine_->input().screenSize);
    // Asked before the touch is queued: a held slider gets a move, otherwise the finger goes down
    // directly at the wanted value.
    bool down = engine_->ui().held(*s);
    input().touch(down ? TouchPhase::Moved : TouchPhase::Began, at, it->second);
    frames(1);
    return took(s.get(), UiInput::Action::Drag);
}

bool Harness::release(const std::string& sliderPath) {
    Ref<Slider> s = widget<Slider>(sliderPath, "Slider");
    if (!s) return frames(1), false;
    auto it = fingers_.find(sliderPath);
    if (it == fingers_.end() || !engine_->ui().held(*s)) {
        // Not held: a finger that goes down and up again where the handle is.
        int finger = it == fingers_.end() ? kFirstSliderFinger + static_cast<int>(fingers_.size()) : it->second;
        vec2 at = UiInput::sliderPoint(*s, s->value(), engine_->input().screenSize);
        input().touch(TouchPhase::Began, at, finger);
        input().touch(TouchPhase::Ended, at, finger);
    } else {
        // Lifts at the slider's current value, which may differ from the last value asked for.
        input().touch(TouchPhase::Ended, UiInput::sliderPoint(*s, s->value(), engine_->input().screenSize), it->second);
    }
    frames(1);
    return took(s.get(), UiInput::Action::Release);
}

bool Harness::clickLink(const std::string& name) {
    Scene* sc = engine_->scene();
    const vec2 screen = engine_->input().screenSize;
    for (RichText* t : sc ? sc->findObjectsOfType<RichText>() : std::vector<RichText*>{}) {
        auto rects = t->linkRects(name, screen);
        // Texts without the link are skipped; the first that has it is tapped, at the centre of
        // its first rectangle.
        if (rects.empty()) continue;
        vec2 at = rects.front().center();
        input().touch(TouchPhase::Began, at, kPressFinger);
        input().touch(TouchPhase::Ended, at, kPressFinger);
        frames(1);
        return took(t, UiInput::Action::Click);
    }
    ADD_FAILURE() << "no rich text in the scene has a link named " << name;
    frames(1);
    return false;
}

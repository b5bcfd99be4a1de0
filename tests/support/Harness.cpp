#include "tests/support/Harness.h"

#include <cxxabi.h>

#include <cstdlib>
#include "platform/ui/Slider.h"
#include "platform/ui/Button.h"

Harness::Harness(const std::filesystem::path& contentDir, std::function<void(Registry&)> extraTypes)
    : Harness(contentDir, std::move(extraTypes), {}) {}

Harness::Harness(const std::filesystem::path& contentDir, std::function<void(Registry&)> extraTypes,
                 const std::function<void(EngineConfig&)>& configure) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "busgame-test-XXXXXX").string();
    EngineConfig cfg;
    if (!contentDir.empty()) cfg.contentDir = contentDir;
    if (char* d = mkdtemp(tmpl.data())) {
        dir_ = d;
        cfg.dataDir = dir_;
    } else {
        // Never fall back to the player's real data folder.
        ADD_FAILURE() << "cannot make a temporary folder; the store stays in memory";
        cfg.memoryStore = true;
    }
    cfg.echoLog = false;
    cfg.seed = 12345;
    cfg.registerTypes = [extra = std::move(extraTypes)](Registry& r) {
        harnessTypes(r);
        if (extra) extra(r);
    };
    if (configure) {
        configure(cfg);
        if (cfg.dataDir != dir_) {
            std::error_code ec;
            if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
            dir_ = cfg.dataDir;
            ownsDir_ = false;
        }
    }
    engine_ = std::make_unique<Engine>(cfg);
}

Harness::~Harness() {
    standIns_.clear();
    missing_.clear();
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
    missing_.push_back(std::make_unique<GameObject>("missing"));
    return *missing_.back();
}

std::string Harness::shortName(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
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
    return w;
}

bool Harness::press(const std::string& buttonPath) {
    Ref<Button> b = widget<Button>(buttonPath, "Button");
    auto taken = std::make_shared<bool>(false);
    engine_->post([b, taken] { *taken = b && b->press(); });
    frames(1);
    return *taken;
}

bool Harness::drag(const std::string& sliderPath, float value) {
    Ref<Slider> s = widget<Slider>(sliderPath, "Slider");
    auto taken = std::make_shared<bool>(false);
    engine_->post([s, value, taken] { *taken = s && s->drag(value); });
    frames(1);
    return *taken;
}

bool Harness::release(const std::string& sliderPath) {
    Ref<Slider> s = widget<Slider>(sliderPath, "Slider");
    auto taken = std::make_shared<bool>(false);
    engine_->post([s, taken] { *taken = s && s->release(); });
    frames(1);
    return *taken;
}

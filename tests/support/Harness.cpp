#include "tests/support/Harness.h"

#include <cstdlib>

Harness::Harness() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "busgame-test-XXXXXX").string();
    if (char* d = mkdtemp(tmpl.data())) dir_ = d;
    EngineConfig cfg;
    cfg.dataDir = dir_;
    cfg.echoLog = false;
    cfg.seed = 12345;
    engine_ = std::make_unique<Engine>(cfg);
}

Harness::~Harness() {
    engine_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

Scene& Harness::scene() {
    Scene* s = engine_->scene();
    if (!s) ADD_FAILURE() << "no scene loaded";
    return *s;
}

bool Harness::load(const std::string& json, int index) {
    bool ok = engine_->scenes().loadFromText(json, "fixture.json", index);
    if (!ok) {
        ADD_FAILURE() << "fixture did not load: "
                      << (engine_->log().errors().empty() ? "" : engine_->log().errors().back());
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
    GameObject* o = scene().findPath(path);
    if (!o) {
        ADD_FAILURE() << "no object at " << path;
        static GameObject dummy("missing");
        return dummy;
    }
    return *o;
}

void Harness::press(const std::string& buttonPath) {
    Ref<Button> b = obj(buttonPath).getComponent<Button>();
    engine_->post([b] {
        if (b) b->press();
    });
    frames(1);
}

void Harness::drag(const std::string& sliderPath, float value) {
    Ref<Slider> s = obj(sliderPath).getComponent<Slider>();
    engine_->post([s, value] {
        if (s) s->drag(value);
    });
    frames(1);
}

void Harness::release(const std::string& sliderPath) {
    Ref<Slider> s = obj(sliderPath).getComponent<Slider>();
    engine_->post([s] {
        if (s) s->release();
    });
    frames(1);
}

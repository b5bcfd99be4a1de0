#include "menus/AttractMode.h"

#include "menus/DemoFingers.h"

#include <algorithm>

#include "level/Autopilot.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/SettingsScreen.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderList.h"

AttractMode::AttractMode(Engine& engine, std::shared_ptr<DemoFingers> fingers)
    : engine_(engine), fingers_(std::move(fingers)) {
    if (!fingers_ || engine.config().inputFilter != fingers_) {
        // The demo would drive with fingers no frame reads: it could not move the bus.
        engine_.log().error("AttractMode: its fingers are not the engine's input filter");
        if (!fingers_) fingers_ = std::make_shared<DemoFingers>();
    }
}

AttractMode::~AttractMode() { engine_.removeOverlay(*this); }

bool AttractMode::menuAtRest(const Scene& scene) {
    const MainMenu* menu = scene.findObjectOfType<MainMenu>();
    if (!menu || menu->main_menu_dialogues.empty()) return false;
    const auto& panels = menu->main_menu_dialogues;
    if (!panels[0] || !panels[0]->activeInHierarchy()) return false;
    // Exit dialogue, help and the daily reward (the last entry) are all dialogues.
    for (size_t i = 1; i < panels.size(); ++i)
        if (panels[i] && panels[i]->activeInHierarchy()) return false;
    if (menu->reward_panel && menu->reward_panel->activeInHierarchy()) return false;
    return scene.findObjectOfType<SettingsScreen>() == nullptr;
}

void AttractMode::tick(float realDt) {
    const bool input = fingers_->playerInput();
    const int at = engine_.scenes().currentIndex();
    switch (state_) {
        case State::Menu: {
            const Scene* s = engine_.scene();
            if (idle_.tick(realDt, input, at == kMainMenuScene && s && menuAtRest(*s))) begin();
            break;
        }
        case State::Demo:
            if (input || (at != kLoadingScene && at != kGameplayScene)) {
                leave();
                break;
            }
            if (at == kGameplayScene && !pilot_) {
                Scene* s = engine_.scene();
                if (s) {
                    Autopilot& p = s->createObject("Autopilot").addComponent<Autopilot>();
                    p.hands = fingers_.get();
                    pilot_ = &p;
                }
                ended_ = 0;
            }
            if (pilot_ && pilot_->finished()) {
                ended_ += std::max(0.f, realDt);
                if (ended_ >= kEndSeconds) leave();
            }
            break;
        case State::Leaving:
            if (at != kMainMenuScene) {
                // A background load that landed in the same frame won over the menu: ask again.
                if (at >= 0) engine_.scenes().loadScene(kMainMenuScene);
                break;
            }
            // The menu starts on the player's own progress, as it was before the demo.
            sandbox_.reset();
            idle_.reset();
            state_ = State::Menu;
            break;
    }
}

void AttractMode::begin() {
    ProgressStore& store = engine_.store();
    sandbox_ = std::make_unique<ProgressStore::Sandbox>(store);
    const int unlocked = std::clamp(store.getInt("LevelNumber"), 0, 19);
    level_ = engine_.random().range(0, unlocked + 1);
    savedLevel_ = LevelSelection::current_level;
    savedMode_ = LevelSelection::mode;
    LevelSelection::selectGlobalLevel(level_);
    pilot_ = nullptr;
    state_ = State::Demo;
    // Through the loading scene, as the level map's Next goes.
    engine_.scenes().loadScene(kLoadingScene);
}

void AttractMode::leave() {
    pilot_ = nullptr;
    fingers_->clear();
    engine_.setTimeScale(1);  // a result panel stops the clock
    LevelSelection::current_level = savedLevel_;
    LevelSelection::mode = savedMode_;
    engine_.scenes().loadScene(kMainMenuScene);
    state_ = State::Leaving;
}

bool AttractMode::touch(const Touch& t, vec2) {
    // During the demo a player's touch only ends it: no control of the level takes it.
    return state_ != State::Menu && t.id < DemoFingers::kFirstFinger;
}

void AttractMode::draw(RenderList& out) {
    if (state_ != State::Demo) return;
    const vec2 s = out.screenSize;
    const float k = std::min(s.x / 1280.f, s.y / 720.f);
    UiRect back;
    back.kind = UiRect::Kind::Rect;
    // Centred under the clock and the level's instruction line, clear of every control.
    back.min = {s.x / 2 - kBand.x * k, kBand.y * k};
    back.max = {s.x / 2 + kBand.x * k, kBand.z * k};
    back.color = {0.02f, 0.05f, 0.12f, 0.8f};
    out.ui.push_back(back);
    UiRect t;
    t.kind = UiRect::Kind::Text;
    t.min = back.min;
    t.max = back.max;
    t.text = kLine;
    t.fontSize = 34 * k;
    t.color = {1, 0.9f, 0.35f, 1};
    out.ui.push_back(t);
}

/*
 * Runs a junction's lights as an endless routine that alternates an amber and a green phase. The
 * amber phase moves green_index to the next pole and remembers the old one in losing_; the green
 * phase then lights the lamps and returns the old pole's stop line. In between, update pushes the
 * green pole's line away for as long as check is set. Lamps, lines and signs are reached through
 * poleChild, and the on-screen indicator is updated through the approach zone in signalHandle.
 */
#include "route/SignalsHandling.h"

#include <string>

#include "platform/runtime/Engine.h"
#include "platform/media/MeshRenderer.h"
#include "route/SignalViolence.h"
#include "route/UITrafficSignalTrigger.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"
#include "platform/media/Material.h"

namespace {
constexpr int kMaterialCount = 6;
}

void SignalsHandling::start() {
    green_index = 0;
    check = false;
    // Only a junction without poles stays still; other missing parts are logged, and the cycle
    // runs without them.
    if (!checkScene()) return;
    startRoutine(cycle());
}

bool SignalsHandling::checkScene() {
    const std::string who = "SignalsHandling '" + gameObject().path() + "': ";
    Log& log = engine().log();
    if (poles.empty()) {
        log.error(who + "the junction has no poles; its lights stay as authored");
        return false;
    }
    for (size_t p = 0; p < poles.size(); ++p) {
        const std::string pole = "pole " + std::to_string(p);
        if (!poles[p]) {
            log.error(who + pole + " is not set");
            // The child checks would only repeat the same error for an unset pole.
            continue;
        }
        for (int lamp : {GreenLamp, RedLamp, AmberLamp}) {
            GameObject* l = poleChild(static_cast<int>(p), lamp);
            if (!l || !l->getComponent<MeshRenderer>())
                log.error(who + pole + " has no lamp with a MeshRenderer at child " + std::to_string(lamp));
        }
        if (!poleChild(static_cast<int>(p), StopLine)) log.error(who + pole + " has no stop line at child 3");
        if (p >= trigger_position.size() || !trigger_position[p])
            log.error(who + pole + " has no stop-line home in trigger_position");
    }
    // The sign tells that another pole has green, so a junction with one pole needs none.
    if (poles.size() > 1 && !poleChild(0, OthersGreenSign)) log.error(who + "pole 0 has no child 5");
    int materials = 0;
    for (int i = 0; i < kMaterialCount && i < static_cast<int>(signals_materials.size()); ++i)
        if (signals_materials[i]) ++materials;
    if (materials < kMaterialCount) log.error(who + "signals_materials needs six materials");
    return true;
}

// Amber comes first, and it already advances the index: starting from 0 with several poles, the
// first green goes to pole 1. With four poles a full round takes 4 x 1 + 3 x 5 + 3 = 22 seconds.
Routine SignalsHandling::cycle() {
    for (;;) {
        amberPhase();
        co_await seconds(kAmberSeconds);
        greenPhase();
        co_await seconds(green_index == 2 ? kShortGreenSeconds : kGreenSeconds);
    }
}

void SignalsHandling::amberPhase() {
    const int n = static_cast<int>(poles.size());
    // Stops the pushing in update; the line rests where it is until greenPhase returns it.
    check = false;
    amber_ = true;
    // Must be saved before green_index advances, as greenPhase and currentLight still need the old
    // pole.
    losing_ = green_index;
    setLamp(green_index, GreenLamp, GreenDark);
    setLamp(green_index, AmberLamp, AmberLit);
    // updateScreen acts only if the zone's pole equals green_index, so it is called on both sides
    // of the advance: once for the pole losing green, once for the one about to get it.
    updateScreen(1);

    // Wraps at the end of the list: with four poles, 3 is followed by 0.
    green_index = green_index + 1 >= n ? 0 : green_index + 1;
    setLamp(green_index, RedLamp, RedDark);
    setLamp(green_index, AmberLamp, AmberLit);
    updateScreen(1);
}

void SignalsHandling::greenPhase() {
    amber_ = false;
    // The line of the pole that lost green comes back only now, when its red begins: amber
    // lets a bus that can no longer stop clear the line.
    putBackLine(losing_);
    if (GameObject* sign = poleChild(0, OthersGreenSign)) sign->setActive(green_index != 0);
    // Set directly instead of through updateScreen, because the zone has to turn red as well when
    // its pole is not the green one.
    if (UITrafficSignalTrigger* zone = signalHandle.get())
        zone->changeTrafficLight(green_index == zone->poleNo ? 2 : 0);
    const int n = static_cast<int>(poles.size());
    for (int i = 0; i < n; ++i) {
        if (i == green_index) {
            setLamp(i, GreenLamp, GreenLit);
            setLamp(i, RedLamp, RedDark);
            check = true;
        } else {
            setLamp(i, RedLamp, RedLit);
        }
    }
    // Clears amber on the whole junction, which covers both poles that showed it.
    for (int i = 0; i < n; ++i) setLamp(i, AmberLamp, AmberDark);
}

int SignalsHandling::currentLight(int pole) const {
    // Two poles can read amber together: going from pole 1 to pole 2, both give 1 and the others
    // give 0.
    if (amber_) return pole == losing_ || pole == green_index ? 1 : 0;
    return check && pole == green_index ? 2 : 0;
}

void SignalsHandling::update(float /*dt*/) {
    // Per frame, not per second: the line only has to leave the road within a few frames.
    if (!check) return;
    // The steps add up, 200 units after ten frames, but putBackLine sets the home position
    // outright, so no offset remains.
    if (GameObject* line = poleChild(green_index, StopLine)) line->translateSelf({0, 0, kStopLineStep});
}

void SignalsHandling::putBackLine(int pole) {
    GameObject* line = poleChild(pole, StopLine);
    // A negative pole has already given a null line, so only the upper bound is left to test
    // before indexing.
    if (!line || pole >= static_cast<int>(trigger_position.size())) return;
    GameObject* home = trigger_position[pole].get();
    if (!home) return;
    // putBack also excuses a bus standing on the line; a plain move would not.
    if (SignalViolence* v = line->getComponent<SignalViolence>())
        v->putBack(*home);
    else
        line->setPosition(home->position());
}

void SignalsHandling::setLamp(int pole, int lamp, int material) {
    GameObject* l = poleChild(pole, lamp);
    MeshRenderer* r = l ? l->getComponent<MeshRenderer>() : nullptr;
    // Without a renderer or a material at that index the lamp keeps its present look.
    if (!r || material >= static_cast<int>(signals_materials.size())) return;
    r->material = signals_materials[material];
}

void SignalsHandling::updateScreen(int light) {
    UITrafficSignalTrigger* zone = signalHandle.get();
    if (zone && green_index == zone->poleNo) zone->changeTrafficLight(light);
}

// The one place that checks the pole index and the reference; callers pass any index and test for
// null.
GameObject* SignalsHandling::poleChild(int pole, int child) const {
    if (pole < 0 || pole >= static_cast<int>(poles.size())) return nullptr;
    GameObject* p = poles[pole].get();
    return p ? p->child(static_cast<size_t>(child)) : nullptr;
}

void SignalsHandling::bind(Registry& r) {
    r.add<SignalsHandling>("SignalsHandling")
        .field("poles", &SignalsHandling::poles)
        .field("signals_materials", &SignalsHandling::signals_materials)
        .field("trigger_position", &SignalsHandling::trigger_position)
        .field("signalHandle", &SignalsHandling::signalHandle);
}

#include "level/Autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "level/GameManager.h"
#include "level/MotorController.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "platform/paths/RoutePath.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Collider.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "route/Parking.h"
#include "route/SignalsHandling.h"
#include "route/TutorialHandling.h"
#include "route/UITrafficSignalTrigger.h"
#include "platform/scene/Registry.h"
#include "level/ScreenReader.h"

namespace {
// The bus as the rules meet it: its body reaches this far ahead of and behind its centre, and
// its bay sensor's front this far ahead.
constexpr float kHalfBody = 5.5f;
constexpr float kHalfWidth = 1.3f;
constexpr float kSensorFront = 5.f;
constexpr float kBayHalf = 5.f;
constexpr float kSurveyLength = 4000;  // no layout's route is longer
// Steps are tenths of the throttle; setThrottle aims at the middle of one.
constexpr int kTopStep = 10, kTurnStep = 7, kTutorialTurnStep = 6, kBayStep = 3;
// Reverse: the gear lever only moves below throttle 0.3, and the bay takes the stop at this pace.
constexpr int kReverseStep = 2;
constexpr float kShortestGreen = SignalsHandling::kShortGreenSeconds;
// A crossing bus: its body, and its front trigger, from its centre along its way.
constexpr float kCrossBack = 5.f, kCrossFront = 7.5f, kCrossSpeed = 15.f, kCrossMargin = 1.5f;
constexpr float kRecycleAt = 51.5f;  // where its front trigger meets the recycler

// f must hold exactly one conversion for a double; a result over 63 characters is cut.
std::string fmt(const char* f, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }
}  // namespace

void Autopilot::say(const std::string& line) {
    lines_.push_back(line);
    if (onLine) onLine(line);
}

// Finds the controls and looks down the road once: the turns, lights and crossings ahead.
bool Autopilot::survey() {
    // The failing returns all come before the first entry is added to a list, so update can call
    // this again next frame without making duplicates.
    GameObject* events = scene().find("EventHandling");
    if (!events) return false;
    manager_ = events->getComponent<GameManager>();
    controls_ = events->getComponent<VehicleControls>();
    clock_ = events->getComponent<TimeSystem>();
    tutorial_ = events->getComponent<TutorialHandling>();
    GameObject* bus = controls_ ? controls_->elevated_bus.get() : nullptr;
    motor_ = bus ? bus->getComponent<MotorController>() : nullptr;
    if (!manager_ || !controls_ || !motor_ || !motor_->path) return false;
    const SplinePath& route = motor_->path->spline();
    if (route.empty()) return false;

    // road_[i] is the point at distance start_ + i, one sample per unit; along and the crossing
    // search turn indexes back into distances this way.
    start_ = motor_->distance;
    const float end = std::min(route.length(), start_ + kSurveyLength);
    for (float d = start_; d <= end; d += 1.f) road_.push_back(route.pointAt(d));

    for (const char* tag : {"Forward_Left", "Forward_Right"})
        for (GameObject* z : scene().findAllWithTag(tag)) {
            auto* box = z->getComponent<BoxCollider>();
            float off = 0;
            // Zones more than 6 units off the route are left out. A box centred at 100 with a half
            // length of 8 marks a turn from 92 to 108.
            float at = along(z->position(), &off);
            if (!box || off > 6) continue;
            float half = box->worldHalfSize().z;
            turns_.push_back({at - half, at + half, std::string(tag) == "Forward_Left"});
        }
    for (UITrafficSignalTrigger* zone : scene().findObjectsOfType<UITrafficSignalTrigger>()) {
        SignalsHandling* j = zone->signalsHandling.get();
        if (!j || zone->poleNo < 0 || zone->poleNo >= static_cast<int>(j->trigger_position.size())) continue;
        GameObject* home = j->trigger_position[zone->poleNo].get();
        float off = 0;
        float zoneAt = along(zone->gameObject().position(), &off);
        if (!home || off > 4) continue;
        vec3 ahead = route.tangentAt(zoneAt);
        // 0.7 is about the cosine of 45 degrees, so a zone turned further than that from the
        // direction of travel is dropped.
        if (glm::dot(ahead, zone->gameObject().forward()) < 0.7f) continue;
        float lineOff = 0;
        float line = along(home->position(), &lineOff);
        if (lineOff > 4) continue;
        Light l;
        l.line = line;
        l.junction = j;
        l.pole = zone->poleNo;
        lights_.push_back(l);
    }
    for (CrossingSetting* c : scene().findObjectsOfType<CrossingSetting>()) {
        GameObject* entry = c->reset_position.get();
        if (!entry) continue;
        Crossing x;
        x.origin = entry->position();
        vec3 to = c->gameObject().position() - x.origin;
        to.y = 0;
        float len = glm::length(to);
        // Without a usable direction the crossing is skipped, which also keeps the division below
        // from a length near zero.
        if (len < 1) continue;
        x.dir = to / len;
        // The route sample nearest the crossing's line, within its length.
        float best = 1e30f;
        for (size_t i = 0; i < road_.size(); ++i) {
            // u is the place along the crossing's line and dist the sideways gap to it. With
            // start_ at 10, sample 40 puts the crossing at distance 50.
            vec3 rel = road_[i] - x.origin;
            float u = glm::dot(rel, x.dir);
            if (u < 0 || u > len) continue;
            vec3 side = rel - x.dir * u;
            side.y = 0;
            float dist = glm::length(side);
            if (dist < best) best = dist, x.at = start_ + static_cast<float>(i), x.across = u;
        }
        if (best > 2) continue;
        x.setting = c;
        crossings_.push_back(x);
    }
    // The stops: from the bay shown, along the chain of bays shown one after another.
    auto shownBays = scene().findObjectsOfType<Parking>();
    // The cap of 16 ends the walk if the links run in a circle. Bays stay in chain order and are
    // not sorted.
    for (Parking* bay = shownBays.empty() ? nullptr : shownBays.front(); bay && bays_.size() < 16;) {
        bays_.push_back({bay, along(bay->gameObject().position())});
        GameObject* next = bay->next_parking.get();
        bay = next ? next->getComponent<Parking>() : nullptr;
    }
    std::sort(lights_.begin(), lights_.end(), [](const Light& a, const Light& b) { return a.line < b.line; });
    std::sort(crossings_.begin(), crossings_.end(), [](const Crossing& a, const Crossing& b) { return a.at < b.at; });
    std::sort(turns_.begin(), turns_.end(), [](const Turn& a, const Turn& b) { return a.from < b.from; });
    return true;
}

// Finds the sample nearest to p, ignoring height, and returns its distance along the route, so the
// result is good to about a unit. off receives the gap between the two; callers use it to reject
// things that are not on the route.
float Autopilot::along(vec3 p, float* off) const {
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t i = 0; i < road_.size(); ++i) {
        vec3 d = road_[i] - p;
        d.y = 0;
        float dd = glm::dot(d, d);
        if (dd < bestD) bestD = dd, best = i;
    }
    if (off) *off = std::sqrt(bestD);
    return start_ + static_cast<float>(best);
}

// As `along`, between the samples too.
float Autopilot::alongFine(vec3 p, float* off) const {
    const float at = along(p, off);
    const size_t i = static_cast<size_t>(at - start_);
    if (road_.size() < 2) return at;
    const size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, road_.size() - 1);
    vec3 seg = road_[b] - road_[a], rel = p - road_[a];
    seg.y = rel.y = 0;
    const float len2 = glm::dot(seg, seg);
    if (len2 < 1e-6f) return at;
    const float u = std::clamp(glm::dot(rel, seg) / len2, 0.f, 1.f);
    return start_ + static_cast<float>(a) + u * static_cast<float>(b - a);
}

void Autopilot::update(float dt) {
    if (finished_) return;
    if (!surveyed_) {
        if (!survey()) return;
        surveyed_ = true;
        if (human)
            say("driving as a player: reaction " + fmt("%.1f s", kReactionSeconds) + ", throttle step at most " +
                std::to_string(kCautiousStep));
        else
            say("driving: " + std::to_string(turns_.size()) + " turns, " + std::to_string(lights_.size()) +
                " lights, " + std::to_string(crossings_.size()) + " crossings");
    }
    pressed_ = false;
    settle();
    if (finished_) return;
    if (!human) {
        drive(dt);
        return;
    }
    const double now = engine().time().time;
    reaction_.see(eyes_.look(scene(), *manager_, *controls_, engine().input().screenSize, now));
    if (const ScreenView* v = reaction_.seen(now)) driveHuman(*v, dt);
}

// The result panels end the run.
void Autopilot::settle() {
    GameObject* dialogues = manager_ ? manager_->gameplay_dialogues.get() : nullptr;
    if (!dialogues) return;
    const bool done = shown(dialogues->child(1));
    const bool failed = shown(dialogues->child(2));
    if (!done && !failed) return;
    finished_ = true;
    completed_ = done;
    if (clock_) taken_ = clock_->total_time - clock_->time;
    const int cash = engine().store().getInt("Cash");
    if (done) {
        say("completed in " + fmt("%.1f", taken_) + " s with " + std::to_string(stops_) + " stops, " +
            fmt("%.0f s left", clock_ ? clock_->time : 0) + ", cash " + std::to_string(cash));
        return;
    }
    GameObject* reasons = dialogues->child(2)->child(0);
    if (reasons && shown(reasons->child(0)))
        failure_ = "crash";
    else if (reasons && shown(reasons->child(1)))
        failure_ = "rule broken";
    else
        failure_ = "time ran out";
    if (human && controls_ && controls_->elevated_bus) {
        // After the end only: how the crossing bus that touched was seen, for the report.
        const vec3 at = controls_->elevated_bus->position();
        for (CrossFunctionality* b : scene().findObjectsOfType<CrossFunctionality>()) {
            if (glm::distance(b->gameObject().position(), at) > 14) continue;
            auto it = sightings_.find(&b->gameObject());
            const double now = engine().time().time;
            say(it == sightings_.end()
                    ? std::string("a crossing bus next to the bus was not in view in the last 3 s")
                    : "a crossing bus next to the bus was in view from " + fmt("%.1f s", now - it->second.since) +
                          " to " + fmt("%.1f s before the end", now - it->second.at));
        }
    }
    say("failed: " + failure_ + " after " + fmt("%.1f", taken_) + " s, cash " + std::to_string(cash));
}

void Autopilot::press(GameObject* button) {
    Ref<Button> b = button ? button->getComponent<Button>() : nullptr;
    if (!b || pressed_) return;
    pressed_ = true;
    if (hands) return hands->press(*b);
    engine().post([b] {
        if (b) b->press();
    });
}

void Autopilot::setThrottle(int step) {
    Ref<Slider> s = controls_ ? controls_->speed : nullptr;
    if (!s) return;
    // The middle of the step, so the slider's value falls inside it.
    const float v = step <= 0 ? 0.f : (static_cast<float>(step) + 0.5f) / 10.f;
    if (step == throttle_ && std::abs(s->value() - v) < 1e-4f) return;
    throttle_ = step;
    if (hands) return hands->slide(*s, v, false);
    engine().post([s, v] {
        if (s) s->drag(v);
    });
}

void Autopilot::pullGear(float to) {
    Ref<Slider> g = controls_ ? controls_->gear : nullptr;
    if (!g) return;
    if (hands) return hands->slide(*g, to, true);
    engine().post([g, to] {
        if (g && g->drag(to)) g->release();
    });
}

void Autopilot::setSteer(float value) {
    Ref<Slider> s = controls_ ? controls_->steer : nullptr;
    if (!s || value == steer_) return;
    steer_ = value;
    if (hands) return hands->slide(*s, value, value == 0.5f);
    if (value == 0.5f) {
        engine().post([s] {
            if (s) {
                s->drag(0.5f);
                s->release();
            }
        });
    } else {
        engine().post([s, value] {
            if (s) s->drag(value);
        });
    }
}

// Judges the light by the material its green lamp shows. Anything missing counts as not green, so
// the bus waits rather than goes.
bool Autopilot::lampGreen(const Light& l) const {
    SignalsHandling* j = l.junction.get();
    if (!j || l.pole >= static_cast<int>(j->poles.size()) || !j->poles[l.pole]) return false;
    GameObject* lamp = j->poles[l.pole]->child(SignalsHandling::GreenLamp);
    auto* r = lamp ? lamp->getComponent<MeshRenderer>() : nullptr;
    return r && SignalsHandling::GreenLit < static_cast<int>(j->signals_materials.size()) &&
           r->material.get() == j->signals_materials[SignalsHandling::GreenLit].get();
}

// Whether the bus, going at `speed` from `s`, crosses the crossing's lane with no crossing bus
// in it (or its front sensor) meanwhile.
bool Autopilot::crossingClear(const Crossing& c, float s, float speed) const {
    CrossingSetting* set = c.setting.get();
    if (!set || speed <= 0) return false;
    // The strip of the crossing's line that the bus will cover: with across at 20 it runs from
    // 17.2 to 22.8.
    const float lo = c.across - kHalfWidth - kCrossMargin, hi = c.across + kHalfWidth + kCrossMargin;
    // The bus is in the lane from t0, when its nose arrives, until t1, when its tail is out, with
    // a unit to spare at both ends. At speed 10, from s 60 to a crossing at 100, that is 3.225 s
    // to 4.775 s.
    const float t0 = std::max(0.f, (c.at - 1.25f - kHalfBody - 1.f - s) / speed);
    const float t1 = (c.at + 1.25f + kHalfBody + 1.f - s) / speed;
    auto meets = [&](float p, bool moving, float from, float to) {
        if (from >= to) return false;
        if (!moving) return p - kCrossBack < hi && p + kCrossFront > lo;
        // When the crossing bus's front reaches the strip and its back leaves it. From p 0 and the
        // strip 17.2 to 22.8 that is 0.65 s and 1.85 s, well before the window above opens.
        float enter = (lo - p - kCrossFront) / kCrossSpeed, leave = (hi - p + kCrossBack) / kCrossSpeed;
        return std::max(from, enter) < std::min(to, leave);
    };
    for (size_t i = 0; i < set->buses.size(); ++i) {
        GameObject* b = set->buses[i].get();
        if (!shown(b)) continue;
        float p = glm::dot(b->position() - c.origin, c.dir);
        auto* f = b->getComponent<CrossFunctionality>();
        bool moving = !(f && f->check);
        // A halted bus is taken to stay where it is. A moving one at p 21.5 is recycled after
        // (51.5 - 21.5) / 15 = 2 s.
        float recycle = moving ? (kRecycleAt - p) / kCrossSpeed : 1e9f;
        if (meets(p, moving, t0, std::min(t1, recycle))) return false;
        // The next pool bus comes in at the start when this one is recycled.
        if (moving && meets(-kCrossSpeed * recycle, true, std::max(t0, recycle), t1)) return false;
    }
    return true;
}

void Autopilot::drive(float dt) {
    GameObject* controls = manager_->gameplay_controls.get();
    GameObject* buttons = controls ? controls->child(2) : nullptr;
    GameObject* driving = controls ? controls->child(1) : nullptr;
    GameObject* open = buttons ? buttons->child(0) : nullptr;
    GameObject* close = buttons ? buttons->child(1) : nullptr;
    const double now = engine().time().time;

    if (!motor_) return;  // off the road: nothing to steer any more
    // The centre of the bus; its nose and tail lie kHalfBody ahead of and behind this.
    const float s = motor_->distance;

    // At a station: the door buttons, then wait for the driving controls.
    if (shown(open)) {
        // The button can stay shown for several updates, and the flag makes them count as one
        // stop. It is cleared when the driving controls return.
        if (!atStation_) {
            atStation_ = true;
            ++stops_;
            say("stop " + std::to_string(stops_) + " accepted at " + fmt("%.1f s", now));
        }
        say("doors open");
        press(open);
        throttle_ = 0;
        return;
    }
    if (shown(close)) {
        say("doors closed");
        press(close);
        return;
    }
    if (!shown(driving)) return;
    atStation_ = false;

    // Past a bay without stopping: back into it in reverse, then forward again.
    int nextBay = -1;
    for (size_t i = 0; i < bays_.size() && nextBay < 0; ++i)
        if (bays_[i].bay) nextBay = static_cast<int>(i);
    // In reverse the bus backs up while the bay it missed is still there; after that it stops and
    // changes to forward.
    if (controls_->gear_value < 0) {
        setSteer(0.5f);
        if (reverseTo_ >= 0 && bays_[static_cast<size_t>(reverseTo_)].bay) {
            setThrottle(kReverseStep);
        } else {
            setThrottle(0);
            if (VehicleControls::move_speed == 0 && throttle_ == 0) {
                say("forward gear");
                pullGear(1.f);
            }
        }
        return;
    }
    // True once the sensor's front is more than a unit past the bay's far end: for a bay at 200,
    // when s exceeds 201.
    if (nextBay >= 0 && s + kSensorFront - 1.f > bays_[static_cast<size_t>(nextBay)].at + kBayHalf) {
        setSteer(0.5f);
        setThrottle(0);
        if (VehicleControls::move_speed == 0 && throttle_ == 0) {
            say("past the bay: reversing");
            reverseTo_ = nextBay;
            pullGear(0.f);
        }
        return;
    }

    // Speed: the top step, less wherever something ahead asks for less.
    int step = mistake == kDawdle ? 1 : kTopStep;
    const float reach = 3.5f * std::max(dt, 1e-3f);  // frames before a new step takes hold
    float hold = 1e30f;                              // where the bus must stand, if anywhere

    for (const Bay& b : bays_) {
        if (!b.bay) continue;  // accepted and gone
        // At 60 frames a second reach is 0.058 s, so the bus slows for a bay at 200 from s 187.25
        // on.
        if (s + kSensorFront + reach * 30 + 1 >= b.at - kBayHalf) step = std::min(step, kBayStep);
        break;
    }

    float wantSteer = 0.5f;
    const bool lessonTurn = tutorial_ && tutorial_->steering_right && shown(tutorial_->steering_right.get());
    for (Turn& t : turns_) {
        if (t.done) continue;
        const bool near = s + kHalfBody + reach * 30 + 2 >= t.from;
        if (!near) continue;
        // A turn is over when the tail is half a unit beyond it: one ending at 108 is done once s
        // exceeds 114.
        if (s - kHalfBody > t.to + 0.5f) {
            t.done = true;
            say(std::string("turn taken (") + (t.left ? "left" : "right") + ")");
            continue;
        }
        step = std::min(step, lessonTurn ? kTutorialTurnStep : kTurnStep);
        // The mistake: the first marked turn steered the wrong way, which also ends a
        // tutorial's hold there.
        if (mistake == kMissTurn && !mistakeMade_) {
            mistakeMade_ = true;
            t.wrongWay = true;
        }
        const bool left = t.wrongWay ? !t.left : t.left;
        wantSteer = left ? 0.2f : 0.8f;
        break;
    }
    if (lessonTurn) step = std::min(step, kTutorialTurnStep);
    if (tutorial_ && tutorial_->park_rules && shown(tutorial_->park_rules.get())) step = std::min(step, kBayStep);

    for (Light& l : lights_) {
        // Stands the nose 1.5 units short of the line: a line at 300 gives 293.
        const float stopAt = l.line - 0.5f - kHalfBody - 1.f;
        if (s > l.line + kHalfBody + 1) continue;  // behind us
        const bool green = lampGreen(l);
        // A green is timed from the update that sees it begin. One first seen 250 units or more
        // away is not timed, so the bus waits for the next.
        if (green && !l.wasGreen && l.line - s < 250) l.greenSince = now;
        if (!green) l.greenSince = -1;
        l.wasGreen = green;
        // With the nose at the line there is no stopping short of it any more.
        if (l.committed || s + kHalfBody > l.line - 0.5f) {
            l.committed = true;
            continue;
        }
        bool go;
        if (mistake == kRunRedLight) {
            go = !green;  // the mistake: into the red
        } else {
            // The time to clear is worked out at the turn step at most, which overstates it for a
            // faster bus. A green 2 s old with 3 s still needed passes if the shortest green is at
            // least 5.4 s.
            const float speed = VehicleControls::kUnitsPerStep * static_cast<float>(std::min(step, kTurnStep));
            const float clear = (l.line + 0.5f + kHalfBody + 1.f - s) / speed;
            go = green && l.greenSince >= 0 && (now - l.greenSince) + clear <= kShortestGreen - 0.4f;
        }
        // Once committed, the bus no longer asks the lamp, so a change cannot halt it on the
        // junction. Beyond 60 units the decision stays open.
        if (go && l.line - s < 60) {
            l.committed = true;
            if (l.waiting) say("light waited " + fmt("%.1f s", now - l.waitFrom));
            continue;
        }
        hold = std::min(hold, stopAt);
        if (!l.waiting && stopAt - s < 0.5f) {
            l.waiting = true;
            l.waitFrom = now;
        }
        break;  // the nearest light ahead decides
    }

    for (Crossing& c : crossings_) {
        // For a crossing at 100 the bus stands at 91.75; past 93.25 its nose is in the lane, so it
        // keeps going.
        const float stopAt = c.at - 1.25f - kHalfBody - 1.5f;
        if (c.committed || s + kHalfBody > c.at - 1.25f) {
            c.committed = true;
            continue;
        }
        // No forecast is made beyond 40 units, and the crossings after this one are no nearer.
        if (stopAt - s > 40) break;
        const float speed = VehicleControls::kUnitsPerStep * static_cast<float>(step);
        if (crossingClear(c, s, speed)) {
            c.committed = true;
            if (c.waiting) say("crossing waited " + fmt("%.1f s", now - c.waitFrom));
            continue;
        }
        hold = std::min(hold, stopAt);
        if (!c.waiting && stopAt - s < 0.5f) {
            c.waiting = true;
            c.waitFrom = now;
        }
        break;
    }

    // Short of the place to stand: the highest step that does not overrun it.
    if (hold < 1e29f) {
        while (step > 0 && s + VehicleControls::kUnitsPerStep * static_cast<float>(step) * reach > hold) --step;
        // With 2 units left and a reach of 0.058 s, the loop above has brought the speed down to
        // about 34 units a second or less.
        if (s >= hold) step = 0;
    }
    setThrottle(step);
    setSteer(wantSteer);
}

// ---- the human driver -------------------------------------------------------------------------

namespace {
// "... Below 170 KMH ..." on a line: the number, or -1.
int shownLimit(const std::string& line) {
    const size_t at = line.find("Below ");
    if (at == std::string::npos || line.find("KMH", at) == std::string::npos) return -1;
    return std::atoi(line.c_str() + at + 6);
}
// The highest step whose speedometer number stays below a shown limit.
int stepBelow(int limit) { return std::clamp((limit - 1) / VehicleControls::kSpeedoPerStep, 1, 10); }
constexpr float kBayApproach = 8;       // the bay's near end this close ahead: down to the parking step
constexpr int kSlowStep = 3;            // "Slow down": well under the turn speed
constexpr float kLightSight = 150;      // the indicator speaks for a stop line this near at most
constexpr double kKeepInMind = 3;       // a crossing bus out of view is remembered this long
constexpr double kMotionSeen = 0.15;    // watched this long, its motion is known
constexpr double kCrossingCaution = 1;  // seconds kept clear of a crossing bus either side
}  // namespace

// Follows each crossing bus seen from look to look, so its motion is known.
void Autopilot::track(const ScreenView& v) {
    for (const ScreenView::Seen& b : v.buses) {
        auto [it, fresh] = sightings_.try_emplace(b.key);
        Sighting& t = it->second;
        const double gap = v.at - t.at;
        if (fresh || gap > 0.5) {
            t = Sighting{};
            t.since = v.at;
        } else if (gap > 1e-6) {
            const vec3 vel = (b.position - t.position) / static_cast<float>(gap);
            // A bus put back at the start of its road jumps: that is a new bus, not a fast one.
            if (glm::length(vel) > 60) {
                t = Sighting{};
                t.since = v.at;
            } else {
                t.velocity = vel;
                t.moving = glm::length(vel) > 0.5f;
                t.known = v.at - t.since >= kMotionSeen;
            }
        }
        t.position = b.position;
        t.heading = b.heading;
        t.at = v.at;
    }
    std::erase_if(sightings_, [&](const auto& kv) { return v.at - kv.second.at > kKeepInMind; });
}

// Where the bus must stand for the crossing buses seen, or far off when none is in its way. A
// bus's own line shows where it will cross the route; it must be clear of the bus's lane, by a
// margin either side, while the bus goes over at `speed`.
float Autopilot::crossingHold(float s, float speed, double now) const {
    float hold = 1e30f;
    if (road_.empty() || speed <= 0) return hold;
    auto sample = [&](float d) {
        return static_cast<size_t>(std::clamp(d - start_, 0.f, static_cast<float>(road_.size() - 1)));
    };
    const size_t from = sample(s), to = sample(s + 60);
    for (const auto& [key, t] : sightings_) {
        float best = 1e30f, at = 0, ahead = 0;  // where its line meets the route; how far ahead of it
        for (size_t i = from; i <= to; ++i) {
            vec3 rel = road_[i] - t.position;
            rel.y = 0;
            const float u = glm::dot(rel, t.heading);
            const float side = glm::length(rel - t.heading * u);
            if (side < best) best = side, at = start_ + static_cast<float>(i), ahead = u;
        }
        if (best > 2) continue;
        const size_t i = sample(at);
        vec3 way = road_[std::min(i + 1, road_.size() - 1)] - road_[i == 0 ? 0 : i - 1];
        way.y = 0;
        if (glm::length(way) < 1e-3f || std::abs(glm::dot(glm::normalize(way), t.heading)) > 0.7f) continue;
        const float stopAt = at - 1.25f - kHalfBody - 1.5f, lastStop = at - 1.25f - kHalfBody - 0.3f;
        if (s > lastStop || stopAt - s > 40) continue;  // over it already, or not near yet

        // Along its way, with the route at 0.
        const float lo = -kHalfWidth - kCrossMargin, hi = kHalfWidth + kCrossMargin;
        float p = -ahead;
        bool clear = true;
        if (!t.known) {
            clear = std::abs(p) >= 60;  // not watched long enough to tell its motion
        } else if (!t.moving) {
            clear = !(p - kCrossBack < hi && p + kCrossFront > lo);
        } else {
            const float u = glm::dot(t.velocity, t.heading);
            p += u * static_cast<float>(now - t.at);
            const double t0 = std::max(0.f, (stopAt + 0.5f - s) / speed) - kCrossingCaution;
            const double t1 = (at + 1.25f + kHalfBody + 1.f - s) / speed + kCrossingCaution;
            if (std::abs(u) >= 0.5f) {
                const float back = u > 0 ? kCrossBack : kCrossFront, front = u > 0 ? kCrossFront : kCrossBack;
                double enter = u > 0 ? (lo - p - front) / u : (hi - p + back) / u;
                double leave = u > 0 ? (hi - p + back) / u : (lo - p - front) / u;
                if (enter > leave) std::swap(enter, leave);
                clear = !(std::max(t0, enter) < std::min(t1, leave));
            }
        }
        if (!clear) hold = std::min(hold, s <= stopAt ? stopAt : lastStop);
    }
    return hold;
}

// Plays from one look at the screen, taken a reaction time ago; the bus's own place on its road
// is where it is drawn now, and the route's lights, crossings and bays are where the road shows
// them. Their states (lamps, buses, which bay is marked) come only from the look.
void Autopilot::driveHuman(const ScreenView& v, float dt) {
    // Where the bus was when each look was taken, for the story's distances only.
    if (motor_) placeAt_.push_back({engine().time().time, motor_->distance});
    while (placeAt_.size() > 1 && placeAt_[1].first <= v.at + 1e-6) placeAt_.pop_front();
    if (v.at != lastLook_) {
        lastLook_ = v.at;
        track(v);
        if (v.lamp != lampSaid_) {
            static const char* kLamp[] = {"hidden", "red", "amber", "green"};
            const float then = placeAt_.empty() ? 0 : placeAt_.front().second;
            std::string where;
            for (float line : linesAhead_)
                if (line > then - 20) {
                    where = ", stop line " + fmt("%.0f ahead", line - then);
                    break;
                }
            say(std::string("indicator ") + kLamp[v.lamp + 1] + " at " + fmt("%.1f s", v.at) + where + " (seen " +
                fmt("%.1f s", engine().time().time) + ")");
            lampSaid_ = v.lamp;
        }
        // The hint and instruction lines on screen (three words or more), whenever they change; a
        // blinking line counts as shown between its blinks.
        std::vector<std::string> hints;
        for (const std::string& line : v.lines)
            if (std::count(line.begin(), line.end(), ' ') >= 2 && std::any_of(line.begin(), line.end(), [](char c) {
                    return std::isalpha(static_cast<unsigned char>(c));
                }))
                hintSeen_[line] = v.at;
        for (const auto& [line, at] : hintSeen_)
            if (v.at - at <= ScreenReader::kBlinkMemory) hints.push_back(line);
        if (hints != hintsSaid_) {
            std::string all;
            for (const std::string& h : hints) all += (all.empty() ? "\"" : " | \"") + h + "\"";
            say("lines at " + fmt("%.1f s: ", v.at) + (all.empty() ? "none" : all));
            hintsSaid_ = hints;
        }
        if (v.buses.size() != busesSaid_) {
            busesSaid_ = v.buses.size();
            say(std::to_string(busesSaid_) + " crossing buses in view at " + fmt("%.1f s", v.at));
        }
    }
    GameObject* controls = manager_->gameplay_controls.get();
    GameObject* buttons = controls ? controls->child(2) : nullptr;
    GameObject* open = buttons ? buttons->child(0) : nullptr;
    GameObject* close = buttons ? buttons->child(1) : nullptr;
    const double now = engine().time().time;
    if (!motor_) return;
    const float s = motor_->distance;

    // Read once, kept: the pace the parking hint allows.
    for (const std::string& line : v.lines)
        if (line.find("Park") != std::string::npos && shownLimit(line) > 0) parkStep_ = stepBelow(shownLimit(line));

    if (v.doorOpen) {
        if (!atStation_) {
            atStation_ = true;
            saidDoors_ = false;
            bayAt_ = -1;
            ++stops_;
            say("stop " + std::to_string(stops_) + " accepted at " + fmt("%.1f s", now));
        }
        throttle_ = 0;
        if (shown(open)) {
            if (!saidDoors_) say("doors open");
            saidDoors_ = true;
            press(open);
        }
        return;
    }
    if (v.doorClose) {
        if (shown(close)) {
            if (saidDoors_) say("doors closed");
            saidDoors_ = false;
            press(close);
        }
        return;
    }
    if (!v.driving) return;
    atStation_ = false;

    // The marked bay, kept in mind once it leaves the view.
    for (const ScreenView::Seen& b : v.bays) {
        float off = 0;
        const float at = along(b.position, &off);
        if (off < 8 && at + kBayHalf > s) {
            bayAt_ = at;
            break;
        }
    }

    // Painted stop lines seen ahead, kept in mind until the bus is past them.
    for (const ScreenView::Seen& m : v.stopLines) {
        float off = 0;
        const float at = alongFine(m.position, &off);
        if (off > 5 || at < s) continue;
        if (std::none_of(linesAhead_.begin(), linesAhead_.end(), [&](float l) { return std::abs(l - at) < 3; })) {
            linesAhead_.push_back(at);
            std::sort(linesAhead_.begin(), linesAhead_.end());
        }
    }
    std::erase_if(linesAhead_, [&](float l) { return s - kHalfBody > l + 2; });

    const bool standing = v.speedometer == 0;
    if (v.reverseGear) {
        setSteer(0.5f);
        if (bayAt_ >= 0) {
            setThrottle(kReverseStep);
        } else {
            setThrottle(0);
            if (standing && throttle_ == 0) {
                say("forward gear");
                pullGear(1.f);
            }
        }
        return;
    }
    if (bayAt_ >= 0 && s + kSensorFront - 1.f > bayAt_ + kBayHalf) {
        setSteer(0.5f);
        setThrottle(0);
        if (standing && throttle_ == 0) {
            say("past the bay: reversing");
            pullGear(0.f);
        }
        return;
    }

    int step = kCautiousStep;
    for (const std::string& line : v.lines) {
        if (line.rfind("Slow down", 0) == 0) step = std::min(step, kSlowStep);
        if (line.find("Park") == std::string::npos && shownLimit(line) > 0)
            step = std::min(step, stepBelow(shownLimit(line)));
    }
    if (bayAt_ >= 0 && s + kSensorFront + kBayApproach >= bayAt_ - kBayHalf) step = std::min(step, parkStep_);
    if (v.says("stop in the bay")) step = std::min(step, parkStep_);

    // Steer toward the arrow while it is up, or where a line says to turn.
    int turn = v.arrow;
    for (const std::string& line : v.lines) {
        if (turn >= 0) break;
        if (line.find("Steer") == std::string::npos && line.find("Turn") == std::string::npos &&
            line.find("turn") == std::string::npos)
            continue;
        if (line.find("left") != std::string::npos || line.find("Left") != std::string::npos) turn = 0;
        if (line.find("right") != std::string::npos || line.find("Right") != std::string::npos) turn = 1;
    }
    const float wantSteer = turn < 0 ? 0.5f : (turn == 0 ? 0.2f : 0.8f);

    float hold = 1e30f;
    if (v.lamp != ScreenView::NoLamp) {
        // The nearest painted line whose near edge the nose has not reached.
        for (float line : linesAhead_) {
            if (s + kHalfBody > line - 0.5f) continue;
            if (line - s > kLightSight) break;
            if (v.lamp != ScreenView::Green) {
                hold = std::min(hold, line - 0.5f - kHalfBody - 1.f);
                if (lineWaitFrom_ < 0 && hold - s < 0.5f) lineWaitFrom_ = now;
            } else if (lineWaitFrom_ >= 0) {
                say("light waited " + fmt("%.1f s", now - lineWaitFrom_));
                lineWaitFrom_ = -1;
            }
            break;
        }
        // Standing at a shown light, only its green moves the bus off.
        if (v.lamp != ScreenView::Green && standing && throttle_ <= 0) waitForGreen_ = true;
    }
    if (v.lamp == ScreenView::Green) waitForGreen_ = false;
    if (waitForGreen_) step = 0;

    const float cross = crossingHold(s, VehicleControls::kUnitsPerStep * static_cast<float>(std::max(step, 1)), now);
    if (cross < 1e29f) {
        hold = std::min(hold, cross);
        if (crossWaitFrom_ < 0 && cross - s < 0.5f) crossWaitFrom_ = now;
    } else if (crossWaitFrom_ >= 0) {
        say("crossing waited " + fmt("%.1f s", now - crossWaitFrom_));
        crossWaitFrom_ = -1;
    }

    if (hold < 1e29f) {
        const float reach = 3.5f * std::max(dt, 1e-3f);
        while (step > 0 && s + VehicleControls::kUnitsPerStep * static_cast<float>(step) * reach > hold) --step;
        if (s >= hold) step = 0;
    }
    setThrottle(std::min(step, kCautiousStep));
    setSteer(wantSteer);
}

void Autopilot::bind(Registry& r) {
    r.add<Autopilot>("Autopilot").field("mistake", &Autopilot::mistake).field("human", &Autopilot::human);
}

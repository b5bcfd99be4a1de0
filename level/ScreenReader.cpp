/*
 * Turns the current state of the scene into a ScreenView and hands it on late, as a driver with a
 * reaction time would get it. look gathers the widgets shown, then tests buses, bays and stop
 * lines against the main camera's view volume. Reaction queues such views through see, and seen
 * returns the newest one that is old enough. The reader carries state between looks: when each
 * arrow was last lit, and the objects found by its first scan.
 */
#include "level/ScreenReader.h"

#include <algorithm>
#include <cstdlib>

#include "level/GameManager.h"
#include "level/VehicleControls.h"
#include "platform/core/Scene.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshRenderer.h"
#include "platform/scene/BoxCollider.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "route/CrossFunctionality.h"
#include "route/Parking.h"
#include "route/TurnSymbol.h"

namespace {
// A null pointer counts as not shown, so callers can pass unset references straight in.
bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

void everyObject(const GameObject& o, std::vector<const GameObject*>& out) {
    out.push_back(&o);
    for (const auto& c : o.children()) everyObject(*c, out);
}

// Whether any corner of a box, or its centre, falls inside the view volume.
bool inView(const glm::mat4& viewProj, vec3 centre, quat turn, vec3 half) {
    // The bits of i choose the corner's signs: 5 gives +x, -y, +z. The ninth pass, 8, takes the
    // centre.
    for (int i = 0; i < 9; ++i) {
        vec3 corner =
            i == 8 ? vec3(0) : vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        glm::vec4 clip = viewProj * glm::vec4(centre + turn * corner, 1);
        if (clip.w <= 0) continue;
        // Comparing with w instead of dividing by it tests the same bounds without a division.
        if (std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w && clip.z >= -clip.w && clip.z <= clip.w)
            return true;
    }
    return false;
}

vec3 flatHeading(const GameObject& o) {
    vec3 f = o.forward();
    f.y = 0;
    const float len = glm::length(f);
    // A heading that points almost straight up or down has no flat part to scale, so it gives zero
    // instead of a division by nearly nothing.
    return len > 1e-4f ? f / len : vec3(0);
}
}  // namespace

bool ScreenView::says(const std::string& phrase) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(phrase) != std::string::npos; });
}

ScreenView ScreenReader::look(const Scene& scene, const GameManager& manager, const VehicleControls& controls,
                              vec2 screenSize, double now) {
    ScreenView v;
    v.at = now;

    // The indicator: one lamp lit while it is up.
    if (shown(manager.trafficSignalUI.get()))
        for (size_t i = 0; i < manager.signalLights.size() && i < 3; ++i)
            if (shown(manager.signalLights[i].get())) v.lamp = static_cast<int>(i);

    // The turn arrow blinks; a player reads the blinking as one sign.
    if (const TurnSymbol* turn = controls.turn_symbol.get())
        for (size_t i = 0; i < 2 && i < turn->turn_images.size(); ++i)
            if (shown(turn->turn_images[i].get())) arrowSeen_[i] = now;
    // The arrow lit last wins while both are remembered. With left seen at 10.0 and right at 10.5,
    // a look at 10.6 gives right; at 11.3 both are older than 0.7 seconds and the result is none.
    for (int i = 0; i < 2; ++i)
        if (now - arrowSeen_[i] <= kBlinkMemory && (v.arrow < 0 || arrowSeen_[i] > arrowSeen_[v.arrow])) v.arrow = i;

    if (const Text* speedo = controls.speed_text.get(); speedo && shown(&speedo->gameObject()))
        v.speedometer = std::atoi(speedo->text.c_str());
    if (const Slider* gear = controls.gear.get()) v.reverseGear = shown(&gear->gameObject()) && gear->value() < 0.5f;

    // The controls are found by position: child 1 is the driving group, and child 2 holds the
    // door-open button first and the door-close button second. Reordering them in the scene
    // changes what is reported.
    if (const GameObject* root = manager.gameplay_controls.get()) {
        v.driving = shown(root->child(1));
        const GameObject* buttons = root->child(2);
        v.doorOpen = buttons && shown(buttons->child(0));
        v.doorClose = buttons && shown(buttons->child(1));
    }

    // Every line of text on screen, and what the camera shows of the world. The things that may
    // be seen are listed once, hidden ones too.
    if (!scanned_) {
        // Set once and not cleared here, so a reader stays with the first scene it was given, and
        // objects added after that look are not found.
        scanned_ = true;
        std::vector<const GameObject*> all;
        for (const auto& r : scene.roots()) everyObject(*r, all);
        for (const GameObject* o : all) {
            if (Text* t = o->getComponent<Text>()) texts_.push_back(t);
            if (auto* b = o->getComponent<CrossFunctionality>()) buses_.push_back(b);
            if (auto* p = o->getComponent<Parking>()) bays_.push_back(p);
            // The painted line, not the trigger of the same name on the pole, which is not drawn.
            if (o->name() == "StopLine" && o->getComponent<MeshRenderer>())
                stopLines_.push_back(const_cast<GameObject*>(o));
        }
    }
    for (const Ref<Text>& t : texts_)
        if (t && t->enabled() && shown(&t->gameObject()) && !t->text.empty()) v.lines.push_back(t->text);
    const Camera* cam = Camera::main(scene);
    // Without a main camera the view still carries the widgets and text, with no world sightings.
    if (!cam) return v;
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 16.f / 9.f;
    const glm::mat4 viewProj = cam->projection(aspect) * cam->view();
    for (const Ref<CrossFunctionality>& b : buses_) {
        const GameObject* o = b ? &b->gameObject() : nullptr;
        if (!shown(o)) continue;
        // The bus as drawn: its body, or a bus-sized box where it has none.
        const GameObject* body = o->children().empty() ? nullptr : o->children().front().get();
        const BoxCollider* box = body ? body->getComponent<BoxCollider>() : nullptr;
        const vec3 centre = box ? box->worldCenter() : o->position();
        const vec3 half = box ? box->worldHalfSize() : vec3(1.25f, 1.5f, 5.f);
        if (inView(viewProj, centre, (box ? body : o)->rotation(), half))
            v.buses.push_back({o, o->position(), flatHeading(*o)});
    }
    for (const Ref<Parking>& p : bays_) {
        const GameObject* o = p ? &p->gameObject() : nullptr;
        if (!shown(o)) continue;
        const BoxCollider* box = o->getComponent<BoxCollider>();
        const vec3 half = box ? box->worldHalfSize() : vec3(1.5f, 0.5f, 5.f);
        if (inView(viewProj, box ? box->worldCenter() : o->position(), o->rotation(), half))
            v.bays.push_back({o, o->position(), flatHeading(*o)});
    }
    for (const Ref<GameObject>& line : stopLines_) {
        const GameObject* o = line.get();
        // Half the world scale serves as the half size, which fits a mesh one unit across; abs
        // keeps it positive under a mirrored scale.
        if (shown(o) && inView(viewProj, o->position(), o->rotation(), glm::abs(o->lossyScale()) * 0.5f))
            v.stopLines.push_back({o, o->position(), flatHeading(*o)});
    }
    return v;
}

void Reaction::see(ScreenView view) {
    views_.push_back(std::move(view));
    // Keep the newest look that is old enough, and everything after it.
    const double due = views_.back().at - delay_;
    while (views_.size() > 1 && views_[1].at <= due) views_.pop_front();
}

// The pointer leads into the queue, so a later see may drop the view behind it; use it before
// then.
const ScreenView* Reaction::seen(double now) const {
    const ScreenView* out = nullptr;
    for (const ScreenView& v : views_) {
        // The small margin lets a look exactly one delay old count despite rounding.
        if (v.at > now - delay_ + 1e-6) break;
        out = &v;
    }
    return out;
}

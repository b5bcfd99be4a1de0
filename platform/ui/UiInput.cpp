/*
 * Turns a frame's touches into clicks, drags and releases on widgets. The active tree is flattened
 * into a back-to-front list, which is searched from its end for the topmost raycast target under a
 * point; the result is then passed up to the control it belongs to. A finger that goes down on an
 * interactable control is captured, and its later phases go to that control wherever the finger
 * moves. Captures last from one frame to the next, while the handled actions cover a single
 * dispatch.
 */
#include "platform/ui/UiInput.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widget.h"

namespace {
using Entry = UiInput::Target;

// Every live widget of the active tree, with its canvas's order. Whether it takes pointers
// (raycastTarget) is read at each hit, since that is a plain field.
void collect(GameObject& o, int order, std::vector<Entry>& out) {
    if (!o.activeInHierarchy()) return;
    // An enabled canvas replaces the inherited order for its whole subtree: a canvas of order 5
    // nested in one of order 1 puts its widgets at 5, not 6.
    if (const Canvas* c = o.getComponent<Canvas>(); c && c->enabled()) order = c->sortingOrder;
    for (Widget* w : o.getComponents<Widget>())
        if (w->enabled() && !w->destroying()) out.push_back({order, w});
    for (size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i), order, out);
}

void collectInOrder(const Scene& scene, std::vector<Entry>& out) {
    out.clear();
    for (auto& root : scene.roots()) collect(*root, 0, out);
    // The sort must be stable: widgets of equal order keep their tree order, parents before
    // children and earlier siblings before later ones.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

Widget* topmost(const std::vector<Entry>& all, vec2 point, vec2 screen, bool* overUi);

// The control a pointer on this widget works: itself or its nearest ancestor that is one.
Widget* controlOf(Widget& w) {
    for (GameObject* o = &w.gameObject(); o; o = o->parent()) {
        // Disabled controls are passed over, but one that is merely not interactable is still
        // returned; dispatch then ignores the press instead of trying a control further up.
        if (auto* b = o->getComponent<Button>(); b && b->enabled()) return b;
        if (auto* s = o->getComponent<Slider>(); s && s->enabled()) return s;
        // Links in a rich text work like buttons of their own.
        if (auto* t = o->getComponent<RichText>(); t && t->enabled() && !t->links().empty()) return t;
    }
    return nullptr;
}

float sliderValueAt(const Slider& s, vec2 p, vec2 screen) {
    ScreenRect r = UiLayout::rectOf(s.gameObject(), screen);
    vec2 size = r.size();
    // A rectangle at least as wide as it is tall runs left to right. With x from 100 to 300, a
    // point at 150 gives 0.25; a point outside gives a value beyond 0..1, which setValue clamps.
    if (size.x >= size.y) return size.x > 0 ? (p.x - r.min.x) / size.x : 0.f;
    return size.y > 0 ? (r.max.y - p.y) / size.y : 0.f;  // bottom is 0
}
}  // namespace

namespace {
Widget* topmost(const std::vector<Entry>& all, vec2 point, vec2 screen, bool* overUi) {
    if (overUi) *overUi = false;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Widget& w = *it->widget;
        if (!w.raycastTarget || !w.enabled() || w.destroying() || !w.gameObject().activeInHierarchy()) continue;
        if (!UiLayout::rectOf(w.gameObject(), screen).contains(point)) continue;
        if (overUi) *overUi = true;
        // The search ends at the first rectangle hit, even if no control is found: overUi is then
        // true while the result is null.
        return controlOf(*it->widget);
    }
    return nullptr;
}
}  // namespace

Widget* UiInput::hit(const Scene& scene, vec2 point, vec2 screen, bool* overUi) {
    std::vector<Entry> all;
    collectInOrder(scene, all);
    return topmost(all, point, screen, overUi);
}

Widget* UiInput::hitTest(const Scene& scene, vec2 point, vec2 screen, bool* overUi) {
    // The kept entries are raw pointers, so reusing them relies on the tree version changing
    // whenever a widget comes or goes.
    if (targetsVersion_ != scene.treeVersion()) {
        collectInOrder(scene, targets_);
        targetsVersion_ = scene.treeVersion();
    }
    return topmost(targets_, point, screen, overUi);
}

// The inverse of sliderValueAt, centred on the other axis. For a tall slider with y from 100 to
// 300, the value 0.25 gives y 250.
vec2 UiInput::sliderPoint(const Slider& s, float value, vec2 screen) {
    ScreenRect r = UiLayout::rectOf(s.gameObject(), screen);
    vec2 size = r.size();
    float v = std::clamp(value, 0.f, 1.f);
    if (size.x >= size.y) return {r.min.x + v * size.x, r.center().y};
    return {r.center().x, r.max.y - v * size.y};
}

bool UiInput::held(const Widget& w) const {
    for (auto& c : captures_)
        if (c.widget.get() == &w) return true;
    return false;
}

void UiInput::dispatch(Scene& scene, InputFrame& frame) {
    handled_.clear();
    std::erase_if(captures_, [](const Capture& c) { return !c.widget; });
    const vec2 screen = frame.screenSize;
    for (Touch& t : frame.touches) {
        auto cap = std::find_if(captures_.begin(), captures_.end(), [&](const Capture& c) { return c.finger == t.id; });
        if (t.phase == TouchPhase::Began) {
            if (cap != captures_.end()) captures_.erase(cap);  // a lost end: start afresh
            bool over = false;
            Widget* w = hitTest(scene, t.position, screen, &over);
            t.overUi = over;
            // Without a capture, the finger's later phases cannot click or drag anything, even if
            // the control becomes interactable meanwhile.
            if (!w || !w->interactable) continue;
            captures_.push_back({t.id, w, t.position});
            // Pressing a slider moves its value to the finger at once, without waiting for a move.
            if (auto* s = dynamic_cast<Slider*>(w))
                if (s->drag(sliderValueAt(*s, t.position, screen))) handled_.push_back({s, Action::Drag});
            continue;
        }
        if (cap == captures_.end()) {
            bool over = false;
            hitTest(scene, t.position, screen, &over);
            t.overUi = over;
            continue;
        }
        // A captured finger counts as over the UI even after it has left its control, so a drag
        // does not spill into the world.
        t.overUi = true;
        Widget* w = cap->widget.get();
        bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        if (auto* s = dynamic_cast<Slider*>(w)) {
            // Ended applies the final position before the release; Cancelled releases at the value
            // already set.
            if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Ended)
                if (s->drag(sliderValueAt(*s, t.position, screen))) handled_.push_back({s, Action::Drag});
            if (lifted && s->release()) handled_.push_back({s, Action::Release});
        } else if (auto* b = dynamic_cast<Button*>(w)) {
            // A click needs the finger to come up over the button it went down on.
            if (t.phase == TouchPhase::Ended && hitTest(scene, t.position, screen) == b && b->press())
                handled_.push_back({b, Action::Click});
        } else if (auto* rt = dynamic_cast<RichText*>(w)) {
            // Down and up on the same link.
            if (t.phase == TouchPhase::Ended && hitTest(scene, t.position, screen) == rt) {
                std::string link = rt->linkAt(t.position, screen);
                // Both points are looked up at lift time, so the comparison uses the text's
                // current layout.
                if (!link.empty() && link == rt->linkAt(cap->downAt, screen)) {
                    handled_.push_back({rt, Action::Click});
                    rt->raiseLinkClick(link);
                }
            }
        }
        if (lifted) captures_.erase(cap);
    }
}

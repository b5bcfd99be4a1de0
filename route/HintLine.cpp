/*
 * Keeps at most one of several text lines enabled: the one that came up last. update notes in
 * state_ when each line appeared and went down, picks the latest and switches the Text components
 * to match. state_ and texts_ run parallel to lines and are sized in start, so lines must not grow
 * afterwards.
 */
#include "route/HintLine.h"

#include <string>

#include "platform/runtime/Engine.h"
#include "platform/ui/Text.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

namespace {
Text* textOf(const Ref<GameObject>& o) { return o ? o->getComponent<Text>() : nullptr; }
}  // namespace

void HintLine::start() {
    state_.assign(lines.size(), State{});
    texts_.clear();
    for (size_t i = 0; i < lines.size(); ++i) texts_.emplace_back(textOf(lines[i]));
    for (size_t i = 0; i < lines.size(); ++i)
        if (!texts_[i])
            engine().log().error("HintLine '" + gameObject().path() + "': line " + std::to_string(i) +
                                 " is not an object with a Text");
    update(0);
}

void HintLine::update(float /*dt*/) {
    const double now = engine().time().time;
    int best = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        Text* t = texts_[i].get();
        // The Text's own enabled flag is left out on purpose of this test: update switches it
        // below, and counting it would make a suppressed line look gone.
        const bool up = t && lines[i]->activeInHierarchy() && !t->text.empty();
        State& s = state_[i];
        // A line back within kBlinkSeconds keeps its old since, so blinking does not make it newer
        // than a line that came up after it.
        if (up && !s.up && (s.since < 0 || now - s.downAt >= kBlinkSeconds)) s.since = now;
        if (!up && s.up) s.downAt = now;
        s.up = up;
        // Off in a blink, the line still holds the screen: nothing older shows in its gaps.
        const bool present = up || (s.since >= 0 && now - s.downAt < kBlinkSeconds);
        if (present && (best < 0 || s.since >= state_[static_cast<size_t>(best)].since)) best = static_cast<int>(i);
    }
    current_ = best >= 0 && state_[static_cast<size_t>(best)].up ? best : -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (Text* t = texts_[i].get(); t && t->enabled() != (static_cast<int>(i) == current_))
            t->setEnabled(static_cast<int>(i) == current_);
}

GameObject* HintLine::current() const {
    return current_ >= 0 && static_cast<size_t>(current_) < lines.size() ? lines[static_cast<size_t>(current_)].get()
                                                                         : nullptr;
}

void HintLine::bind(Registry& r) {
    r.add<HintLine>("HintLine").field("lines", &HintLine::lines);
}

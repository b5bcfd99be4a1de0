#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

class Registry;

// Keeps one instruction line on the screen at a time: of the hint lines that are up (shown, with
// text), only the one that came up last is drawn; the others stay up for the scripts that raised
// them, undrawn, and come back when the newer line goes. A line that blinks keeps its place, and
// nothing older shows in its dark half.
class HintLine : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // Editor-set: every hint line of the screen, each an object with a Text; on a tie (lines that
    // come up in the same frame) the later one in the list wins.
    std::vector<Ref<GameObject>> lines;

    void start() override;
    void update(float dt) override;

    // The line drawn now, if any.
    GameObject* current() const;

    // Down for less than this, a line coming back up is the same showing (a blink).
    static constexpr double kBlinkSeconds = 0.5;

private:
    struct State {
        bool up = false;
        double since = -1;  // when this showing began
        double downAt = -1e9;
    };
    std::vector<State> state_;
    std::vector<Ref<Text>> texts_;  // each line's Text, taken at start
    int current_ = -1;
};

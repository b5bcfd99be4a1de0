#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class Registry;

// The blinking turn arrow and slow-down warning shown while the bus is in a turn zone.
class TurnSymbol : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<Ref<GameObject>> turn_images;  // 0 left arrow, 1 right arrow
    Ref<GameObject> slow_down_warning;
    bool symbol_active = false;
    int index = 0;
    bool check = false;  // blink phase, flipped by the timer
    bool c = true;       // blink phase last put on screen

    void start() override;
    void update(float dt) override;

    void symbolHandling(bool value, int i);
    // The slow-down warning's line for a turn to side 0 (left) or 1 (right).
    static const char* turnLine(int side);

private:
    Routine flip(unsigned blink);
    void showArrow(int i, bool on);
    unsigned blink_ = 0;  // counts hints; a flip belongs to the hint it was started for
};

#include "route/TurnSymbol.h"

#include <string>

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"

namespace {
constexpr double kBlinkHalf = 0.3;  // seconds shown, then seconds hidden
}

void TurnSymbol::start() { c = true; }

void TurnSymbol::showArrow(int i, bool on) {
    if (i < 0 || i >= static_cast<int>(turn_images.size())) return;
    if (GameObject* arrow = turn_images[static_cast<size_t>(i)].get()) arrow->setActive(on);
}

void TurnSymbol::symbolHandling(bool value, int i) {
    symbol_active = value;
    index = i;
    if (i < 0 || i >= static_cast<int>(turn_images.size()) || !turn_images[static_cast<size_t>(i)])
        engine().log().error("TurnSymbol: no turn_images entry " + std::to_string(i));
    showArrow(i, value);
    if (slow_down_warning) slow_down_warning->setActive(symbol_active);
}

void TurnSymbol::update(float /*dt*/) {
    if (!symbol_active || c == check) return;
    showArrow(index, check);
    if (slow_down_warning) slow_down_warning->setActive(check);
    c = check;
    // The next phase change waits for this timer, so only one is ever pending.
    startRoutine(flip());
}

Routine TurnSymbol::flip() {
    co_await seconds(kBlinkHalf);
    check = !check;
}

#include "route/TurnSymbol.h"

#include <string>

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"

namespace {
constexpr double kBlinkHalf = 0.3;  // seconds shown, then seconds hidden
}

void TurnSymbol::start() { c = true; }

void TurnSymbol::showArrow(int i, bool on) {
    if (i < 0 || i >= static_cast<int>(turn_images.size())) return;
    if (GameObject* arrow = turn_images[static_cast<size_t>(i)].get()) arrow->setActive(on);
}

void TurnSymbol::symbolHandling(bool value, int i) {
    // A new hint starts in its shown phase, so the arrow is up from the moment the bus enters
    // the zone; a flip still pending from an earlier hint no longer counts.
    if (value && !symbol_active) {
        check = c = true;
        startRoutine(flip(++blink_));
    }
    symbol_active = value;
    index = i;
    if (i < 0 || i >= static_cast<int>(turn_images.size()) || !turn_images[static_cast<size_t>(i)])
        engine().log().error("TurnSymbol: no turn_images entry " + std::to_string(i));
    showArrow(i, value);
    if (!slow_down_warning) return;
    // The warning names the turn's side, as the arrow shows it.
    if (Text* t = slow_down_warning->getComponent<Text>(); t && value && (i == 0 || i == 1))
        t->text = turnLine(i);
    slow_down_warning->setActive(symbol_active);
}

const char* TurnSymbol::turnLine(int side) {
    return side == 0 ? "Slow down and steer left for the turn" : "Slow down and steer right for the turn";
}

void TurnSymbol::update(float /*dt*/) {
    if (!symbol_active || c == check) return;
    showArrow(index, check);
    if (slow_down_warning) slow_down_warning->setActive(check);
    c = check;
    // The next phase change waits for this timer, so only one live one is ever pending.
    startRoutine(flip(blink_));
}

Routine TurnSymbol::flip(unsigned blink) {
    co_await seconds(kBlinkHalf);
    if (blink == blink_) check = !check;
}

void TurnSymbol::bind(Registry& r) {
    r.add<TurnSymbol>("TurnSymbol")
        .field("turn_images", &TurnSymbol::turn_images)
        .field("slow_down_warning", &TurnSymbol::slow_down_warning)
        .field("symbol_active", &TurnSymbol::symbol_active)
        .field("index", &TurnSymbol::index)
        .field("check", &TurnSymbol::check)
        .field("c", &TurnSymbol::c);
}

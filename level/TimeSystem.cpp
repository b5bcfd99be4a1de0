#include "level/TimeSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "level/GameManager.h"
#include "level/VehicleControls.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"

namespace {
// One number in the "0 0" picture: at least two digits, a blank before the last one.
std::string spaced(int64_t value) {
    std::string digits = std::to_string(std::llabs(value));
    if (digits.size() < 2) digits.insert(0, 1, '0');
    digits.insert(digits.size() - 1, 1, ' ');
    return value < 0 ? "-" + digits : digits;
}

int64_t truncated(double v) {
    // Keeps a wild authored time from overflowing the conversion.
    constexpr double kLimit = 1e15;
    if (!std::isfinite(v)) return 0;
    if (v > kLimit) v = kLimit;
    if (v < -kLimit) v = -kLimit;
    return static_cast<int64_t>(std::trunc(v));
}
}  // namespace

std::string TimeSystem::formatTime(float secondsLeft) {
    int64_t m = truncated(secondsLeft / 60.f);
    int64_t s = truncated(std::fmod(secondsLeft, 60.f));
    return spaced(m) + "  : " + spaced(s);
}

void TimeSystem::start() {
    manager = gameObject().getComponent<GameManager>();
    if (!manager) engine().log().error("TimeSystem: no GameManager beside it; running out of time ends nothing");
    if (!(time >= 0))
        engine().log().error("TimeSystem: the level's time must not be negative, got " + std::to_string(time));
    check = true;
    total_time = time;
}

void TimeSystem::update(float dt) {
    // A result panel opened earlier in this frame has frozen the level: the time it shows stays.
    if (!check || engine().timeScale() == 0) return;
    // Only the stop bays and the doors hold the bus.
    const bool held = VehicleControls::brake;
    if (held && !held_) ++stops;
    held_ = held;
    if (held) station_time += dt;
    time -= dt;
    timeFormat = formatTime(time);
    if (timer) timer->text = timeFormat;
    if (time <= 0) {
        if (manager) {
            manager->showFailCause(FailCause::TimeUp);
            manager->ActivePanel(2);
        }
        check = false;
    }
}

void TimeSystem::LevelCompleteTime() {
    timeFormat = formatTime(total_time - time);
    if (level_complete_timer) level_complete_timer->text = timeFormat;
    if (level_complete_timer1) level_complete_timer1->text = timeFormat;
    if (level_complete_breakdown) {
        const float taken = total_time - time;
        level_complete_breakdown->text = "Driving " + formatTime(std::max(0.f, taken - station_time)) +
                                         "    At stations " + formatTime(station_time) + "    Stops " +
                                         std::to_string(stops);
    }
}

void TimeSystem::bind(Registry& r) {
    r.add<TimeSystem>("TimeSystem")
        .field("time", &TimeSystem::time)
        .field("timer", &TimeSystem::timer)
        .field("level_complete_timer", &TimeSystem::level_complete_timer)
        .field("level_complete_timer1", &TimeSystem::level_complete_timer1)
        .field("total_time", &TimeSystem::total_time)
        .field("timeFormat", &TimeSystem::timeFormat)
        .field("check", &TimeSystem::check)
        .field("manager", &TimeSystem::manager)
        .field("level_complete_breakdown", &TimeSystem::level_complete_breakdown)
        .field("station_time", &TimeSystem::station_time)
        .field("stops", &TimeSystem::stops)
        .method("LevelCompleteTime", &TimeSystem::LevelCompleteTime);
}

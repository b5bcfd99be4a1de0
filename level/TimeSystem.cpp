/*
 * Runs the level's countdown and splits the time used into driving and standing. start picks the
 * allotted time for the chosen layout and mode and sets check, the flag that keeps the clock
 * running. update then counts down, adds up station time and stops from the shared brake flag, and
 * fails the level through GameManager at zero. LevelCompleteTime ends the count on success and
 * writes the result texts.
 */
#include "level/TimeSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "level/GameManager.h"
#include "level/VehicleControls.h"
#include "menus/GameSettings.h"
#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"

namespace {
// One number in the "0 0" picture: at least two digits, a blank before the last one.
std::string spaced(int64_t value) {
    // 5 becomes "0 5", 123 becomes "12 3" and -7 becomes "-0 7"; the sign is put back last so that
    // it does not count as a digit.
    std::string digits = std::to_string(std::llabs(value));
    if (digits.size() < 2) digits.insert(0, 1, '0');
    digits.insert(digits.size() - 1, 1, ' ');
    return value < 0 ? "-" + digits : digits;
}

int64_t truncated(double v) {
    // Keeps a wild authored time from overflowing the conversion.
    constexpr double kLimit = 1e15;
    // NaN and infinity have no integer value, and casting them would be undefined.
    if (!std::isfinite(v)) return 0;
    if (v > kLimit) v = kLimit;
    if (v < -kLimit) v = -kLimit;
    return static_cast<int64_t>(std::trunc(v));
}
}  // namespace

std::string TimeSystem::formatTime(float secondsLeft) {
    // Both parts are cut towards zero: 125.9 seconds gives 2 and 5, shown as "0 2  : 0 5".
    int64_t m = truncated(secondsLeft / 60.f);
    int64_t s = truncated(std::fmod(secondsLeft, 60.f));
    return spaced(m) + "  : " + spaced(s);
}

float TimeSystem::allotted(const std::vector<float>& first, const std::vector<float>& rush, int layout, int mode,
                           float fallback, std::string& error) {
    const std::vector<float>& list = mode == 10 ? rush : first;
    const char* name = mode == 10 ? "rush_hour_times" : "level_times";
    // An empty list is a normal case, so error stays untouched and start logs nothing for it.
    if (list.empty()) return fallback;
    if (layout < 0 || static_cast<size_t>(layout) >= list.size()) {
        error = std::string("TimeSystem: ") + name + " has no entry for layout " + std::to_string(layout);
        return fallback;
    }
    const float t = list[static_cast<size_t>(layout)];
    // The negated test also catches NaN, which fails every comparison.
    if (!(t > 0) || !std::isfinite(t)) {
        error = std::string("TimeSystem: ") + name + " entry " + std::to_string(layout) + " must be a positive time";
        return fallback;
    }
    return t;
}

void TimeSystem::start() {
    manager = gameObject().getComponent<GameManager>();
    if (!manager) engine().log().error("TimeSystem: no GameManager beside it; running out of time ends nothing");
    if (!(time >= 0))
        engine().log().error("TimeSystem: the level's time must not be negative, got " + std::to_string(time));
    std::string error;
    // The scene's own time goes in as the fallback and is replaced by the result, so total_time
    // has to be taken after this line.
    time = allotted(level_times, rush_hour_times, LevelSelection::current_level, LevelSelection::mode, time, error);
    if (!error.empty()) engine().log().error(error + "; the scene's time is used");
    // Read once here, so a change of the setting during the level does not alter a running clock.
    relaxed_ = GameSettings::relaxedClock(engine().store());
    check = true;
    total_time = time;
}

void TimeSystem::update(float dt) {
    // A result panel opened earlier in this frame has frozen the level: the time it shows stays.
    if (!check || engine().timeScale() == 0) return;
    // Only the stop bays and the doors hold the bus.
    const bool held = VehicleControls::brake;
    // A hold counts as one stop however many frames it lasts; the next needs a frame with the
    // brake off first.
    if (held && !held_) ++stops;
    held_ = held;
    if (held) station_time += dt;
    // On the relaxed clock ten seconds of play use up five of the allotted time.
    time -= relaxed_ ? dt * 0.5f : dt;
    timeFormat = formatTime(time);
    if (timer) timer->text = timeFormat;
    if (time <= 0) {
        // The cause is written before the panel opens. Clearing check afterwards makes this happen
        // once, and it stops the clock even when there is no manager.
        if (manager) {
            manager->showFailCause(FailCause::TimeUp);
            manager->ActivePanel(2);
        }
        check = false;
    }
}

void TimeSystem::LevelCompleteTime() {
    // The clock stops with the level: the frame that completed it has its time counted already,
    // and the panel, the stars and the records all read the same time left.
    check = false;
    timeFormat = formatTime(total_time - time);
    if (level_complete_timer) level_complete_timer->text = timeFormat;
    if (level_complete_timer1) level_complete_timer1->text = timeFormat;
    if (level_complete_breakdown) {
        const float taken = total_time - time;
        // 90 seconds taken with 25 at stations leaves 65 driving, shown as "0 1  : 0 5". The floor
        // at zero keeps a negative time off the panel.
        level_complete_breakdown->text = "Driving " + formatTime(std::max(0.f, taken - station_time)) +
                                         "    At stations " + formatTime(station_time) + "    Stops " +
                                         std::to_string(stops);
    }
}

void TimeSystem::bind(Registry& r) {
    r.add<TimeSystem>("TimeSystem")
        .field("time", &TimeSystem::time)
        .field("level_times", &TimeSystem::level_times)
        .field("rush_hour_times", &TimeSystem::rush_hour_times)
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

#pragma once

// What failed the level, as the failed panel names it. Underneath, the panel's reasons stay
// two: a crash (obstacle, missed turn) and a broken rule (red light, crossing bus); a time-out
// shows neither.
enum class FailCause : int { Obstacle = 0, RedLight, CrossingBus, TimeUp, MissedTurn };

inline const char* failCauseText(FailCause c) {
    switch (c) {
        case FailCause::Obstacle: return "You crashed into an obstacle";
        case FailCause::RedLight: return "You ran a red light";
        case FailCause::CrossingBus: return "A crossing bus hit you";
        case FailCause::TimeUp: return "Time is up";
        case FailCause::MissedTurn: return "You missed the turn and crashed";
    }
    return "";
}

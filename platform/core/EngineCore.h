#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

class Engine;

// The part of the engine every floor may use: its log, its clocks and its random source. The
// whole engine (platform/runtime/Engine) is built on it; code below the runtime floor sees only
// this, and hands `engine()` on to game code without looking inside.
class EngineCore {
public:
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    Log& log() { return *log_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Engine& engine() const { return *host_; }

protected:
    // `log` is shared with devices made before the engine; empty, the engine keeps its own.
    EngineCore(Engine& host, uint32_t seed, std::shared_ptr<Log> log)
        : host_(&host), log_(log ? std::move(log) : std::make_shared<Log>()), random_(seed) {}
    ~EngineCore() = default;

    Engine* host_;
    std::shared_ptr<Log> log_;
    Time time_;
    Random random_;
};

#pragma once

// Frame clock. Scaled time drives gameplay; unscaled time the few real-time waits.
struct Time {
    float deltaTime = 0;          // capped real frame time x timeScale
    float unscaledDeltaTime = 0;  // capped real frame time
    double time = 0;              // scaled seconds since the engine started
    double unscaledTime = 0;
    double fixedTime = 0;
    float fixedDeltaTime = 0.02f;
    float maxDeltaTime = 0.1f;
    float timeScale = 1;  // process-wide: lives in the engine, survives scene loads
    long frameCount = 0;
    float fixedAccumulator = 0;
};

#include "level/FPS.h"

#include <cstdio>

void FPS::update(float dt) {
    // A frozen frame (time scale 0) has no rate to show; keep the last reading.
    if (dt <= 0) return;
    msec = dt * 1000.f;
    fps = 1.f / dt;
    char line[64];
    std::snprintf(line, sizeof line, "%.1f ms (%.0f fps)", static_cast<double>(msec), static_cast<double>(fps));
    if (fps_info) fps_info->text = line;
}

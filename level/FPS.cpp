#include "level/FPS.h"

#include <algorithm>
#include <cstdio>

#include "platform/runtime/Engine.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Text.h"

void FPS::update(float dt) {
    // A diagnostic: shown only once the player asks for it with F3, like the frame statistics.
    const auto& keys = engine().input().keysDown;
    if (std::find(keys.begin(), keys.end(), Key::F3) != keys.end()) shown = !shown;
    if (fps_info) fps_info->setEnabled(shown);
    // A frozen frame (time scale 0) has no rate to show; keep the last reading.
    if (dt <= 0) return;
    msec = dt * 1000.f;
    fps = 1.f / dt;
    char line[64];
    std::snprintf(line, sizeof line, "%.1f ms (%.0f fps)", static_cast<double>(msec), static_cast<double>(fps));
    if (fps_info) fps_info->text = line;
}

void FPS::bind(Registry& r) {
    r.add<FPS>("FPS").field("fps_info", &FPS::fps_info).field("msec", &FPS::msec).field("fps", &FPS::fps);
}

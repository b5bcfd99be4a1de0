#include "route/WeatherHandling.h"

#include <string>

#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/media/RenderSettings.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"
#include "platform/media/Material.h"

WeatherHandling::Weather WeatherHandling::forLevel(int level) {
    static const Weather kTable[10] = {
        {0, false, true},  {1, false, false}, {0, true, false},  {1, false, false}, {0, false, true},
        {1, false, false}, {0, true, false},  {1, false, false}, {0, false, true},  {0, true, false},
    };
    if (level < 0 || level > 9) return {1, false, false};
    return kTable[level];
}

// At scene creation: a load places every object before any hook runs, so the snow object is
// found wherever it comes in the file, and it is hidden before anything starts or is drawn.
void WeatherHandling::awake() {
    snow_particle = scene().findWithTag("Snow_Particle");
    const Weather w = forLevel(LevelSelection::current_level);
    if (w.sky < static_cast<int>(skybox_material.size()) && skybox_material[w.sky])
        RenderSettings::of(scene()).skybox = skybox_material[w.sky];
    else
        engine().log().error("WeatherHandling: skybox_material has no sky " + std::to_string(w.sky));
    if (rain_particles)
        rain_particles->setActive(w.rain);
    else
        engine().log().error("WeatherHandling: rain_particles is not set");
    if (snow_particle)
        snow_particle->setActive(w.snow);
    else
        engine().log().error("WeatherHandling: no active object tagged \"Snow_Particle\"");
}

void WeatherHandling::bind(Registry& r) {
    r.add<WeatherHandling>("WeatherHandling")
        .field("skybox_material", &WeatherHandling::skybox_material)
        .field("rain_particles", &WeatherHandling::rain_particles);
}

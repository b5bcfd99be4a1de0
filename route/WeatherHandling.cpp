/*
 * Chooses the level's weather and applies it once, in awake. The layout's table entry is taken
 * first, and a text listed for the global level replaces it if parse accepts it. The result then
 * picks the skybox, scales the emission of the falling effect and switches the rain and snow
 * objects on or off.
 */
#include "route/WeatherHandling.h"

#include <algorithm>
#include <string>

#include "menus/LevelSelection.h"
#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/RenderSettings.h"
#include "platform/scene/Registry.h"
#include "menus/UpgradeCodec.h"
#include "platform/media/Material.h"

WeatherHandling::Weather WeatherHandling::forLevel(int level) {
    // The rows leave out density, so the struct's default of 1 applies.
    static const Weather kTable[10] = {
        {0, false, true},  {1, false, false}, {0, true, false},  {1, false, false}, {0, false, true},
        {1, false, false}, {0, true, false},  {1, false, false}, {0, false, true},  {0, true, false},
    };
    if (level < 0 || level > 9) return {1, false, false};
    return kTable[level];
}

bool WeatherHandling::parse(const std::string& text, Weather& out, std::string& error) {
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        // When no space is left, find returns npos and min turns it into the text's length, so the
        // last word is kept and the loop ends. Empty stretches are dropped, so doubled spaces do
        // no harm.
        const size_t end = std::min(text.find(' ', i), text.size());
        if (end > i) words.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    Weather w{0, false, false, 1};
    // Three words pass only with "heavy" in the middle: "dusk heavy snow" gives sky 1, snow and
    // density 2.5, while "dusk light snow" is refused.
    const bool heavy = words.size() == 3 && words[1] == "heavy";
    const std::string fall = words.empty() ? "" : words.back();
    // The size test comes first, so words[0] is not read when the text holds no words.
    bool ok = (words.size() == 2 || heavy) && (words[0] == "day" || words[0] == "dusk");
    if (ok) {
        w.sky = words[0] == "day" ? 0 : 1;
        w.rain = fall == "rain";
        w.snow = fall == "snow";
        // Clear sky has no heavy form, so "day heavy clear" is refused.
        ok = w.rain || w.snow || (fall == "clear" && !heavy);
        if (heavy) w.density = kHeavy;
    }
    if (!ok) {
        error = "\"" + text + "\" is not a weather (\"day\" or \"dusk\", then \"clear\", \"rain\", \"snow\", "
                "\"heavy rain\" or \"heavy snow\")";
        return false;
    }
    // Written only on success: awake passes in the layout's weather and relies on it being
    // unchanged after a refused text.
    out = w;
    return true;
}

// At scene creation: a load places every object before any hook runs, so the snow object is
// found wherever it comes in the file, and it is hidden before anything starts or is drawn.
void WeatherHandling::awake() {
    snow_particle = scene().findWithTag("Snow_Particle");
    Weather w = forLevel(LevelSelection::current_level);
    // The mode is the offset of the level group: layout 3 in mode 10 is global level 13.
    const int global = LevelSelection::current_level + LevelSelection::mode;
    if (global >= 0 && static_cast<size_t>(global) < weather.size()) {
        std::string error;
        if (!parse(weather[static_cast<size_t>(global)], w, error))
            engine().log().error("WeatherHandling: weather entry " + std::to_string(global) + ": " + error +
                                 "; the layout's own weather is used");
    }
    if (w.sky < static_cast<int>(skybox_material.size()) && skybox_material[w.sky])
        RenderSettings::of(scene()).skybox = skybox_material[w.sky];
    else
        engine().log().error("WeatherHandling: skybox_material has no sky " + std::to_string(w.sky));
    // Heavier rain or snow: more of the same effect.
    auto thicken = [&w](GameObject* o) {
        // Does nothing for a missing object or one without a particle system. At density 1 the
        // authored rate stays as it is.
        if (ParticleSystem* p = o ? o->getComponent<ParticleSystem>() : nullptr) p->emissionRate *= w.density;
    };
    if (w.rain) thicken(rain_particles.get());
    if (w.snow) thicken(snow_particle.get());
    if (rain_particles)
        rain_particles->setActive(w.rain);
    else
        engine().log().error("WeatherHandling: rain_particles is not set");
    // The tag search finds active objects, so the snow has to be active in the scene file and is
    // hidden here when the level has none.
    if (snow_particle)
        snow_particle->setActive(w.snow);
    else
        engine().log().error("WeatherHandling: no active object tagged \"Snow_Particle\"");
}

void WeatherHandling::bind(Registry& r) {
    r.add<WeatherHandling>("WeatherHandling")
        .field("skybox_material", &WeatherHandling::skybox_material)
        .field("rain_particles", &WeatherHandling::rain_particles)
        .field("weather", &WeatherHandling::weather);
}

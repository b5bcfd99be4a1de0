#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/media/Material.h"

class Registry;

// Sky, rain and snow of the layout being played.
class WeatherHandling : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<Ref<Material>> skybox_material;  // at least two
    Ref<GameObject> rain_particles;
    Ref<GameObject> snow_particle;  // the first active object tagged "Snow_Particle"

    // The weather of each global level (0 to 19), as "day" or "dusk" and "clear", "rain",
    // "snow", "heavy rain" or "heavy snow": "dusk heavy snow". A level the list does not reach
    // gets its layout's weather from the table below.
    std::vector<std::string> weather;

    struct Weather {
        int sky;  // index into skybox_material
        bool rain;
        bool snow;
        float density = 1;  // times the effect's authored emission rate
    };
    // The weather of a layout index; any value outside 0 to 9 gets sky 1 and no rain or snow.
    static Weather forLevel(int level);
    // One entry of `weather`; false with `error` set when it is not one of the forms above.
    static bool parse(const std::string& text, Weather& out, std::string& error);

    static constexpr float kHeavy = 2.5f;

    void awake() override;
};

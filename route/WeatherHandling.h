#pragma once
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

    struct Weather {
        int sky;  // index into skybox_material
        bool rain;
        bool snow;
    };
    // The weather of a layout index; any value outside 0 to 9 gets sky 1 and no rain or snow.
    static Weather forLevel(int level);

    void awake() override;
};

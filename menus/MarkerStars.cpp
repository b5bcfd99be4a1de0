/*
 * Once at start, reads the level number from the marker's name, looks up that level's best result
 * in the store and encodes it in the name of the sprite to show.
 */
#include "menus/MarkerStars.h"

#include <charconv>
#include <string>

#include "level/LevelRating.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/ProgressStore.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"
#include "platform/media/SpriteRenderer.h"

void MarkerStars::start() {
    SpriteRenderer* look = stars.get();
    if (!look) {
        engine().log().error("MarkerStars '" + gameObject().path() + "': `stars` is not set");
        return;
    }
    const std::string& name = gameObject().name();
    int level = -1;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
    // The whole name has to be the number: "3b" stops at the b and counts as an error, which also
    // hides the stars.
    if (ec != std::errc() || end != name.data() + name.size() || level < 0) {
        engine().log().error("MarkerStars '" + gameObject().path() + "': the marker's name is not a level number");
        look->gameObject().setActive(false);
        return;
    }
    const LevelRating::Best best = LevelRating::best(engine().store(), level);
    const bool any = best.stars > 0 || best.millis > 0;
    look->gameObject().setActive(any);
    if (!any) return;
    look->sprite.name = "stars_" + std::to_string(best.stars);
    // Whole seconds, rounded down: 2 stars and 83900 ms give "stars_2_83". With no time on record
    // the name stays "stars_2".
    if (best.millis > 0) look->sprite.name += "_" + std::to_string(best.millis / 1000);
}

void MarkerStars::bind(Registry& r) {
    r.add<MarkerStars>("MarkerStars").field("stars", &MarkerStars::stars);
}

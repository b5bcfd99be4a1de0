/*
 * Rates a finished run by the share of time left and the number of times the bus began to back up,
 * and keeps records per level in the progress store. start clears the count, update adds to it
 * during the run, and LevelComplete then turns it into stars, writes what beats the record and
 * fills the panel.
 */
#include "level/LevelRating.h"

#include <cmath>

#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/GameSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/services/ProgressStore.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// With 45 of 100 seconds left the share is 0.45: three stars with no reverse, two after one
// reverse.
int LevelRating::rate(float left, float total, int reverses) {
    // Written as a negation so that a NaN total also ends here, before the division.
    if (!(total > 0)) return 1;
    const float share = left / total;
    if (share >= kThreeStars && reverses == 0) return 3;
    if (share >= kTwoStars) return 2;
    return 1;
}

LevelRating::Best LevelRating::best(const ProgressStore& store, int level) {
    Best b;
    const int32_t millis = store.getInt(bestTimeKey(level));
    const int32_t stars = store.getInt(starsKey(level));
    if (millis > 0) b.millis = millis;
    if (stars >= 1 && stars <= 3) b.stars = stars;
    return b;
}

bool LevelRating::keep(ProgressStore& store, int level, int millis, int stars) {
    const Best was = best(store, level);
    // Time and stars are judged separately, so the two records may come from different runs. An
    // equal time is not faster.
    const bool faster = millis > 0 && (was.millis == 0 || millis < was.millis);
    if (faster) store.setInt(bestTimeKey(level), millis);
    if (stars >= 1 && stars <= 3 && stars > was.stars) store.setInt(starsKey(level), stars);
    return faster;
}

void LevelRating::start() {
    reverses = 0;
    backing_ = false;
    if (stars.size() != 3) engine().log().error("LevelRating: `stars` needs three images");
}

// Each time the bus starts to roll backwards counts once, however long it backs up.
void LevelRating::update(float /*dt*/) {
    const bool backing = VehicleControls::move_speed < 0;
    // Only the change from not backing to backing counts: speeds -1, -1, 0, -1 over four frames
    // add two.
    if (backing && !backing_) ++reverses;
    backing_ = backing;
}

void LevelRating::LevelComplete(int level, float left, float total) {
    // A run on the relaxed clock pays as usual but earns no stars and sets no record.
    const bool relaxed = GameSettings::relaxedClock(engine().store());
    earned = relaxed ? 0 : rate(left, total, reverses);
    const float taken = std::max(0.f, total - left);
    const double ms = std::round(static_cast<double>(taken) * 1000.0);
    // The cap comes before the cast because converting a double too large for int is undefined.
    // The floor of 1 is needed because best reads 0 as no record.
    const int millis = ms >= 2147483647.0 ? 2147483647 : std::max(1, static_cast<int>(ms));
    ProgressStore& store = engine().store();
    // The relaxed test comes first, so such a run never reaches keep and the store stays as it
    // was.
    record = !relaxed && keep(store, level, millis, earned);
    for (size_t i = 0; i < stars.size(); ++i)
        if (Image* img = stars[i].get()) img->sprite = static_cast<int>(i) < earned ? star_on : star_off;
    if (new_best) new_best->setActive(record);
    if (Text* t = best_time.get()) {
        // Read after keep, so the line already includes this run.
        const Best b = best(store, level);
        t->text = "Best time " + TimeSystem::formatTime(static_cast<float>(b.millis) / 1000.f) + "    Most stars " +
                  std::to_string(b.stars) + " of 3";
    }
}

void LevelRating::bind(Registry& r) {
    r.add<LevelRating>("LevelRating")
        .field("stars", &LevelRating::stars)
        .field("star_on", &LevelRating::star_on)
        .field("star_off", &LevelRating::star_off)
        .field("best_time", &LevelRating::best_time)
        .field("new_best", &LevelRating::new_best)
        .field("reverses", &LevelRating::reverses)
        .field("earned", &LevelRating::earned)
        .field("record", &LevelRating::record);
}

/*
 * Fills a set of icon slots with distinct random picks and refills them on a timer. awake builds
 * arrays with one entry per child of button_parent and wires each button to its slot number.
 * UpdateIcons takes a pick per slot from DuplicationCheck, stores it in link_index and starts a
 * routine that calls UpdateIcons again. A tap goes to GameLinks, which reads link_index to find
 * the link of the icon now in that slot.
 */
#include "promotion/RandomIconsHandling.h"

#include <charconv>

#include "platform/runtime/Engine.h"
#include "platform/media/Animator.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/scene/Registry.h"
#include "promotion/IconInfo.h"
#include "promotion/IconInfoCodec.h"

void RandomIconsHandling::awake() {
    GameObject* parent = button_parent.get();
    icons_count = static_cast<int>(icon_info.size());
    if (!parent) {
        engine().log().error("RandomIconsHandling on " + gameObject().path() + ": no button_parent");
        return;
    }
    size_t n = parent->childCount();
    // The four arrays share the child's index. A slot skipped below for want of an image or a
    // button keeps its place with empty handles, and still uses up a pick in UpdateIcons.
    icon_positions.assign(n, {});
    anim.assign(n, {});
    link_index.assign(n, -1);
    slots_.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        GameObject* slot = parent->child(i);
        slots_[i] = slot;
        Image* image = slot->getComponentInChildren<Image>(true);
        Button* button = slot->getComponentInChildren<Button>(true);
        if (!image || !button) {
            engine().log().error("RandomIconsHandling: slot " + slot->path() + " needs an Image and a Button");
            continue;
        }
        icon_positions[i] = image;
        anim[i] = image->gameObject().getComponent<Animator>();
        // The object's name carries the slot number and is parsed back on a tap, so renaming the
        // button later changes which slot it opens; a name that is not a whole number opens
        // nothing.
        button->gameObject().setName(std::to_string(i));
        Ref<GameObject> buttonObject = &button->gameObject();
        Ref<RandomIconsHandling> self = this;
        button->listeners.push_back([self, buttonObject] {
            if (!self || !buttonObject) return;
            const std::string& name = buttonObject->name();
            int index = -1;
            auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
            if (ec == std::errc() && end == name.data() + name.size()) self->GameLinks(index);
        });
    }
}

void RandomIconsHandling::StartUpdateIcon() {
    if (!icon_info.empty()) UpdateIcons();
}

// Breaks the refill chain only: the icons now shown stay, and link_index still serves taps on
// them.
void RandomIconsHandling::StopUpdateIcon() { stopAllRoutines(); }

void RandomIconsHandling::UpdateIcons() {
    for (size_t i = 0; i < link_index.size(); ++i) {
        link_index[i] = -1;
        if (Image* img = icon_positions[i].get()) img->sprite = {};
        if (Animator* a = anim[i].get()) a->stop();
    }
    for (size_t i = 0; i < link_index.size(); ++i) {
        int pick = DuplicationCheck(static_cast<int>(i));
        // With fewer icons than slots the extra slots stay hidden rather than repeat an icon.
        if (GameObject* slot = slots_[i].get()) slot->setActive(pick >= 0);
        if (pick < 0) continue;
        // Stored before the next slot draws, because DuplicationCheck compares its draw with the
        // earlier entries of link_index.
        link_index[i] = pick;
        if (Image* img = icon_positions[i].get()) img->sprite = icon_info[pick].icon;
        if (Animator* a = anim[i].get()) a->play(a->clips.empty() ? kSlotClip : a->clips.front());
    }
    engine().log().info("Update");
    startRoutine(refillLater());
}

// Waits once and ends; the repetition comes from UpdateIcons starting a new routine after each
// fill.
Routine RandomIconsHandling::refillLater() {
    co_await seconds(kRefillSeconds);
    UpdateIcons();
}

// Returns an icon that no slot before index holds, or -1 when the icons have run out. With 3 icons
// and 5 slots, slots 0 to 2 get icons 0 to 2 in some order and slots 3 and 4 get -1. It relies on
// slots being filled in ascending order.
int RandomIconsHandling::DuplicationCheck(int index) {
    // icons_count dates from awake; taking the smaller value keeps picks inside icon_info if the
    // list has shrunk since.
    int count = std::min(icons_count, static_cast<int>(icon_info.size()));
    if (index < 0 || index >= count || index >= static_cast<int>(link_index.size())) return -1;
    Random& random = engine().random();
    if (index == 0) return random.range(0, count);
    // Slots before this one hold distinct icons and there are more icons than them, so a draw
    // that matches none of them always comes.
    for (;;) {
        int draw = random.range(0, count);
        bool taken = false;
        for (int k = index - 1; k >= 0; --k)
            if (link_index[k] == draw) {
                taken = true;
                break;
            }
        if (!taken) return draw;
    }
}

void RandomIconsHandling::GameLinks(int index) {
    // Before the first fill, and while a slot is refilled, it shows nothing to open.
    if (index < 0 || index >= static_cast<int>(link_index.size())) return;
    int icon = link_index[index];
    if (icon < 0 || icon >= static_cast<int>(icon_info.size())) return;
    const std::string& link = icon_info[icon].link;
    if (!engine().urls().open(link)) engine().log().error("Cannot open icon link '" + link + "'");
}

void RandomIconsHandling::bind(Registry& r) {
    r.add<RandomIconsHandling>("RandomIconsHandling")
        .field("button_parent", &RandomIconsHandling::button_parent)
        .field("icon_info", &RandomIconsHandling::icon_info)
        .method("StartUpdateIcon", &RandomIconsHandling::StartUpdateIcon)
        .method("StopUpdateIcon", &RandomIconsHandling::StopUpdateIcon)
        .method("UpdateIcons", &RandomIconsHandling::UpdateIcons)
        .method("GameLinks", &RandomIconsHandling::GameLinks);
}

/*
 * Runs the garage screen, where the player looks through five buses, buys or upgrades them with
 * cash and takes one into the next scene. bus_select is the state the methods share: changing it
 * leads to BusChangeSetting, which redraws picture, marks, price and buttons, while update eases
 * the specification bars toward the new values. Ownership, upgrades and cash live in the progress
 * store and are read back from it rather than cached. Purchases write the item and its price in
 * one transaction, then refresh the screen. Rewarded videos pay out through a listener that is
 * active while the component is enabled.
 */
#include "menus/BusSelection.h"

#include <cstdint>
#include <string>

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/PluginsInitialization.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecifications.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"
#include "platform/media/AudioSource.h"
#include "promotion/RewardedRequest.h"

namespace {
void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Returns null for an index outside the list, so lists from the scene that are too short leave a
// widget unchanged instead of reading past the end.
template <class T>
const T* entry(const std::vector<T>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

// busKey(3) is "Bus3" and holds the ownership text; the plain key "Bus" is a different entry that
// holds the number of the chosen bus.
std::string busKey(int i) { return "Bus" + std::to_string(i); }
std::string upgradeKey(int i) { return "BusUpgrade" + std::to_string(i); }
std::string cash(int amount) { return "$" + std::to_string(amount); }
}  // namespace

void BusSelection::onEnable() { reward_.listen(*this, kRewardedPlacement, &BusSelection::GiveReward); }

void BusSelection::onDisable() { reward_.stopListening(*this); }

void BusSelection::start() {
    ProgressStore& store = engine().store();
    // Bus 0 belongs to every player. This is written before the locks and buttons below ask who
    // owns what.
    store.setString("Bus0", "Purchased");

    if (GameObject* cam = scene().findWithTag("MainCamera")) audio_source = cam->getComponent<AudioSource>();
    // A stored "Sound" of 1 means muted, not switched on.
    if (AudioSource* a = audio_source.get(); a && store.getInt("Sound") == 1) a->mute = true;

    // Checked before first use, because the starting bus comes from the scene file.
    if (bus_select < 0 || bus_select >= kBusCount) {
        engine().log().error("BusSelection: starting bus " + std::to_string(bus_select) +
                             " is not 0 to 4; bus 0 is shown");
        bus_select = 0;
    }
    setCurrentCash(store.getInt("Cash"));
    for (int i = 0; i < kBusCount; ++i)
        if (const auto* lock = entry(lock_imges, i)) show(lock->get(), !owned(i));
    BusChangeSetting();
}

// Moves each bar by the share kBarEase of its remaining distance, so it starts fast and slows near
// the target: from 0.2 toward 0.6 the first step is 0.4 * kBarEase. A bus without specifications
// leaves the bars where they are.
void BusSelection::update(float) {
    const BusSpecifications* s = entry(specifications, bus_select);
    if (!s) return;
    const float bonus = isUpgraded(bus_select) ? kUpgradeBonus : 0.f;
    // The upgrade bonus raises the first three values; weight stays the same.
    const float targets[4] = {s->topSpeed + bonus, s->acceleration + bonus, s->handling + bonus, s->weight};
    for (int i = 0; i < 4; ++i)
        if (const auto* bar = entry(fillerImages, i))
            if (Image* img = bar->get())
                img->setFillAmount(img->fillAmount + (targets[i] - img->fillAmount) * kBarEase);
}

void BusSelection::click() {
    if (AudioSource* a = audio_source.get()) a->playOneShot(button_press_clip);
}

// Only the exact text "Purchased" counts as owned.
bool BusSelection::owned(int val) const { return engine().store().getString(busKey(val)) == "Purchased"; }

bool BusSelection::isUpgraded(int val) const { return engine().store().getString(upgradeKey(val)) == "Upgraded"; }

// Looks up the price for the bus on show. On failure it logs, returns false and leaves price
// untouched, so callers must stop there and not sell for 0.
bool BusSelection::priceOf(const std::vector<int>& list, const char* name, int& price) const {
    const int* p = entry(list, bus_select);
    if (!p) {
        engine().log().error(std::string("BusSelection: no ") + name + " for bus " + std::to_string(bus_select));
        return false;
    }
    price = *p;
    return true;
}

void BusSelection::spend(int price) {
    // Saturating, and -INT32_MIN would not fit.
    engine().store().addInt("Cash", price == INT32_MIN ? INT32_MAX : -price);
    // The balance is read back instead of computed, because the saturating add may not change it
    // by exactly the price.
    setCurrentCash(engine().store().getInt("Cash"));
}

// Writes the same text to the garage and the upgrade panel, so both agree whichever is open.
void BusSelection::setCurrentCash(int val) {
    const std::string shown = "Cash: " + cash(val);
    if (Text* t = txtCurrentCash.get()) t->text = shown;
    if (Text* t = txtUpgradeCurrentCash.get()) t->text = shown;
}

// Fills both message lines; an empty text clears them.
void BusSelection::say(const std::string& text) {
    if (Text* t = txtMessage.get()) t->text = text;
    if (Text* t = txtUpgradeMessage.get()) t->text = text;
}

void BusSelection::showPrice() {
    // What the bus on show costs, or that it is the player's already.
    Text* t = txtBusPrice.get();
    if (!t) return;
    if (owned(bus_select))
        t->text = isUpgraded(bus_select) ? "Owned, upgraded" : "Owned";
    else if (const int* price = entry(busPrice, bus_select))
        t->text = "Price: " + cash(*price);
}

// Redraws what depends on the selected bus or its upgrade. The lock pictures are not touched,
// since they change only at start and on a purchase.
void BusSelection::BusChangeSetting() {
    const auto& pictures = isUpgraded(bus_select) ? bus_spritesUpdated : bus_sprites;
    if (Image* img = bus_img.get())
        if (const Sprite* s = entry(pictures, bus_select)) img->sprite = *s;
    for (int i = 0; i < kBusCount; ++i)
        if (const auto* mark = entry(selected_marks, i)) show(mark->get(), i == bus_select);
    showPrice();
    unlockBus(bus_select);
}

// Grants nothing, but chooses the buttons: Buy for a bus not owned, Next and Upgrade for an owned
// one, Next alone once it is upgraded. ControlsHandling relies on Next being hidden, as it does
// not ask about ownership.
void BusSelection::unlockBus(int val) {
    if (owned(val)) {
        show(next_btn.get(), true);
        show(upgradeButton.get(), !isUpgraded(val));
        show(buyButton.get(), false);
    } else {
        show(upgradeButton.get(), false);
        show(next_btn.get(), false);
        show(buyButton.get(), true);
    }
}

// Index 0 goes forward and 1 goes back, wrapping at both ends: from bus 4 to 0 and from 0 to 4.
void BusSelection::BusChange(int index) {
    click();
    if (index == 0)
        bus_select = bus_select >= kBusCount - 1 ? 0 : bus_select + 1;
    else if (index == 1)
        bus_select = bus_select <= 0 ? kBusCount - 1 : bus_select - 1;
    // A message such as "Not enough cash" refers to the previous bus, so it is cleared with the
    // change.
    say("");
    BusChangeSetting();
}

void BusSelection::BusSelect(int bus_number) {
    if (bus_number < 0 || bus_number >= kBusCount) {
        engine().log().error("BusSelection: BusSelect(" + std::to_string(bus_number) +
                             ") is not a bus 0 to 4; ignored");
        return;
    }
    bus_select = bus_number;
    say("");
    BusChangeSetting();
}

void BusSelection::buyBus() {
    // A bus already owned is not sold twice.
    if (owned(bus_select)) return;
    int price = 0;
    if (!priceOf(busPrice, "busPrice", price)) return;
    // A balance equal to the price is enough: 500 buys a bus for 500 and leaves 0.
    if (const int have = engine().store().getInt("Cash"); have < price) {
        say("Not enough cash: this bus costs " + cash(price) + ", you have " + cash(have) + ".");
        return;
    }
    say("");
    {
        // The bus and its price reach the disk together, or neither does.
        ProgressStore::Transaction purchase(engine().store());
        engine().store().setString(busKey(bus_select), "Purchased");
        spend(price);
    }
    // Ownership is stored by now, so the calls below read the new state and offer the upgrade in
    // place of Buy.
    if (const auto* lock = entry(lock_imges, bus_select)) show(lock->get(), false);
    showPrice();
    unlockBus(bus_select);
}

// Passing true opens the panel and false closes it. Opening clears old messages and fills in the
// price for the bus on show.
void BusSelection::upgradePanelClose(bool val) {
    show(busUpgradePanel.get(), val);
    if (!val) return;
    say("");
    if (const int* price = entry(upgradePrice, bus_select))
        if (Text* t = txtUpgradePrice.get()) t->text = "Upgrade price: " + cash(*price);
}

void BusSelection::upgradeBus() {
    // The panel stays open after a purchase: a second tap, or a bus not owned, buys nothing.
    if (!owned(bus_select) || isUpgraded(bus_select)) return;
    int price = 0;
    if (!priceOf(upgradePrice, "upgradePrice", price)) return;
    if (const int have = engine().store().getInt("Cash"); have < price) {
        say("Not enough cash: the upgrade costs " + cash(price) + ", you have " + cash(have) + ".");
        return;
    }
    say("");
    {
        ProgressStore::Transaction purchase(engine().store());
        spend(price);
        engine().store().setString(upgradeKey(bus_select), "Upgraded");
    }
    show(upgradeButton.get(), false);
    setCurrentCash(engine().store().getInt("Cash"));
    // With the upgrade stored, this switches to the upgraded picture and the "Owned, upgraded"
    // label, and update begins easing the bars toward the raised values.
    BusChangeSetting();
}

// Pays nothing itself; the cash is added in GiveReward once the listener set up in onEnable is
// called.
void BusSelection::showRewardedVideo() { reward_.ask(*this, kRewardedPlacement); }

void BusSelection::GiveReward() {
    // One payout per video this garage asked for, whoever sees the completion first.
    if (!reward_.claim()) return;
    // addInt returns the new total, which goes straight to the labels.
    setCurrentCash(engine().store().addInt("Cash", kVideoReward));
}

void BusSelection::ControlsHandling(const std::string& name) {
    click();
    SceneManager& scenes = engine().scenes();
    if (name == "Back") {
        // Back and Next go by scene index, so the garage has to stay between its two neighbours in
        // the scene order. Any other name only plays the click.
        scenes.loadScene(scenes.currentIndex() - 1);
    } else if (name == "Next") {
        // The choice is stored before the load, so the next scene can already read it.
        engine().store().setInt("Bus", bus_select);
        scenes.loadScene(scenes.currentIndex() + 1);
    }
}

// The strings are the names scene files use, so even the spelling "lock_imges" has to match them.
// GiveReward is not registered, because it is called through reward_.
void BusSelection::bind(Registry& r) {
    r.add<BusSelection>("BusSelection")
        .field("bus_select", &BusSelection::bus_select)
        .field("lock_imges", &BusSelection::lock_imges)
        .field("bus_sprites", &BusSelection::bus_sprites)
        .field("bus_spritesUpdated", &BusSelection::bus_spritesUpdated)
        .field("busPrice", &BusSelection::busPrice)
        .field("upgradePrice", &BusSelection::upgradePrice)
        .field("bus_img", &BusSelection::bus_img)
        .field("buyButton", &BusSelection::buyButton)
        .field("next_btn", &BusSelection::next_btn)
        .field("upgradeButton", &BusSelection::upgradeButton)
        .field("busUpgradePanel", &BusSelection::busUpgradePanel)
        .field("txtCurrentCash", &BusSelection::txtCurrentCash)
        .field("txtUpgradeCurrentCash", &BusSelection::txtUpgradeCurrentCash)
        .field("txtBusPrice", &BusSelection::txtBusPrice)
        .field("txtUpgradePrice", &BusSelection::txtUpgradePrice)
        .field("fillerImages", &BusSelection::fillerImages)
        .field("specifications", &BusSelection::specifications)
        .field("button_press_clip", &BusSelection::button_press_clip)
        .field("txtMessage", &BusSelection::txtMessage)
        .field("txtUpgradeMessage", &BusSelection::txtUpgradeMessage)
        .field("selected_marks", &BusSelection::selected_marks)
        .method("BusChange", &BusSelection::BusChange)
        .method("BusSelect", &BusSelection::BusSelect)
        .method("buyBus", &BusSelection::buyBus)
        .method("upgradePanelClose", &BusSelection::upgradePanelClose)
        .method("upgradeBus", &BusSelection::upgradeBus)
        .method("showRewardedVideo", &BusSelection::showRewardedVideo)
        .method("ControlsHandling", &BusSelection::ControlsHandling);
}

/*
 * Connects link clicks in a RichText to the address opener. Enabling the component subscribes to
 * the text on the same object, a click looks its name up in hyperLinkDetails, and disabling ends
 * the subscription with the token kept from enabling.
 */
#include "menus/HrefManager.h"

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/UrlOpener.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/HyperLinkDetails.h"
#include "menus/MenuRecordCodecs.h"
#include "platform/ui/RichText.h"

void HrefManager::onEnable() {
    // Subscribed on every activation, so a panel shown again still opens its links.
    text_ = gameObject().getComponent<RichText>();
    RichText* t = text_.get();
    if (!t) {
        engine().log().error("HrefManager: no RichText on " + gameObject().name());
        return;
    }
    // The callback holds a Ref instead of `this` and checks it on each click, so it does nothing
    // once the Ref no longer yields a component.
    Ref<HrefManager> self(this);
    token_ = t->subscribeLinkClick([self](const std::string& name) {
        if (HrefManager* h = self.get()) h->OnHrefClick(name);
    });
}

void HrefManager::onDisable() {
    // The text is checked first, as it may be gone or may never have been found.
    if (RichText* t = text_.get()) t->unsubscribeLinkClick(token_);
    text_ = nullptr;
}

void HrefManager::OnHrefClick(const std::string& hrefName) {
    engine().log().info("Click on the " + hrefName);
    // The first entry with the name wins, and a name without an entry opens nothing.
    for (const HyperLinkDetails& d : hyperLinkDetails)
        if (d.hyperlinkName == hrefName) {
            // A plain file name is a page shipped in the content folder.
            const std::string url = UrlOpener::resolve(d.hyperlinkURL, engine().config().contentDir);
            if (!engine().urls().open(url))
                engine().log().error("HrefManager: cannot open \"" + d.hyperlinkURL + "\"");
            return;
        }
}

void HrefManager::bind(Registry& r) {
    r.add<HrefManager>("HrefManager")
        .field("hyperLinkDetails", &HrefManager::hyperLinkDetails)
        .method("OnHrefClick", &HrefManager::OnHrefClick);
}

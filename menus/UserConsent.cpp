/*
 * Asks for consent, then starts ads and sets the splash going. On start the stored UserConsent
 * flag decides: 0 shows the panel and waits for Ok or No, anything else starts ads from the
 * earlier answer. Ok and No store the choice and start ads first; then Continue marks the question
 * as answered, wakes the SplashScreen and hides the dialogue.
 */
#include "menus/UserConsent.h"

#include "menus/SplashScreen.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

void UserConsent::awake() {
    const std::string value = engine().settings().get("privacyPolicyUrl");
    // A plain file name is a page shipped in the content folder, opened as a local file.
    policy = UrlOpener::resolve(value, engine().config().contentDir);
    // An empty setting is not reported; only a value that resolves to nothing is.
    if (policy.empty() && !value.empty())
        engine().log().error("UserConsent: the privacy policy \"" + value + "\" is not a file of the content folder");
}

void UserConsent::start() {
    if (Canvas* c = gameObject().getComponent<Canvas>()) c->setEnabled(true);
    ProgressStore& store = engine().store();
    // Having answered is stored apart from the answer: after No, UserConsent is 1 and
    // isUserConsent 0, so the next start skips the panel and passes false to ads.
    if (store.getInt("UserConsent") == 0) {
        if (GameObject* panel = gameObject().child(0)) panel->setActive(true);
        return;
    }
    engine().ads().initialize(store.getInt("isUserConsent") == 1);
    Continue();
}

void UserConsent::Ok() {
    engine().store().setInt("isUserConsent", 1);
    engine().ads().initialize(true);
    Continue();
}

void UserConsent::No() {
    engine().store().setInt("isUserConsent", 0);
    engine().ads().initialize(false);
    Continue();
}

void UserConsent::PrivacyPolicy() {
    if (!engine().urls().open(policy))
        engine().log().error("UserConsent: cannot open the privacy policy \"" + policy + "\"");
}

void UserConsent::Continue() {
    engine().store().setInt("UserConsent", 1);
    // Without a SplashScreen in the scene the dialogue just closes and no load begins here.
    if (SplashScreen* splash = scene().findObjectOfType<SplashScreen>()) splash->EnableLoading();
    gameObject().setActive(false);
}

void UserConsent::bind(Registry& r) {
    r.add<UserConsent>("UserConsent")
        .method("Ok", &UserConsent::Ok)
        .method("No", &UserConsent::No)
        .method("PrivacyPolicy", &UserConsent::PrivacyPolicy)
        .method("Continue", &UserConsent::Continue);
}

/*
 * Ties the names used in scene files to the C++ members of this folder's components. Each add call
 * names a component type, and the chained field and method calls list the members reachable by
 * name. The strings are a contract with the scene files, so renaming a C++ member is harmless
 * while its string stays the same. State that the components work out at run time is left
 * unregistered.
 */
#include "promotion/PromotionTypes.h"

// Field types may be components of the other game folders, so all are visible here.
#include "level/CameraControl.h"
#include "level/CameraShake.h"
#include "level/CollisionDetection.h"
#include "level/FPS.h"
#include "level/GameManager.h"
#include "level/MotorController.h"
#include "level/TimeSystem.h"
#include "level/VehicleControls.h"
#include "menus/LevelSelection.h"
#include "menus/StringEx.h"
#include "menus/Upgrade.h"
#include "platform/media/Animator.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "promotion/Banner.h"
#include "promotion/CPPlugin.h"
#include "promotion/CPPluginInitializer.h"
#include "promotion/IconInfoCodec.h"
#include "promotion/PluginsInitialization.h"
#include "promotion/RandomIconsHandling.h"
#include "promotion/RewardedVideo.h"
#include "promotion/ShowAds.h"
#include "promotion/UpdateManager.h"
#include "route/Animations.h"
#include "route/CivilianDropMove.h"
#include "route/CivilianMove.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "route/DropPassenger.h"
#include "route/Parking.h"
#include "route/PassengerHandling.h"
#include "route/PickPassenger.h"
#include "route/RotateParking.h"
#include "route/SignalViolence.h"
#include "route/SignalsHandling.h"
#include "route/SoundManager.h"
#include "route/TrafficAI.h"
#include "route/TrafficProblem.h"
#include "route/TrafficStop.h"
#include "route/TurnSymbol.h"
#include "route/TutorialHandling.h"
#include "route/TyresMove.h"
#include "route/UITrafficSignalTrigger.h"
#include "route/VehicleManager.h"
#include "route/WeatherHandling.h"

void registerPromotionTypes(Registry& r) {
    // The readiness and reward flags are static and shared by the ad code, so they are not offered
    // as fields of an instance.
    r.add<PluginsInitialization>("PluginsInitialization")
        .method("onAdsInitialization", &PluginsInitialization::onAdsInitialization);
    r.add<Banner>("Banner").field("isBanner", &Banner::isBanner);
    // TestingAd runs the same show() as onEnable, so a call by name passes the same readiness and
    // driving checks.
    r.add<ShowAds>("ShowAds").field("index", &ShowAds::index).method("TestingAd", &ShowAds::TestingAd);
    // GiveReward is also subscribed to the completion event in onEnable; calling it by name pays
    // nothing unless this placement's own latest request is still open.
    r.add<RewardedVideo>("RewardedVideo")
        .field("index", &RewardedVideo::index)
        .method("showRewardedVideo", &RewardedVideo::showRewardedVideo)
        .method("GiveReward", &RewardedVideo::GiveReward);
    // The paths and retry delay can be authored, while bundleID and downloadedSuccessfully are
    // left out. DeleteAndRedownload has to stay registered because the scene binds UpdateManager's
    // redownload list to it by name.
    r.add<CPPluginInitializer>("CPPluginInitializer")
        .field("loadInSequence", &CPPluginInitializer::loadInSequence)
        .field("timeToRecheckInSecondsIfDownloadFails", &CPPluginInitializer::timeToRecheckInSecondsIfDownloadFails)
        .field("downloadDirectoryPath", &CPPluginInitializer::downloadDirectoryPath)
        .field("fileToDownLoadPath", &CPPluginInitializer::fileToDownLoadPath)
        .field("downloadedFilePath", &CPPluginInitializer::downloadedFilePath)
        .method("DeleteAndRedownload", &CPPluginInitializer::DeleteAndRedownload)
        .method("InitiaLizeDirectories", &CPPluginInitializer::InitiaLizeDirectories);
    // Only the bindings are authored; date and month are overwritten by each CheckForDayUpdate.
    r.add<UpdateManager>("UpdateManager")
        .field("redownload", &UpdateManager::redownload)
        .method("CheckForDayUpdate", &UpdateManager::CheckForDayUpdate);
    // The elements of icon_info are read through the FieldCodec specialization in IconInfoCodec.h,
    // which must be declared before this use. The per-slot vectors are absent because awake sizes
    // and fills them from the children of button_parent.
    r.add<RandomIconsHandling>("RandomIconsHandling")
        .field("button_parent", &RandomIconsHandling::button_parent)
        .field("icon_info", &RandomIconsHandling::icon_info)
        .method("StartUpdateIcon", &RandomIconsHandling::StartUpdateIcon)
        .method("StopUpdateIcon", &RandomIconsHandling::StopUpdateIcon)
        .method("UpdateIcons", &RandomIconsHandling::UpdateIcons)
        .method("GameLinks", &RandomIconsHandling::GameLinks);
    r.add<CPPlugin>("CPPlugin")
        .field("adImage", &CPPlugin::adImage)
        .method("OpenURL", &CPPlugin::OpenURL)
        .method("ShowAdButton", &CPPlugin::ShowAdButton)
        .method("HideAdButton", &CPPlugin::HideAdButton);
}

#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class Registry;

class UpdateManager;

// Downloads the promotion archive named after the game's app identifier, unpacks it into
// "CP Plugin" under the data folder and keeps it across launches. One live instance per
// process, on an object that survives scene loads.
class CPPluginInitializer : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    static Ref<CPPluginInitializer> instance;

    Ref<UpdateManager> updateManager;
    std::string bundleID;
    std::string downloadDirectoryPath;
    std::string fileToDownLoadPath;
    std::string downloadedFilePath;
    bool loadInSequence = false;
    float timeToRecheckInSecondsIfDownloadFails = 60;
    bool downloadedSuccessfully = false;

    // A broken server is asked again later and later, up to this long apart.
    static constexpr double kMaxRetryDelaySeconds = 3600;

    void InitiaLizeDirectories();
    Routine DownloadAndSaveZip(float loadTime);
    void DeleteAndRedownload();

    // False when the settings name no content server: promotion is off, nothing is downloaded
    // and the promotion button stays hidden without a word.
    bool serverConfigured() const { return !serverOff_; }

    // Letters, digits, "." and "_": it goes into an address and a file name.
    static bool validBundleId(const std::string& id);
    // Delay before the next retry: the editor's delay, doubled after each further failure.
    double retryDelay() const;

    void awake() override;
    void onEnable() override;

private:
    bool saveAndExtract(const std::string& body, std::string& error);
    void retryLater();

    bool duplicate_ = false;
    bool serverOff_ = false;
    int failures_ = 0;
};

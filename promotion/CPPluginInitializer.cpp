/*
 * Fetches the promotion archive, unpacks it and retries on failure with growing delays. On awake
 * the first valid component claims instance and makes its object persistent; on enable it either
 * asks UpdateManager for the day check, if the archive is on disk, or starts DownloadAndSaveZip.
 * That routine hands the body to saveAndExtract, and any failure goes to retryLater, which starts
 * the routine again. The archive under its final name is the lasting mark of complete content,
 * which CPPlugin tests too.
 */
#include "promotion/CPPluginInitializer.h"

#include <cmath>

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/DataFiles.h"
#include "platform/services/HttpClient.h"
#include "platform/services/ZipExtractor.h"
#include "promotion/UpdateManager.h"
#include "platform/scene/Registry.h"
#include "promotion/IconInfoCodec.h"

Ref<CPPluginInitializer> CPPluginInitializer::instance;

bool CPPluginInitializer::validBundleId(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    for (char c : id) {
        // No slash or other separator passes, so the id stays a single name within the folder and
        // the address.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok) return false;
    }
    // "." and ".." would name folders, not an archive.
    return id != "." && id != "..";
}

void CPPluginInitializer::awake() {
    Engine& e = engine();
    std::string id = e.settings().get("appIdentifier");
    if (!id.empty() && !validBundleId(id)) {
        e.log().error("App identifier '" + id + "' refused: only letters, digits, '.' and '_' may be used");
        // A refused id takes the same way out as a missing one: instance is not claimed and
        // nothing is downloaded.
        id.clear();
    }
    bundleID = id;
    if (bundleID.empty()) {
        e.log().info("Please provice bundle id");
        return;
    }
    updateManager = gameObject().getComponent<UpdateManager>();
    if (instance && instance.get() != this) {
        // A copy from a scene loaded again: it goes before it can start a second download.
        duplicate_ = true;
        scene().destroy(gameObject());
        return;
    }
    instance = this;
    // No server, no promotion: said once, and no address is ever looked up.
    serverOff_ = e.settings().get("contentServerUrl").empty();
    if (serverOff_) e.log().info("Promotion off: no content server configured (contentServerUrl)");
    InitiaLizeDirectories();
    gameObject().setPersistent(true);
}

// Creates the folder and derives the three paths from settings and bundleID, overwriting values a
// scene file gave them. It can be called repeatedly.
void CPPluginInitializer::InitiaLizeDirectories() {
    Engine& e = engine();
    std::string dir = e.files().dataDir().string() + "/CP Plugin/";
    std::string error;
    if (!e.files().makeDirs(dir, error)) e.log().error(error);
    downloadDirectoryPath = dir;
    // Nothing is put between the address and the id, so contentServerUrl must bring its own
    // closing slash.
    fileToDownLoadPath = e.settings().get("contentServerUrl") + bundleID + ".zip";
    downloadedFilePath = downloadDirectoryPath + bundleID + ".zip";
}

void CPPluginInitializer::onEnable() {
    if (duplicate_) return;
    InitiaLizeDirectories();
    if (bundleID.empty() || serverOff_) return;
    if (engine().files().isFile(downloadedFilePath)) {
        if (UpdateManager* u = updateManager.get())
            u->CheckForDayUpdate();
        else
            engine().log().error("CPPluginInitializer: no UpdateManager on " + gameObject().path());
    } else {
        startRoutine(DownloadAndSaveZip(0));
    }
}

Routine CPPluginInitializer::DownloadAndSaveZip(float loadTime) {
    // Zero for a first attempt; retryLater passes the waiting time here.
    co_await seconds(loadTime);
    Engine& e = engine();
    std::shared_ptr<HttpResponse> response =
        e.http().get(fileToDownLoadPath, HttpLimits::fromSettings(e.settings(), e.log()));
    // The routine is suspended until the response is in; its shared pointer keeps the response
    // alive meanwhile.
    co_await waitFor(response);
    std::string error;
    if (!response->ok()) {
        e.log().error(response->error);
        retryLater();
        co_return;
    }
    if (!saveAndExtract(response->body, error)) {
        e.log().error(error);
        retryLater();
        co_return;
    }
    // A later failure then starts again from the shortest delay.
    failures_ = 0;
    downloadedSuccessfully = true;
}

bool CPPluginInitializer::saveAndExtract(const std::string& body, std::string& error) {
    DataFiles& files = engine().files();
    if (!files.makeDirs(downloadDirectoryPath, error)) return false;
    // The archive's own name is written last: its presence says the content is complete.
    const std::string staging = downloadedFilePath + ".part";
    // Extraction works from the .part file, so if it fails or the game stops midway, no archive
    // stands under the final name and the next enable downloads again.
    if (!files.writeAtomic(staging, body, error)) return false;
    if (!engine().zip().extract(staging, downloadDirectoryPath, error)) {
        // A separate string keeps a failed clean-up from replacing the extraction error that the
        // caller logs.
        std::string ignored;
        files.remove(staging, ignored);
        return false;
    }
    return files.writeAtomic(downloadedFilePath, body, error);
}

double CPPluginInitializer::retryDelay() const {
    // Zero, negative, infinite or NaN delays from the editor fall back to 60 seconds.
    double base = std::isfinite(timeToRecheckInSecondsIfDownloadFails) && timeToRecheckInSecondsIfDownloadFails > 0
                      ? timeToRecheckInSecondsIfDownloadFails
                      : 60.0;
    // An editor delay above the maximum becomes its own cap: 7200 stays 7200 and does not grow.
    double cap = std::max(base, kMaxRetryDelaySeconds);
    // With base 60, failure counts 0, 1 and 5 give 60, 120 and 1920 seconds; 6 would give 3840 and
    // is capped at 3600. The exponent stops at 30 to keep the power bounded.
    double d = base * std::pow(2.0, std::min(failures_, 30));
    return std::min(d, cap);
}

void CPPluginInitializer::retryLater() {
    // Taken before the count goes up, so the first retry waits the plain base delay and not twice
    // that.
    double delay = retryDelay();
    ++failures_;
    startRoutine(DownloadAndSaveZip(static_cast<float>(delay)));
}

void CPPluginInitializer::DeleteAndRedownload() {
    // With no server a replacement could not be fetched, so an archive already on disk is kept.
    if (serverOff_) return;
    Engine& e = engine();
    if (e.files().isFile(downloadedFilePath)) {
        // Without the archive the content counts as not downloaded until the new one is in;
        // the pictures stay until then and are replaced as a whole.
        std::string error;
        if (!e.files().remove(downloadedFilePath, error)) e.log().error(error);
        InitiaLizeDirectories();
    }
    startRoutine(DownloadAndSaveZip(0));
}

void CPPluginInitializer::bind(Registry& r) {
    r.add<CPPluginInitializer>("CPPluginInitializer")
        .field("loadInSequence", &CPPluginInitializer::loadInSequence)
        .field("timeToRecheckInSecondsIfDownloadFails", &CPPluginInitializer::timeToRecheckInSecondsIfDownloadFails)
        .field("downloadDirectoryPath", &CPPluginInitializer::downloadDirectoryPath)
        .field("fileToDownLoadPath", &CPPluginInitializer::fileToDownLoadPath)
        .field("downloadedFilePath", &CPPluginInitializer::downloadedFilePath)
        .method("DeleteAndRedownload", &CPPluginInitializer::DeleteAndRedownload)
        .method("InitiaLizeDirectories", &CPPluginInitializer::InitiaLizeDirectories);
}

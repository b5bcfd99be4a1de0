/*
 * Picks one downloaded picture, shows it on the promotion button and opens the matching store page
 * on a tap. Enabling the component runs InitializeImages, which lists the pictures, chooses an
 * index and calls LoadImage; that starts the delayed ShowButton. The index random and the list
 * fileNames belong together, as OpenURL later derives the store id from the same entry. The
 * content itself comes from CPPluginInitializer, reached through its static instance.
 */
#include "promotion/CPPlugin.h"

#include "platform/runtime/Engine.h"
#include "platform/services/DataFiles.h"
#include "platform/services/ImageDecoder.h"
#include "platform/services/PercentEncoding.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/RawImage.h"
#include "promotion/CPPluginInitializer.h"
#include "platform/scene/Registry.h"
#include "platform/media/Texture2D.h"
#include "promotion/IconInfoCodec.h"

namespace {
void removeAll(std::string& s, const std::string& part) {
    // The search resumes at the erased position, so a match formed by the join is found only if it
    // starts there or later.
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at)) s.erase(at, part.size());
}
bool endsWith(const std::string& s, const char* tail) {
    std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
}  // namespace

void CPPlugin::awake() {
    RawImage* image = adImage.get();
    if (!image) {
        engine().log().error("CPPlugin on " + gameObject().path() + ": no adImage");
        return;
    }
    // The button is the picture's parent object, so hiding it takes the picture along.
    adButton = image->gameObject().parent();
    if (GameObject* b = adButton.get()) b->setActive(false);
}

void CPPlugin::onEnable() {
    // No content server: promotion is off and the button stays hidden without a word.
    if (engine().settings().get("contentServerUrl").empty()) return;
    CPPluginInitializer* downloader = CPPluginInitializer::instance.get();
    // Either the download finished in this run, or the archive is on disk from an earlier one.
    if (downloader && (downloader->downloadedSuccessfully || engine().files().isFile(downloader->downloadedFilePath))) {
        InitializeImages();
    } else {
        engine().log().error("CP Plugin Not Initialized");
    }
}

void CPPlugin::onDisable() { HideAdButton(); }

void CPPlugin::InitializeImages() {
    CPPluginInitializer* downloader = CPPluginInitializer::instance.get();
    if (!downloader) return;
    // The list must be filled first, since both ways of choosing depend on its size.
    GetFileNames();
    int count = static_cast<int>(fileNames.size());
    ProgressStore& store = engine().store();
    if (downloader->loadInSequence) {
        // A stored value out of range (the folder shrank, or a damaged store) starts again at 0.
        int64_t next = static_cast<int64_t>(store.getInt(kSequenceKey, 0)) + 1;
        // With 3 pictures, a stored 1 gives 2, and a stored 2 gives 3, which wraps to 0. The sum
        // is made in 64 bits so that the largest stored int cannot overflow.
        random = next < 0 || next >= count ? 0 : static_cast<int>(next);
    } else {
        random = engine().random().range(0, count);
    }
    // Saved in both modes, so switching to sequence mode goes on from the last picture chosen.
    store.setInt(kSequenceKey, random);
    LoadImage();
}

void CPPlugin::GetFileNames() {
    CPPluginInitializer* downloader = CPPluginInitializer::instance.get();
    // Filled afresh: names appended again on each activation would skew the sequence.
    fileNames.clear();
    if (!downloader) return;
    std::vector<std::string> names;
    std::string error;
    if (!engine().files().list(downloader->downloadDirectoryPath, names, error)) {
        engine().log().error(error);
        return;
    }
    // The folder also holds the archive itself, so only picture endings are taken; the test is
    // case-sensitive.
    for (const std::string& n : names)
        if (endsWith(n, ".png") || endsWith(n, ".jpg")) fileNames.push_back(n);
}

void CPPlugin::LoadImage() {
    CPPluginInitializer* downloader = CPPluginInitializer::instance.get();
    // Covers an empty folder or a failed listing: the ready flag is not set and no button is
    // scheduled.
    if (fileNames.empty() || !downloader || random < 0 || random >= static_cast<int>(fileNames.size())) return;
    const std::string& name = fileNames[random];
    std::shared_ptr<Texture2D> texture = LoadTexture(downloader->downloadDirectoryPath + "/" + name);
    if (RawImage* image = adImage.get()) {
        image->picture = texture;
        // The name is cleared with a failed picture so that the two fields agree.
        image->texture = texture ? name : std::string();
    }
    filesLoadedAndReady = true;
    startRoutine(ShowButton());
}

std::shared_ptr<Texture2D> CPPlugin::LoadTexture(const std::string& FilePath) {
    Engine& e = engine();
    // A missing file gives null without a log entry; a failed read or decode is logged.
    if (!e.files().isFile(FilePath)) return nullptr;
    std::string bytes, error;
    auto texture = std::make_shared<Texture2D>();
    // Decoding runs only after a successful read, so error holds the message of the step that
    // failed.
    if (!e.files().read(FilePath, bytes, e.images().limits().maxFileBytes, error) ||
        !e.images().decode(bytes, *texture, error)) {
        e.log().error("Promotion picture " + FilePath + " not shown: " + error);
        return nullptr;
    }
    return texture;
}

Routine CPPlugin::ShowButton() {
    // Real time: the button also comes while the game stands still.
    co_await realSeconds(kShowDelaySeconds);
    ShowAdButton();
}

void CPPlugin::ShowAdButton() {
    // Scene files can call this by name, so a call before LoadImage has finished must not reveal
    // an empty button.
    if (!filesLoadedAndReady) return;
    if (GameObject* b = adButton.get()) b->setActive(true);
}

void CPPlugin::HideAdButton() {
    if (!filesLoadedAndReady) return;
    if (GameObject* b = adButton.get()) b->setActive(false);
}

void CPPlugin::OpenURL() {
    if (random < 0 || random >= static_cast<int>(fileNames.size())) return;
    // The file name without its ending is the store id: com.example.game.png gives
    // com.example.game.
    std::string id = fileNames[random];
    if (id.find(".png") != std::string::npos)
        removeAll(id, ".png");
    else
        removeAll(id, ".jpg");
    // Trailing slashes are cut, as the path appended below begins with one.
    std::string host = engine().settings().get("storeAddress");
    while (!host.empty() && host.back() == '/') host.pop_back();
    if (host.empty()) {
        engine().log().error("No store address set; cannot open the page of " + id);
        return;
    }
    std::string url = host + "/store/apps/details?id=" + percentEncode(id);
    if (!engine().urls().open(url)) engine().log().error("Cannot open '" + url + "'");
}

void CPPlugin::bind(Registry& r) {
    r.add<CPPlugin>("CPPlugin")
        .field("adImage", &CPPlugin::adImage)
        .method("OpenURL", &CPPlugin::OpenURL)
        .method("ShowAdButton", &CPPlugin::ShowAdButton)
        .method("HideAdButton", &CPPlugin::HideAdButton);
}

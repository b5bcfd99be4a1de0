#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/EngineCore.h"
#include "platform/core/ContentReader.h"
#include "platform/render/ArtBook.h"
#include "platform/render/AudioList.h"
#include "platform/render/AudioListBuilder.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderList.h"
#include "platform/render/ToastOverlay.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/InputSource.h"
#include "platform/services/Settings.h"
#include "platform/ui/KeyboardControls.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/UiInput.h"

class ProgressStore;
class Registry;
class AdService;
class UrlOpener;
class NotificationService;
class Renderer;
class AudioDevice;
class Scene;
class HttpClient;
class Clock;
class DataFiles;
class ZipExtractor;
class ImageDecoder;

// How an engine is put together: where its files are, which component types scene files may
// name beyond the engine's own, and the devices and outside services it talks to. An empty
// device or service slot gets its headless form; only the desktop program fills them with real
// ones. This is the one way to fill a slot: an engine keeps its services for its whole life.
struct EngineConfig {
    std::filesystem::path contentDir = ContentReader::contentDir();
    // Where the progress store lives; empty means the desktop's data folder.
    std::filesystem::path dataDir;
    bool memoryStore = false;  // tests that need no file
    uint32_t seed = 1;
    bool echoLog = true;
    // The log the engine writes to, shared with devices made before it; empty: its own.
    std::shared_ptr<Log> log;
    // The game's process-wide fields back to a fresh launch's values, run first at each start.
    std::function<void()> resetStatics;
    // Game modules' registration, run once on the engine's own registry.
    std::function<void(Registry&)> registerTypes;
    // How content files are read (scenes, prefabs, settings); empty: the file system.
    ContentReader::Read contentReader;
    // The game's meshes and pictures, added once to the engine's art book.
    std::function<void(ArtBook&)> addArt;
    // The game's say over each frame's sound before the device mixes it (the player's sound
    // setting, the gains of its groups, a clip whose pitch follows its volume); run only when
    // there is an audio device.
    std::function<void(Engine&, AudioList&)> tuneAudio;
    // The game's sounds by clip name, for a device that mixes samples; empty: every clip is silent.
    ClipMaker makeClip;

    std::shared_ptr<InputSource> input;                  // headless: a ScriptedInput
    std::shared_ptr<InputFilter> inputFilter;            // none: the device's report as it is
    std::shared_ptr<Renderer> renderer;                  // none: no render list is built
    std::shared_ptr<AudioDevice> audio;                  // none: sources keep state and history only
    std::shared_ptr<AdService> ads;                      // headless: HeadlessAds
    std::shared_ptr<UrlOpener> urls;                     // headless: RecordingUrlOpener
    std::shared_ptr<HttpClient> http;                    // headless: HeadlessHttp (no network)
    std::shared_ptr<Clock> clock;                        // empty: SystemClock; tests put a ManualClock here
    std::shared_ptr<DataFiles> files;                    // empty: DiskDataFiles on the data folder
    std::shared_ptr<ZipExtractor> zip;                   // empty: LibzipExtractor
    std::shared_ptr<ImageDecoder> images;                // empty: LibImageDecoder
    std::shared_ptr<NotificationService> notifications;  // headless: HeadlessNotifications
};

// Owns every service and the current scene, and runs frames in the fixed order the game relies on:
// UI events, world pointer-downs, start, fixed steps with trigger contacts, update, due waits, late update,
// end-of-frame destruction and scene switch, render.
class Engine : public EngineCore {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    const Registry& registry() const { return *registry_; }
    ProgressStore& store() { return *store_; }
    InputSource& inputSource() { return *input_; }
    const std::shared_ptr<InputSource>& inputDevice() const { return input_; }
    // What the input device reported at the start of this frame.
    const InputFrame& input() const { return inputFrame_; }
    // The primary pointer of this frame: position, pressed this frame, screen size.
    const Pointer& pointer() const { return pointer_; }
    // Pointer work on the screen's widgets (what they took this frame, which are held).
    const UiInput& ui() const { return ui_; }
    Renderer* renderer() const { return renderer_.get(); }
    AudioDevice* audio() const { return audio_.get(); }
    // The meshes and pictures render lists name by id.
    const ArtBook& art() const { return art_; }
    // The last frame's audio list (empty without an audio device).
    const AudioList& audioList() const { return audioList_; }
    // A line of text at the top of the screen for a few seconds, above the scene.
    ToastOverlay& toast() { return toast_; }
    // The last frame's render list (empty without a renderer).
    const RenderList& renderList() const { return renderList_; }
    AdService& ads() { return *ads_; }
    UrlOpener& urls() { return *urls_; }
    const Clock& clock() const { return *clock_; }
    NotificationService& notifications() { return *notifications_; }
    Settings& settings() { return settings_; }
    // The content reader of EngineConfig::contentReader.
    const ContentReader& content() const { return content_; }
    HttpClient& http() { return *http_; }
    Clock& clock() { return *clock_; }
    DataFiles& files() { return *files_; }
    ZipExtractor& zip() { return *zip_; }
    ImageDecoder& images() { return *images_; }
    // Off, frames run without drawing or sound: the devices stay in their slots and are given
    // nothing (tests that run game time fast).
    void setPresenting(bool on) { presenting_ = on; }
    SceneManager& scenes() { return scenes_; }
    Scene* scene() const { return scenes_.current(); }

    // Negative or NaN freezes the game; the cap keeps the fixed steps of one frame bounded.
    static constexpr float kMaxTimeScale = 100;
    float timeScale() const { return time_.timeScale; }
    void setTimeScale(float s) { time_.timeScale = s > 0 ? std::min(s, kMaxTimeScale) : 0; }

    // Screen furniture above every scene; the caller keeps it alive until it is removed.
    void addOverlay(Overlay& o) { overlays_.push_back(&o); }
    void removeOverlay(Overlay& o) { std::erase(overlays_, &o); }

    // Queued input and UI events run first in the next frame. Safe from any thread: services
    // whose outside world calls back on its own threads hand their results in here.
    void post(std::function<void()> event) {
        std::lock_guard lock(eventsMutex_);
        events_.push_back(std::move(event));
    }

    // One whole frame; `realDt` is the measured (or, headless, the fixed) frame time.
    void frame(float realDt);

    // Called by the scene manager once a new scene is in place (navigation mesh, hooks).
    void onSceneLoaded(Scene& scene);
    // Fills the render list from the current scene; run by frame() when a renderer is set,
    // and by tools that want to see what would be drawn.
    void buildRenderList(RenderList& out) const;

private:
    EngineConfig config_;
    std::unique_ptr<ProgressStore> store_;
    std::unique_ptr<Registry> registry_;
    std::shared_ptr<InputSource> input_;
    InputFrame inputFrame_;
    Pointer pointer_;
    UiInput ui_;
    KeyboardControls keys_;
    std::vector<Overlay*> overlays_;
    std::shared_ptr<Renderer> renderer_;
    std::shared_ptr<AudioDevice> audio_;
    ArtBook art_;
    AudioListBuilder audioBuilder_;
    AudioList audioList_;
    ToastOverlay toast_;
    RenderList renderList_;
    std::shared_ptr<AdService> ads_;
    std::shared_ptr<UrlOpener> urls_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<NotificationService> notifications_;
    ContentReader content_;
    Settings settings_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<DataFiles> files_;
    std::shared_ptr<ZipExtractor> zip_;
    std::shared_ptr<ImageDecoder> images_;
    SceneManager scenes_;
    bool presenting_ = true;
    std::mutex eventsMutex_;
    std::vector<std::function<void()>> events_;
    void connectAds();
};

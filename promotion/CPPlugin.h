#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/media/Texture2D.h"

class Registry;

class RawImage;

// The promotion button: a picture from the downloaded content, named after the promoted
// game's store identifier; a tap opens that game's product page.
class CPPlugin : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<RawImage> adImage;
    Ref<GameObject> adButton;
    std::vector<std::string> fileNames;
    int random = 0;
    bool filesLoadedAndReady = false;

    static constexpr double kShowDelaySeconds = 0.5;
    static constexpr const char* kSequenceKey = "adImageLoadSequence";

    void OpenURL();
    void InitializeImages();
    void GetFileNames();
    void LoadImage();
    std::shared_ptr<Texture2D> LoadTexture(const std::string& FilePath);
    Routine ShowButton();
    void ShowAdButton();
    void HideAdButton();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
};

#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "promotion/IconInfo.h"

class Registry;

class Image;
class Animator;

// A panel of icon slots showing a random choice of other games' icons, each at most once,
// chosen afresh every 7 seconds of game time; a tapped slot opens its icon's link.
class RandomIconsHandling : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    Ref<GameObject> button_parent;
    std::vector<IconInfo> icon_info;
    std::vector<Ref<Image>> icon_positions;
    std::vector<Ref<Animator>> anim;
    std::vector<int> link_index;
    int icons_count = 0;

    static constexpr double kRefillSeconds = 7;
    // The slot animation played on a refill when its animator names no clips of its own.
    static constexpr const char* kSlotClip = "Icon";

    void StartUpdateIcon();
    void StopUpdateIcon();
    void GameLinks(int index);
    void UpdateIcons();
    int DuplicationCheck(int index);

    void awake() override;

private:
    Routine refillLater();
    std::vector<Ref<GameObject>> slots_;
};

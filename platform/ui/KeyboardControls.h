#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Input.h"

class Scene;
class KeyBinding;
class Log;

// Turns keys, pad buttons and pad axes into finger actions on the widgets whose KeyBinding
// names them, before the UI sees the frame's touches: a key press becomes a tap or a drag at
// the widget's place on the screen, so hidden or covered widgets ignore it exactly as they
// would a finger, and game code cannot tell the devices apart. The finger goes where the widget
// shows: a widget partly under another is reached beside it, and a key never works whatever
// covers its widget. When several visible widgets bind the same key, the one drawn last (on
// top) gets it.
class KeyboardControls {
public:
    // Synthetic fingers start here, clear of the mouse (0) and touch screens.
    static constexpr int kFirstFinger = 1000;

    void apply(Scene& scene, InputFrame& frame, Log& log);
    // Drops held fingers (a scene change).
    void reset() {
        holds_.clear();
        axisOn_.clear();
    }

    // Whether a control now shown in the scene is worked by this key.
    static bool bound(Scene& scene, Key k);

    static std::optional<Key> keyNamed(const std::string& name);
    static std::optional<PadButton> padButtonNamed(const std::string& name);
    static std::optional<PadAxis> padAxisNamed(const std::string& name);
    static const char* keyName(Key k);

private:
    struct Hold {
        Ref<KeyBinding> binding;
        int finger = 0;
        vec2 point{0};
    };
    struct AxisState {
        Ref<KeyBinding> binding;
        bool on = false;
    };
    int nextFinger();

    std::vector<Hold> holds_;
    std::vector<AxisState> axisOn_;
    std::vector<const KeyBinding*> warned_;
    int finger_ = kFirstFinger;
};

#pragma once
#include "platform/core/Component.h"

// The level map's chooser. The chosen level crosses into the gameplay scene through these
// process-wide fields; the rest of the screen logic arrives with the level map.
class LevelSelection : public Component {
public:
    static int current_level;  // layout index 0 to 9
    static int mode;           // 0 for global levels 0 to 9, 10 for 10 to 19

    struct Split {
        int layout;
        int mode;
    };
    // Global level number -> layout index and mode.
    static Split splitLevel(int globalLevel);
    // Stores the split of a global level number into current_level and mode.
    static void selectGlobalLevel(int globalLevel);
    static int globalLevel() { return current_level + mode; }
};

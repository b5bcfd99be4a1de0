#pragma once
#include "platform/core/Component.h"

class Registry;

// An object of one group of ten levels only: the rush-hour cars and crossings of the second
// group, say. It hides its object when it wakes in the other group, before anything under it
// wakes, so nothing of it runs or is drawn there. Put it first on its object.
class GroupOnly : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    int mode = 10;  // the group it belongs to: 0 the first ten levels, 10 the second ten

    void awake() override;
};

#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/media/Material.h"

class Registry;

class UITrafficSignalTrigger;

// The light cycle of one junction: its poles get green one after another, each after a second
// of amber, and the green pole's stop line is pushed out of the road while it is green and
// through the amber second after it.
class SignalsHandling : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // Lamp materials by index.
    enum : int { GreenLit = 0, GreenDark = 1, RedLit = 2, RedDark = 3, AmberLit = 4, AmberDark = 5 };
    // Children of a pole by index.
    enum : int { GreenLamp = 0, RedLamp = 1, AmberLamp = 2, StopLine = 3, OthersGreenSign = 5 };

    // Editor-set.
    std::vector<Ref<GameObject>> poles;             // in the order they get green
    std::vector<Ref<Material>> signals_materials;   // six, see the enum
    std::vector<Ref<GameObject>> trigger_position;  // home of each pole's stop line
    Ref<UITrafficSignalTrigger> signalHandle;       // the approach zone whose indicator we drive

    // Runtime.
    int green_index = 0;
    bool check = false;  // a green phase is pushing the stop line away

    void start() override;
    void update(float dt) override;

    // What pole `pole` shows now, as the indicator names it: 0 red, 1 amber, 2 green. Before
    // the cycle has started every pole reads red.
    int currentLight(int pole) const;

    static constexpr float kAmberSeconds = 1;
    static constexpr float kGreenSeconds = 5;
    static constexpr float kShortGreenSeconds = 3;  // pole 2 only
    static constexpr float kStopLineStep = 20;      // per frame

private:
    Routine cycle();
    void amberPhase();
    void greenPhase();
    void setLamp(int pole, int lamp, int material);
    void putBackLine(int pole);
    void updateScreen(int light);
    GameObject* poleChild(int pole, int child) const;
    bool checkScene();
    bool amber_ = false;  // in an amber second
    int losing_ = -1;     // the pole losing green in that second
};

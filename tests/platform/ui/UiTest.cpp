/*
 * Loads a small canvas from a scene string and checks how its widgets take their authored state,
 * run their bindings and answer to code. The scene's bindings call methods on a probe component,
 * which logs each call as a line, and the tests compare that log to see which bindings ran, in
 * what order and with what argument. The log grows through a test, so it is cleared before a step
 * whose calls are checked alone. The last two tests build their own objects instead of using the
 * canvas.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/Registry.h"
#include "tests/support/Harness.h"

namespace {

// Records what bindings call on it, and can act on the widgets the way handlers do.
class UiProbe : public Component {
public:
    std::vector<std::string> calls;
    Ref<Slider> slider;
    void Ping() { calls.push_back("Ping"); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void Count(int i) { calls.push_back("Count " + std::to_string(i)); }
    // std::to_string prints six decimals, so 0.25 is logged as "value 0.250000"; an unresolved
    // slider reference would show up as "value -1.000000".
    void ReadSlider() { calls.push_back("value " + std::to_string(slider ? slider->value() : -1.f)); }
    void Snap() {
        calls.push_back("Snap");
        // The log entry above comes first because this call runs the slider's change binding
        // before it returns, giving "Snap" and then "value 0.500000".
        if (slider) slider->setValue(0.5f);
    }
    // The Go button passes itself here, so it goes inactive halfway through its own binding list;
    // the Ping bound after it shows that the list still runs to its end.
    void Hide(GameObject* o) {
        calls.push_back("Hide");
        if (o) o->setActive(false);
    }
};
void registerUiTestTypes(Registry& r) {
    r.add<UiProbe>("UiProbe")
        .field("slider", &UiProbe::slider)
        .method("Ping", &UiProbe::Ping)
        .method("Say", &UiProbe::Say)
        .method("Count", &UiProbe::Count)
        .method("ReadSlider", &UiProbe::ReadSlider)
        .method("Snap", &UiProbe::Snap)
        .method("Hide", &UiProbe::Hide);
}

// Target paths, type names and method names here must match those registered above. The probe
// refers to a slider that is declared after it.
const char* kCanvas = R"({"objects": [
  {"name": "Probe", "components": [{"type": "UiProbe", "slider": "/Canvas/Steer:Slider"}]},
  {"name": "Canvas", "children": [
    {"name": "Go", "components": [{"type": "Button", "anchoredPosition": [400, -280], "onClick": [
        {"target": "/Probe:UiProbe", "call": "Say", "arg": "Pause"},
        {"target": "/Probe:UiProbe", "call": "Count", "arg": 5},
        {"target": "/Probe:UiProbe", "call": "Hide", "arg": "/Canvas/Go"},
        {"target": "/Probe:UiProbe", "call": "Ping"}]}]},
    {"name": "Steer", "components": [{"type": "Slider", "value": 0.5,
        "anchorMin": [0, 0], "anchorMax": [0.2, 1], "anchoredPosition": [10, -4], "size": [30, 200],
        "color": "#FF800080", "interactable": true,
        "onValueChanged": [{"target": "/Probe:UiProbe", "call": "ReadSlider"}],
        "onRelease": [{"target": "/Probe:UiProbe", "call": "Snap"}]}]},
    {"name": "Speedo", "components": [{"type": "Image", "anchoredPosition": [-260, -280], "sprite": "speed_3", "fillAmount": 0.25}]},
    {"name": "Label", "components": [{"type": "Text", "anchoredPosition": [-110, -280], "text": "72", "fontSize": 20, "color": [0, 1, 0]}]},
    {"name": "Promo", "components": [{"type": "RawImage", "anchoredPosition": [40, -280], "texture": "promo.png"}]}
  ]}
]})";

class UiTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to look up
    // widgets in a scene that failed to load.
    void SetUp() override { ASSERT_TRUE(h.load(kCanvas)); }
    std::vector<std::string>& calls() { return h.comp<UiProbe>("/Probe").calls; }
    Slider& steer() { return h.comp<Slider>("/Canvas/Steer"); }
    Harness h{registerUiTestTypes};
};

}  // namespace

TEST_F(UiTest, AuthoredWidgetsLoadWithTheirState) {
    const Slider& s = steer();
    EXPECT_EQ(s.value(), 0.5f);
    EXPECT_EQ(s.anchorMin, vec2(0, 0));
    EXPECT_EQ(s.anchorMax, vec2(0.2f, 1));
    EXPECT_EQ(s.anchoredPosition, vec2(10, -4));
    EXPECT_EQ(s.size, vec2(30, 200));
    // The authored "#FF800080" has 0x80, which is 128, for both green and alpha.
    EXPECT_NEAR(s.color.g, 128 / 255.f, 1e-6f);
    EXPECT_NEAR(s.color.a, 128 / 255.f, 1e-6f);
    EXPECT_EQ(h.comp<Image>("/Canvas/Speedo").sprite.name, "speed_3");
    EXPECT_EQ(h.comp<Image>("/Canvas/Speedo").fillAmount, 0.25f);
    EXPECT_EQ(h.comp<Text>("/Canvas/Label").text, "72");
    EXPECT_EQ(h.comp<Text>("/Canvas/Label").fontSize, 20);
    // The scene gives only three numbers for this colour, so alpha comes out as 1.
    EXPECT_EQ(h.comp<Text>("/Canvas/Label").color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(h.comp<RawImage>("/Canvas/Promo").texture, "promo.png");
    EXPECT_EQ(h.comp<Button>("/Canvas/Go").onClick.size(), 4u);
    EXPECT_TRUE(calls().empty());  // loading runs no binding
}

TEST_F(UiTest, ButtonPressRunsItsBindingsInOrderOnlyWhileItCanBePressed) {
    h.press("/Canvas/Go");
    EXPECT_EQ(calls(), (std::vector<std::string>{"Say Pause", "Count 5", "Hide", "Ping"}));
    // It hid itself: a hidden button takes no press.
    calls().clear();
    h.press("/Canvas/Go");
    EXPECT_TRUE(calls().empty());

    Button& b = h.comp<Button>("/Canvas/Go");
    // The first press hid the button, so it has to be shown again before the interactable and
    // enabled flags can be tested on their own.
    h.obj("/Canvas/Go").setActive(true);
    int heard = 0;
    b.listeners.push_back([&] { ++heard; });
    b.interactable = false;
    EXPECT_FALSE(b.press());
    b.interactable = true;
    b.setEnabled(false);
    EXPECT_FALSE(b.press());
    b.setEnabled(true);
    EXPECT_TRUE(b.press());
    EXPECT_EQ(heard, 1);
    // The log was cleared after the first press, so four entries mean that the two refused presses
    // ran nothing.
    EXPECT_EQ(calls().size(), 4u);

    // A binding whose target has gone is skipped; the rest still run.
    h.obj("/Canvas/Go").setActive(true);
    // The probe's log goes with it, so from here the listener's count is the evidence that the
    // press went through.
    h.scene().destroy(h.obj("/Probe"));
    h.frames(1);
    EXPECT_TRUE(b.press());
    EXPECT_EQ(heard, 2);
}

TEST_F(UiTest, SliderValueComesFromThePlayerOrCodeClampedToZeroToOne) {
    struct Case {
        float set, value;
    };
    const Case cases[] = {{0.3f, 0.3f}, {1.7f, 1}, {-0.2f, 0}, {1, 1}, {INFINITY, 1}, {-INFINITY, 0}, {0.99f, 0.99f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.drag("/Canvas/Steer", c.set);
        EXPECT_EQ(steer().value(), c.value);
        // Starting again from 0.5 makes the next call move the slider, instead of repeating the
        // value the drag has just left.
        steer().setValue(0.5f);
        steer().setValue(c.set);
        EXPECT_EQ(steer().value(), c.value);
        steer().setValue(0.5f);
    }
    // NaN has no place in the range, so it is ignored and the 0.5 set at the end of the loop
    // stays.
    steer().setValue(NAN);
    EXPECT_EQ(steer().value(), 0.5f);

    // Change bindings run once per real change, from the player or from code, and see the new value.
    calls().clear();
    steer().setValue(0.25f);
    steer().setValue(0.25f);
    h.drag("/Canvas/Steer", 0.75f);
    h.drag("/Canvas/Steer", 0.75f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"value 0.250000", "value 0.750000"}));
}

TEST_F(UiTest, SliderReleaseRunsItsBindingsAndCodeMaySnapItBack) {
    int released = 0;
    steer().releaseListeners.push_back([&] { ++released; });
    h.drag("/Canvas/Steer", 0.1f);
    // Drops the "value" line logged by the drag, leaving only what the release causes.
    calls().clear();
    h.release("/Canvas/Steer");
    // The release handler springs it back to the centre, which is itself a change.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Snap", "value 0.500000"}));
    EXPECT_EQ(steer().value(), 0.5f);
    EXPECT_EQ(released, 1);

    // Hidden or locked, it neither moves nor releases.
    steer().interactable = false;
    EXPECT_FALSE(steer().drag(0.9f));
    EXPECT_FALSE(steer().release());
    steer().interactable = true;
    // Hiding the parent is enough: the slider's own active flag is untouched, and it was made
    // interactable again so that only the hiding can refuse the drag.
    h.obj("/Canvas").setActive(false);
    EXPECT_FALSE(steer().drag(0.9f));
    EXPECT_FALSE(steer().release());
    EXPECT_EQ(steer().value(), 0.5f);
    EXPECT_EQ(released, 1);
    // Code still sets a hidden slider, as it does for the gear lever while the controls are away.
    steer().setValue(1);
    EXPECT_EQ(steer().value(), 1);
}

TEST(UiWidgets, ValueSetByCodeBeforeTheSliderWakesIsKept) {
    // The gear lever sits below the script that sets it, so the script wakes first.
    struct Setter : Component {
        Ref<Slider> lever;
        void awake() override {
            if (lever) lever->setValue(1);
        }
    };
    Harness h{registerUiTestTypes};
    ASSERT_TRUE(h.load(R"({"objects": []})"));
    GameObject& holder = h.scene().createObject("Holder");
    // An inactive holder puts off awake, which leaves time to set the slider's initial value and
    // the setter's reference.
    holder.setActive(false);
    auto& setter = holder.addComponent<Setter>();
    auto& slider = holder.createChild("Knob").addComponent<Slider>();
    slider.initialValue = 0.2f;
    setter.lever = slider;
    EXPECT_EQ(slider.value(), 0.2f);
    // Activation wakes the setter, which sets 1, before the slider on the child object wakes; a
    // result of 0.2 would mean that the slider's waking had overwritten it.
    holder.setActive(true);
    EXPECT_EQ(slider.value(), 1);
}

TEST(UiWidgets, FillAmountStaysBetweenZeroAndOne) {
    Image img;
    // Inputs and results pair up by index, so both arrays need the same length. NaN gives 0 here,
    // whereas a slider keeps its old value; the 2 before it leaves the fill at 1, so that 0 can't
    // be a leftover.
    const float in[] = {0.5f, -1, 2, NAN, 1, 0};
    const float out[] = {0.5f, 0, 1, 0, 1, 0};
    for (size_t i = 0; i < std::size(in); ++i) {
        img.setFillAmount(in[i]);
        EXPECT_EQ(img.fillAmount, out[i]) << "from " << in[i];
    }
}

/*
 * Feeds scene JSON to the loader and checks the objects, field values, references and bindings
 * that come out, or the one error line that bad input leaves. Two sets of test components are
 * registered with the harness's engine so that the JSON can name them: targets that record calls
 * and a component holding the readable field types. Most tests load through the harness. A few run
 * the stages themselves, where parse turns text into a ParsedScene, prepare makes unplaced objects
 * from it, and build puts them into a scene. The error table at the end drives one parameterized
 * test per entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "tests/support/Harness.h"

namespace {

// A binding target with one method per argument kind; each call is written down.
class LoaderTarget : public Component {
public:
    // Calls in the order they arrived, as method name plus argument text, so one comparison checks
    // method, value and order together.
    std::vector<std::string> heard;
    void Ping() { heard.push_back("Ping"); }
    void SetInt(int v) { heard.push_back("SetInt " + std::to_string(v)); }
    // std::to_string prints a float with six decimals, so 0.5 is recorded as "SetFloat 0.500000".
    void SetFloat(float v) { heard.push_back("SetFloat " + std::to_string(v)); }
    void SetBool(bool v) { heard.push_back(std::string("SetBool ") + (v ? "true" : "false")); }
    void Say(const std::string& s) { heard.push_back("Say " + s); }
    // A null object is written as "null", which lets a test tell a call without an argument from a
    // call that did not happen.
    void Show(GameObject* o) { heard.push_back("Show " + (o ? o->path() : std::string("null"))); }
};

// Adds a field but no methods. It lets the tests check that a reference or binding to the base
// type also accepts a derived component.
class LoaderDerived : public LoaderTarget {
public:
    int extra = 0;
};

// One field of every type the registry reads.
class LoaderFields : public Component {
public:
    // The plain defaults differ from the values in the field test, so a field the loader skipped
    // would keep its default and fail there.
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    vec2 size2{0};
    vec3 offset{0};
    Color tint{};
    // The constructor order is w, x, y, z, so this is the identity rotation.
    quat turn{1, 0, 0, 0};
    Sprite icon;
    AudioClip sound;
    std::vector<int> counts;
    std::vector<std::string> names;
    std::vector<vec3> points;
    std::vector<float> speeds;
    // References are written as path strings in the JSON and must be resolved to live objects
    // before a test reads them.
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> panels;
    // A typed component reference is written as "path:Type", and the named type must be found on
    // that object.
    Ref<LoaderTarget> handler;
    // The base type accepts any component, so its path may leave out the ":Type" part.
    Ref<Component> anyComponent;
    // Each entry is an object with "target", "call" and, when the method takes a value, "arg".
    std::vector<Binding> calls;
};

// Passed to the harness as a callback. The strings are the names the JSON must use; a key with no
// entry here is an "unknown field" error, and a call with no entry is "no bindable method".
void registerLoaderTestTypes(Registry& r) {
    r.add<LoaderTarget>("LoaderTarget")
        .method("Ping", &LoaderTarget::Ping)
        .method("SetInt", &LoaderTarget::SetInt)
        .method("SetFloat", &LoaderTarget::SetFloat)
        .method("SetBool", &LoaderTarget::SetBool)
        .method("Say", &LoaderTarget::Say)
        .method("Show", &LoaderTarget::Show);
    // The base name connects the two types in the registry. Without it,
    // "/EventHandling:LoaderTarget" would not match an object that carries just a LoaderDerived,
    // and "Say" could not be bound through LoaderDerived.
    r.add<LoaderDerived>("LoaderDerived").base("LoaderTarget").field("extra", &LoaderDerived::extra);
    r.add<LoaderFields>("LoaderFields")
        .field("flag", &LoaderFields::flag)
        .field("count", &LoaderFields::count)
        .field("speed", &LoaderFields::speed)
        .field("label", &LoaderFields::label)
        .field("size2", &LoaderFields::size2)
        .field("offset", &LoaderFields::offset)
        .field("tint", &LoaderFields::tint)
        .field("turn", &LoaderFields::turn)
        .field("icon", &LoaderFields::icon)
        .field("sound", &LoaderFields::sound)
        .field("counts", &LoaderFields::counts)
        .field("names", &LoaderFields::names)
        .field("points", &LoaderFields::points)
        .field("speeds", &LoaderFields::speeds)
        .field("target", &LoaderFields::target)
        .field("panels", &LoaderFields::panels)
        .field("handler", &LoaderFields::handler)
        .field("anyComponent", &LoaderFields::anyComponent)
        .field("calls", &LoaderFields::calls);
}

// Rotations go through trigonometry and leave small rounding errors, so exact equality would be
// too strict for vectors derived from them.
void expectNear(vec3 got, vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// The test framework constructs a new fixture for each test, so every one gets its own engine and
// scene with the test types already registered.
class Loader : public ::testing::Test {
protected:
    Harness h{registerLoaderTestTypes};
};

TEST_F(Loader, EveryFieldTypeIsRead) {
    // The target path names an object that comes later in the file, so references cannot be
    // resolved while the objects are still being read in order.
    ASSERT_TRUE(h.load(R"({
      "scene": "fields",
      // comments are allowed in scene files
      "objects": [
        {"name": "Holder", "tag": "Holder", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "LoaderFields",
            "flag": true, "count": -42, "speed": 2.5, "label": "Stop line",
            "size2": [3, 4], "offset": [1, -2, 0.5], "tint": "#FF800040", "turn": [0, 180, 0],
            "icon": "bus_icon", "sound": null,
            "counts": [3, 1, 2], "names": ["a", "", "c"], "points": [[0, 0, 0], [1, 2, 3]], "speeds": [],
            "target": "/Panels/Second", "panels": ["/Panels/First", "/Panels/Second", null],
            "handler": "/Panels:LoaderTarget", "anyComponent": "/Panels/First"}]},
        {"name": "Panels", "components": [{"type": "LoaderTarget"}], "children": [
          {"name": "First", "active": false, "components": [{"type": "LoaderDerived", "extra": 5}]},
          {"name": "Second"}]}
      ]})"));
    // The name comes from the top-level "scene" key.
    EXPECT_EQ(h.scene().name(), "fields");
    GameObject& holder = h.obj("/Holder");
    EXPECT_EQ(holder.tag(), "Holder");
    expectNear(holder.localPosition(), {1, 2, 3});
    // Rotation is given in degrees. A quarter turn about y carries the forward axis from +z to +x.
    expectNear(holder.forward(), {1, 0, 0});
    expectNear(holder.localScale(), {2, 2, 2});

    auto& f = h.comp<LoaderFields>("/Holder");
    EXPECT_TRUE(f.flag);
    EXPECT_EQ(f.count, -42);
    EXPECT_FLOAT_EQ(f.speed, 2.5f);
    EXPECT_EQ(f.label, "Stop line");
    EXPECT_EQ(f.size2, vec2(3, 4));
    EXPECT_EQ(f.offset, vec3(1, -2, 0.5f));
    EXPECT_FLOAT_EQ(f.tint.r, 1);
    // In "#FF800040" the bytes are red FF, green 80, blue 00 and alpha 40. Hex 80 is 128 and hex
    // 40 is 64, each divided by 255.
    EXPECT_NEAR(f.tint.g, 128 / 255.f, 1e-6);
    EXPECT_FLOAT_EQ(f.tint.b, 0);
    EXPECT_NEAR(f.tint.a, 64 / 255.f, 1e-6);
    // A quaternion field is also written as angles in degrees; half a turn about y makes forward
    // point to -z.
    expectNear(f.turn * kForward, {0, 0, -1});
    EXPECT_EQ(f.icon.name, "bus_icon");
    // Null is accepted for an asset and leaves it empty.
    EXPECT_TRUE(f.sound.empty());
    EXPECT_EQ(f.counts, (std::vector<int>{3, 1, 2}));
    // The empty string in the middle is a value of its own and keeps its place in the list.
    EXPECT_EQ(f.names, (std::vector<std::string>{"a", "", "c"}));
    ASSERT_EQ(f.points.size(), 2u);
    EXPECT_EQ(f.points[1], vec3(1, 2, 3));
    EXPECT_TRUE(f.speeds.empty());
    EXPECT_EQ(f.target.get(), &h.obj("/Panels/Second"));
    // The null entry still takes a slot, so there are three panels and the last one is unset.
    ASSERT_EQ(f.panels.size(), 3u);
    EXPECT_EQ(f.panels[0].get(), &h.obj("/Panels/First"));  // inactive objects are referable
    EXPECT_EQ(f.panels[1].get(), &h.obj("/Panels/Second"));
    EXPECT_FALSE(f.panels[2]);
    EXPECT_EQ(f.handler.get(), h.obj("/Panels").getComponent<LoaderTarget>());
    // The JSON gave just "/Panels/First" here. The object carries one component, a LoaderDerived,
    // and that is what the reference finds.
    EXPECT_EQ(f.anyComponent.get(), h.obj("/Panels/First").getComponent<LoaderDerived>());
    EXPECT_EQ(h.comp<LoaderDerived>("/Panels/First").extra, 5);
}

TEST_F(Loader, ColoursAndEnabledFlag) {
    // The text in json is pasted into the scene unchanged, so string colours bring their own
    // quotes and list colours bring none.
    struct Case {
        const char* json;
        Color expected;
    };
    // The leading # is optional. Six digits or three numbers give alpha 1; eight digits or four
    // numbers set it, so "#FFFFFF00" is white with alpha 0.
    const Case cases[] = {
        {R"("#00FF00")", {0, 1, 0, 1}},      {R"("0000FF")", {0, 0, 1, 1}},
        {R"("#FFFFFF00")", {1, 1, 1, 0}},    {"[0.25, 0.5, 0.75]", {0.25f, 0.5f, 0.75f, 1}},
        {"[0, 0, 0, 0.5]", {0, 0, 0, 0.5f}},
    };
    for (const auto& c : cases) {
        std::string scene = std::string(R"({"objects": [{"name": "C", "components": [
            {"type": "LoaderFields", "enabled": false, "tint": )") +
                            c.json + "}]}]}";
        // Each load replaces the scene of the round before, so "/C" below is the object just read
        // and the old reference is not used again.
        ASSERT_TRUE(h.load(scene)) << c.json;
        auto& f = h.comp<LoaderFields>("/C");
        EXPECT_EQ(f.tint, c.expected) << c.json;
        // "enabled" is not among the registered fields; the loader applies it to the component
        // itself.
        EXPECT_FALSE(f.enabled());
    }
}

// Paths without a leading slash are walked from the object that owns the component: "." is that
// object, ".." its parent, and a bare name one of its children.
TEST_F(Loader, RelativeReferencesStartAtTheOwner) {
    ASSERT_TRUE(h.load(R"({"objects": [
        {"name": "Station", "children": [
          {"name": "Bay", "components": [{"type": "LoaderFields",
             "target": ".", "panels": ["..", "../Crowd", "Mark", "./Mark"],
             "handler": "../Crowd:LoaderTarget"}],
           "children": [{"name": "Mark"}]},
          {"name": "Crowd", "components": [{"type": "LoaderTarget"}]}]}]})"));
    auto& f = h.comp<LoaderFields>("/Station/Bay");
    EXPECT_EQ(f.target.get(), &h.obj("/Station/Bay"));
    ASSERT_EQ(f.panels.size(), 4u);
    EXPECT_EQ(f.panels[0].get(), &h.obj("/Station"));
    EXPECT_EQ(f.panels[1].get(), &h.obj("/Station/Crowd"));
    // "Mark" and "./Mark" are two spellings of the same child, so both entries must give the same
    // object.
    EXPECT_EQ(f.panels[2].get(), &h.obj("/Station/Bay/Mark"));
    EXPECT_EQ(f.panels[3].get(), &h.obj("/Station/Bay/Mark"));
    // The ":Type" part is split from the path before the walk, so it works after a relative path
    // as well.
    EXPECT_EQ(f.handler.get(), h.obj("/Station/Crowd").getComponent<LoaderTarget>());
}

// The single object at /EventHandling has a LoaderDerived, yet most bindings ask for LoaderTarget.
// They all reach the same component and therefore write to one list.
TEST_F(Loader, BindingsCallTheirMethodWithEachArgumentKind) {
    ASSERT_TRUE(h.load(R"({"objects": [
        {"name": "EventHandling", "components": [{"type": "LoaderDerived"}]},
        {"name": "Canvas", "children": [{"name": "Panel"}]},
        {"name": "Button", "components": [{"type": "LoaderFields", "calls": [
          {"target": "/EventHandling:LoaderTarget", "call": "Ping"},
          {"target": "/EventHandling:LoaderTarget", "call": "SetInt", "arg": -3},
          {"target": "/EventHandling:LoaderTarget", "call": "SetFloat", "arg": 0.5},
          {"target": "/EventHandling:LoaderTarget", "call": "SetBool", "arg": true},
          {"target": "/EventHandling:LoaderDerived", "call": "Say", "arg": "Pause"},
          {"target": "/EventHandling:LoaderTarget", "call": "Show", "arg": "/Canvas/Panel"},
          {"target": "/EventHandling:LoaderTarget", "call": "Show"}]}]}]})"));
    auto& f = h.comp<LoaderFields>("/Button");
    ASSERT_EQ(f.calls.size(), 7u);
    for (auto& b : f.calls) EXPECT_TRUE(b.invoke());
    // The last binding has no "arg", and an object method then receives null. The other entries
    // follow the order of the JSON list.
    const std::vector<std::string> expected = {"Ping",      "SetInt -3",          "SetFloat 0.500000", "SetBool true",
                                               "Say Pause", "Show /Canvas/Panel", "Show null"};
    EXPECT_EQ(h.comp<LoaderDerived>("/EventHandling").heard, expected);

    // A binding whose target is gone does nothing.
    h.scene().destroy(h.obj("/EventHandling"));
    // A frame runs before the check, so a removal that waits for the end of a frame has finished
    // too. The button is still in the scene, which keeps f valid.
    h.frames(1);
    EXPECT_FALSE(f.calls[0].invoke());
}

TEST_F(Loader, PrefabInstancesTakeTheirOverrides) {
    // Two instances of one prefab, the first plain and the second changed in each supported way.
    // Keys in "overrides" are paths below the instance root, and the empty key is the root itself.
    ASSERT_TRUE(h.load(R"({
      "prefabs": {
        "Station": {"tag": "Station", "components": [{"type": "LoaderTarget"}], "children": [
          {"name": "Bay", "components": [{"type": "LoaderFields", "count": 1, "target": "../Crowd"}]},
          {"name": "Crowd", "children": [{"name": "Passenger"}]}]}
      },
      "objects": [
        {"prefab": "Station"},
        {"prefab": "Station", "name": "Station2", "position": [50, 0, 0],
         "components": [{"type": "LoaderFields", "label": "extra"}],
         "children": [{"name": "Sign"}],
         "overrides": {
           "": {"tag": "Last"},
           "Bay": {"components": {"LoaderFields": {"count": 7, "label": "drop"}}},
           "Crowd": {"active": false},
           "Crowd/Passenger": {"name": "Driver"}}}
      ]})"));
    // Without its own "name" an instance takes the prefab's name.
    GameObject& first = h.obj("/Station");
    EXPECT_EQ(first.tag(), "Station");
    // Still 1 although the other instance sets 7. An override must change a copy, not the prefab
    // that both instances share.
    EXPECT_EQ(h.comp<LoaderFields>("/Station/Bay").count, 1);
    EXPECT_TRUE(h.obj("/Station/Crowd").activeSelf());
    EXPECT_NE(h.scene().findPath("/Station/Crowd/Passenger"), nullptr);

    GameObject& second = h.obj("/Station2");
    // The override for the empty path replaces the prefab's tag "Station".
    EXPECT_EQ(second.tag(), "Last");
    EXPECT_EQ(second.localPosition(), vec3(50, 0, 0));
    // Bay and Crowd come from the prefab and Sign from the instance. Added children go after the
    // prefab's own, so Sign has index 2.
    ASSERT_EQ(second.childCount(), 3u);
    EXPECT_EQ(second.child(2)->name(), "Sign");
    // Components listed on the instance are added to those of the prefab: LoaderTarget from the
    // prefab plus LoaderFields makes two.
    EXPECT_EQ(second.components().size(), 2u);
    EXPECT_EQ(h.comp<LoaderFields>("/Station2").label, "extra");
    auto& bay = h.comp<LoaderFields>("/Station2/Bay");
    // An override merges field by field. It names count and label, while target keeps the prefab's
    // "../Crowd", as checked below.
    EXPECT_EQ(bay.count, 7);
    EXPECT_EQ(bay.label, "drop");
    // References inside a prefab resolve within each instance.
    EXPECT_EQ(bay.target.get(), &h.obj("/Station2/Crowd"));
    EXPECT_EQ(h.comp<LoaderFields>("/Station/Bay").target.get(), &h.obj("/Station/Crowd"));
    EXPECT_FALSE(h.obj("/Station2/Crowd").activeSelf());
    // The override is addressed by the prefab's name "Passenger"; once applied, the object is
    // found under its new name "Driver".
    EXPECT_NE(h.scene().findPath("/Station2/Crowd/Driver"), nullptr);
}

TEST_F(Loader, PrefabFilesAndNestedPrefabs) {
    auto dir = h.dataDir() / "prefabs";
    // Must exist before the files are written, because ofstream does not create folders.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Passenger.json") << R"({"name": "Passenger", "tag": "Passenger",
        "components": [{"type": "LoaderFields", "count": 10}]})";
    // This file has no "name" for its root. Of its two nested instances one is renamed, which
    // keeps them apart for the override path.
    std::ofstream(dir / "Crowd.json") << R"({"children": [{"prefab": "Passenger"}, {"prefab": "Passenger",
        "name": "Second"}]})";
    // The override is written in the outer scene but reaches into a nested prefab, so nested
    // prefabs have to be expanded before "Second" can be found.
    ParsedScene parsed = SceneLoader::parse(R"({"objects": [{"prefab": "Crowd", "overrides": {
        "Second": {"components": {"LoaderFields": {"count": 3}}}}}]})",
                                            "crowd.json", dir);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // This vector owns the prepared objects, so the crowd reference is good for as long as it
    // lives. No scene is involved.
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    ASSERT_TRUE(SceneLoader::prepare(h.engine().registry(), parsed, roots, error)) << error;
    ASSERT_EQ(roots.size(), 1u);
    GameObject& crowd = *roots[0];
    // The name falls back to that of the prefab, which is also the file name without its
    // extension.
    EXPECT_EQ(crowd.name(), "Crowd");
    ASSERT_EQ(crowd.childCount(), 2u);
    EXPECT_EQ(crowd.child(0)->tag(), "Passenger");
    EXPECT_EQ(crowd.child(0)->getComponent<LoaderFields>()->count, 10);
    EXPECT_EQ(crowd.child(1)->name(), "Second");
    // The prefab file says 10. The override changes the renamed instance and leaves the first
    // child, checked above, at 10.
    EXPECT_EQ(crowd.child(1)->getComponent<LoaderFields>()->count, 3);
}

TEST_F(Loader, NothingWakesBeforeTheSceneIsPlaced) {
    ParsedScene parsed = SceneLoader::parse(R"({"objects": [{"name": "A", "components": [{"type": "LoaderTarget"}]}]})",
                                            "a.json", h.dataDir());
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    ASSERT_TRUE(SceneLoader::prepare(h.engine().registry(), parsed, roots, error)) << error;
    // The JSON does not switch A off. It is inactive because it is not in a scene yet, so its
    // component cannot wake early.
    EXPECT_FALSE(roots[0]->activeInHierarchy());
    // Empties the scene first, so that the A found below can come just from the build call.
    ASSERT_TRUE(h.load(R"({"objects": []})"));
    // The same parsed scene served prepare above, so preparing must leave it usable for another
    // pass.
    ASSERT_TRUE(SceneLoader::build(h.engine().registry(), parsed, h.scene(), error)) << error;
    ASSERT_NE(h.scene().find("A"), nullptr);
    EXPECT_TRUE(h.scene().find("A")->getComponent<LoaderTarget>()->isActiveAndEnabled());
}

// Repeats open before and close after the inner text: depth 2 with "[", "]" and "1" gives "[[1]]".
// At a depth of 100000 the error cases check that the loader refuses the input with a message and
// does not run out of stack.
std::string nested(int depth, const std::string& open, const std::string& close, const std::string& inner) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// One bad scene and what its error line must contain. Every string in mentions has to appear, in
// any order.
struct ErrorCase {
    const char* name;
    // A std::string and not a literal pointer, because many cases are put together at run time by
    // the helpers below.
    std::string json;
    std::vector<std::string> mentions;  // besides the file name
};

// The prefabs P0 to P9 check the object limit apart from the depth limit. Each level holds four of
// the next, so one P0 ends in 4^10 = 1048576 leaves and the four at the top in 4194304, from a
// short text. The expected message is about the number of objects, while the prefab that contains
// itself must fail on depth.
std::vector<ErrorCase> errorCases() {
    // Supplies a valid scene around the components under test, which are placed on /Root.
    // "/Target:LoaderTarget" is a good binding target and "Child" a good relative path, so the one
    // mistake in a case is the part passed in.
    auto obj = [](const std::string& components) {
        return R"({"objects": [{"name": "Target", "components": [{"type": "LoaderTarget"}]},
            {"name": "Root", "children": [{"name": "Child"}], "components": [)" +
               components + "]}]}";
    };
    // Wraps field text in a LoaderFields component, so these cases expect "LoaderFields." plus the
    // field name in the message.
    auto fields = [&](const std::string& f) { return obj(R"({"type": "LoaderFields", )" + f + "}"); };
    // Adds one more layer, a "calls" list with a single binding. Errors in a binding are therefore
    // reported under LoaderFields.calls.
    auto bind = [&](const std::string& b) { return fields(R"("calls": [)" + b + "]"); };
    // The number cases sit just outside their types. 3000000000 is above the int maximum
    // 2147483647, and 1e39 is above the float maximum of about 3.4e38. 18446744073709551611 fits
    // an unsigned 64-bit value, but would turn into -5 if it were first converted to a signed one,
    // so the range check must look at the unsigned value. The binding arguments have the same
    // limits, with 9000000000 for an int and 1e40 for a float.
    return {
        {"Malformed", R"({"objects": [{"name": "A",, }]})", {"not valid JSON", "line 1"}},
        {"NotAnObject", "[1, 2]", {"must be a JSON object"}},
        {"NoObjectList", R"({"scene": "x"})", {"\"objects\" must be a list"}},
        {"UnknownTopLevelKey", R"({"objects": [], "lights": 1})", {"unknown top-level key 'lights'"}},
        {"UnknownType",
         R"({"objects": [{"name": "Root", "children": [{"name": "Child", "components": [{"type": "Nope"}]}]}]})",
         {"/Root/Child", "unknown component type 'Nope'"}},
        {"MissingType", obj(R"({"count": 1})"), {"/Root", "needs a \"type\""}},
        {"UnknownField", fields(R"("nope": 1)"), {"/Root", "LoaderFields.nope", "unknown field"}},
        {"WrongTypeInt", fields(R"("count": "7")"), {"/Root", "LoaderFields.count", "expected an integer"}},
        {"WrongTypeBool", fields(R"("flag": 1)"), {"/Root", "LoaderFields.flag", "true or false"}},
        {"WrongTypeString", fields(R"("label": 3)"), {"/Root", "LoaderFields.label", "expected a string"}},
        {"WrongListItem", fields(R"("counts": [1, "x"])"), {"/Root", "LoaderFields.counts", "item 1"}},
        {"ListExpected", fields(R"("names": "a")"), {"LoaderFields.names", "expected a list"}},
        {"IntTooBig", fields(R"("count": 3000000000)"), {"LoaderFields.count", "out of range"}},
        {"IntHugeUnsigned", fields(R"("count": 18446744073709551611)"), {"LoaderFields.count", "out of range"}},
        {"FloatTooBig", fields(R"("speed": 1e39)"), {"LoaderFields.speed", "out of range"}},
        {"VecTooBig", fields(R"("offset": [1, 1e300, 0])"), {"LoaderFields.offset", "out of range"}},
        {"VecLength", fields(R"("offset": [1, 2])"), {"LoaderFields.offset", "3 numbers"}},
        {"BadColour", fields(R"("tint": "#GG0000")"), {"LoaderFields.tint", "colour"}},
        {"EnabledNotBool", fields(R"("enabled": "no")"), {"/Root", "LoaderFields.enabled"}},
        {"DanglingObject", fields(R"("target": "/Missing")"), {"/Root", "LoaderFields.target", "'/Missing'"}},
        {"DanglingRelative", fields(R"("target": "Child/Deeper")"), {"/Root", "LoaderFields.target", "Child/Deeper"}},
        {"DanglingInList", fields(R"("panels": ["Child", "/Nope"])"), {"LoaderFields.panels", "'/Nope'"}},
        {"MissingComponent",
         fields(R"("handler": "Child:LoaderTarget")"),
         {"/Root", "LoaderFields.handler", "has no LoaderTarget"}},
        {"ReferenceNotAPath", fields(R"("target": 5)"), {"LoaderFields.target", "object path"}},
        {"ReferenceUnknownType", fields(R"("handler": "/Root:Nope")"), {"LoaderFields.handler", "'Nope'"}},
        {"BindingUnknownMethod",
         bind(R"({"target": "/Target:LoaderTarget", "call": "Nope"})"),
         {"LoaderFields.calls", "no bindable method 'Nope'"}},
        {"BindingNoType", bind(R"({"target": "/Root", "call": "Ping"})"), {"LoaderFields.calls", "path:Type"}},
        {"BindingArgKind",
         bind(R"({"target": "/Target:LoaderTarget", "call": "SetInt", "arg": "x"})"),
         {"LoaderFields.calls", "SetInt takes an integer"}},
        {"BindingArgTooBig",
         bind(R"({"target": "/Target:LoaderTarget", "call": "SetInt", "arg": 9000000000})"),
         {"LoaderFields.calls", "SetInt takes an integer"}},
        {"BindingFloatTooBig",
         bind(R"({"target": "/Target:LoaderTarget", "call": "SetFloat", "arg": 1e40})"),
         {"LoaderFields.calls", "SetFloat"}},
        {"BindingArgForNone",
         bind(R"({"target": "/Target:LoaderTarget", "call": "Ping", "arg": 1})"),
         {"LoaderFields.calls", "takes no argument"}},
        {"BindingDanglingTarget",
         bind(R"({"target": "/Gone:LoaderTarget", "call": "Ping"})"),
         {"/Root", "LoaderFields.calls", "no object at '/Gone'"}},
        {"BindingTargetLacksType",
         bind(R"({"target": "/Root:LoaderTarget", "call": "Ping"})"),
         {"LoaderFields.calls", "has no LoaderTarget"}},
        {"BindingObjectArgDangling",
         bind(R"({"target": "/Target:LoaderTarget", "call": "Show", "arg": "/X"})"),
         {"/Root", "LoaderFields.calls", "no object at '/X'"}},
        {"NameNotString", R"({"objects": [{"name": 5}]})", {"\"name\" must be a string"}},
        {"ChildNameNotString",
         R"({"objects": [{"name": "A", "children": [{"name": ["x"]}]}]})",
         {"/A", "\"name\" must be a string"}},
        {"TagNotString", R"({"objects": [{"name": "A", "tag": 1}]})", {"/A", "\"tag\""}},
        {"ActiveNotBool", R"({"objects": [{"name": "A", "active": "yes"}]})", {"/A", "\"active\""}},
        {"BadPosition", R"({"objects": [{"name": "A", "position": [1, "2", 3]}]})", {"/A", "\"position\""}},
        {"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 1}]})", {"/A", "unknown object key 'colour'"}},
        {"ChildNotAnObject", R"({"objects": [{"name": "A", "children": [3]}]})", {"/A", "must be a JSON object"}},
        {"UnknownPrefab", R"({"objects": [{"name": "A", "prefab": "Nope"}]})", {"/A", "unknown prefab 'Nope'"}},
        {"PrefabNameLeavesFolder", R"({"objects": [{"prefab": "../../etc/passwd"}]})", {"bad prefab name"}},
        {"PrefabNotAnObject", R"({"prefabs": {"P": 5}, "objects": [{"prefab": "P"}]})", {"prefab 'P'"}},
        {"PrefabInstanceNameNotString",
         R"({"prefabs": {"P": {}}, "objects": [{"prefab": "P", "name": 1}]})",
         {"\"name\" must be a string"}},
        {"PrefabComponentsNotAList",
         R"({"prefabs": {"P": {"components": 5}},
             "objects": [{"prefab": "P", "components": [{"type": "LoaderTarget"}]}]})",
         {"/P", "\"components\" must be a list"}},
        {"PrefabChildNameNotString",
         R"({"prefabs": {"P": {"children": [{"name": 2}]}}, "objects": [{"prefab": "P", "overrides": {"X": {}}}]})",
         {"\"name\" must be a string"}},
        {"OverrideNoSuchChild",
         R"({"prefabs": {"P": {"children": [{"name": "A"}]}},
             "objects": [{"prefab": "P", "overrides": {"B": {"active": false}}}]})",
         {"/P", "override path 'B'"}},
        {"OverrideMissingComponent",
         R"({"prefabs": {"P": {"children": [{"name": "A"}]}},
             "objects": [{"prefab": "P", "overrides": {"A": {"components": {"LoaderFields": {"count": 1}}}}}]})",
         {"/P/A", "LoaderFields"}},
        {"OverrideComponentTypeNotString",
         R"({"prefabs": {"P": {"components": [{"type": 4}]}},
             "objects": [{"prefab": "P", "overrides": {"": {"components": {"LoaderFields": {"count": 1}}}}}]})",
         {"/P", "LoaderFields"}},
        {"OverrideUnknownField",
         R"({"prefabs": {"P": {"components": [{"type": "LoaderFields"}]}},
             "objects": [{"prefab": "P", "overrides": {"": {"components": {"LoaderFields": {"cnt": 1}}}}}]})",
         {"/P", "LoaderFields.cnt", "unknown field"}},
        {"OverridesWithoutPrefab", R"({"objects": [{"name": "A", "overrides": {}}]})", {"/A", "needs a \"prefab\""}},
        {"PrefabContainsItself",
         R"({"prefabs": {"P": {"children": [{"prefab": "P"}]}}, "objects": [{"prefab": "P"}]})",
         {"nest too deep"}},
        {"PrefabsMultiplyBeyondReason",
         R"({"prefabs": {
              "P0": {"children": [{"prefab": "P1"}, {"prefab": "P1"}, {"prefab": "P1"}, {"prefab": "P1"}]},
              "P1": {"children": [{"prefab": "P2"}, {"prefab": "P2"}, {"prefab": "P2"}, {"prefab": "P2"}]},
              "P2": {"children": [{"prefab": "P3"}, {"prefab": "P3"}, {"prefab": "P3"}, {"prefab": "P3"}]},
              "P3": {"children": [{"prefab": "P4"}, {"prefab": "P4"}, {"prefab": "P4"}, {"prefab": "P4"}]},
              "P4": {"children": [{"prefab": "P5"}, {"prefab": "P5"}, {"prefab": "P5"}, {"prefab": "P5"}]},
              "P5": {"children": [{"prefab": "P6"}, {"prefab": "P6"}, {"prefab": "P6"}, {"prefab": "P6"}]},
              "P6": {"children": [{"prefab": "P7"}, {"prefab": "P7"}, {"prefab": "P7"}, {"prefab": "P7"}]},
              "P7": {"children": [{"prefab": "P8"}, {"prefab": "P8"}, {"prefab": "P8"}, {"prefab": "P8"}]},
              "P8": {"children": [{"prefab": "P9"}, {"prefab": "P9"}, {"prefab": "P9"}, {"prefab": "P9"}]},
              "P9": {"children": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}]}},
            "objects": [{"prefab": "P0"}, {"prefab": "P0"}, {"prefab": "P0"}, {"prefab": "P0"}]})",
         {"too many objects"}},
        {"ChildrenNestTooDeep",
         R"({"objects": [)" + nested(100000, R"({"name": "n", "children": [)", "]}", "") + "]}",
         {"nested too deep"}},
        {"ValueNestsTooDeep", fields(R"("counts": )" + nested(100000, "[", "]", "")), {"nested too deep"}},
    };
}

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. It prints the short name where the default would dump the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Joins the harness fixture with the parameter, so each case runs as its own test on a new engine.
class LoadErrors : public Loader, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoadErrors, NameTheFileTheObjectAndTheFieldAndKeepTheOldScene) {
    // A working scene goes in first, because a failed load is also required to leave the current
    // scene alone.
    ASSERT_TRUE(h.load(R"({"objects": [{"name": "Before"}]})"));
    // Kept to compare identity later; a rebuilt scene with equal content would not pass.
    Scene* before = &h.scene();
    // Lines logged so far must not count, as the test expects exactly one error from the failing
    // load.
    h.engine().log().clear();
    // Index 3 differs from the index of the running scene, so a load that failed but still moved
    // the index would show up at the end.
    EXPECT_FALSE(h.engine().scenes().loadFromText(GetParam().json, "fixture.json", 3));
    // Fatal on purpose, since the next line reads the first entry. A fault must give one line, not
    // a chain of follow-up errors.
    ASSERT_EQ(h.errorLines().size(), 1u);
    const std::string& line = h.errorLines()[0];
    EXPECT_NE(line.find("fixture.json"), std::string::npos) << line;
    for (const auto& m : GetParam().mentions)
        EXPECT_NE(line.find(m), std::string::npos) << "no '" << m << "' in: " << line;
    // Matters most for the deeply nested cases, whose input is hundreds of thousands of characters
    // or more and must not be quoted in full.
    EXPECT_LT(line.size(), 600u) << "a short line, not a dump";
    EXPECT_EQ(h.engine().scene(), before);
    EXPECT_NE(h.scene().find("Before"), nullptr);
    // Still the index under which the harness loaded "Before", not the 3 that was asked for.
    EXPECT_EQ(h.engine().scenes().currentIndex(), 5);
}

// The case name becomes the last part of the test name, so it has to be unique in the table and
// use just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LoadErrors, ::testing::ValuesIn(errorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Reads key bindings from scene files, turning the action's name into its enum value.
 */
#include "platform/ui/KeyBinding.h"
#include "platform/scene/Registry.h"

template <>
struct FieldCodec<KeyBinding::Action> {
    static bool read(const Json& j, KeyBinding::Action& out, FieldContext& ctx) {
        // The position in this list is cast to the enum, so the order must match Action: "hold" is
        // at 2, which is Action::Hold.
        static const char* const kNames[] = {"press", "step", "hold", "flip"};
        if (j.is_string())
            for (int i = 0; i < 4; ++i)
                if (j.get<std::string>() == kNames[i]) {
                    out = static_cast<KeyBinding::Action>(i);
                    return true;
                }
        // Reached for an unknown name and for a value that is not a string; `out` keeps its old
        // value.
        return ctx.fail("expected a key action: \"press\", \"step\", \"hold\" or \"flip\"");
    }
};

void KeyBinding::bind(Registry& r) {
    r.add<KeyBinding>("KeyBinding")
        .field("keys", &KeyBinding::keys)
        .field("buttons", &KeyBinding::buttons)
        .field("axis", &KeyBinding::axis)
        .field("axisSign", &KeyBinding::axisSign)
        .field("action", &KeyBinding::action)
        .field("amount", &KeyBinding::amount)
        .field("bindingName", &KeyBinding::bindingName);
}

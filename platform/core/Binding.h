#pragma once
#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class Component;

// Argument a button binding passes to the method it calls.
struct BindingArg {
    enum class Kind { None, Int, Float, Bool, String, Object };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Ref<GameObject> object;
};

struct MethodInfo {
    std::string name;
    BindingArg::Kind arg = BindingArg::Kind::None;
    std::function<void(Component&, const BindingArg&)> call;
};

// A scene-authored call: target component, method, argument.
struct Binding {
    Ref<Component> target;
    const MethodInfo* method = nullptr;
    BindingArg arg;
    // Runs the call when the target still exists; returns whether it ran.
    bool invoke() const;
};

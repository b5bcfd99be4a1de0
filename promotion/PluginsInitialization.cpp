#include "promotion/PluginsInitialization.h"

#include "platform/Registry.h"

bool PluginsInitialization::isPluginInitialized = false;
bool PluginsInitialization::isRewarded = false;

namespace {
const Registrar reg([](Registry& r) { r.add<PluginsInitialization>("PluginsInitialization"); });
}

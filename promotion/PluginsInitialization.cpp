#include "promotion/PluginsInitialization.h"


bool PluginsInitialization::isPluginInitialized = false;
bool PluginsInitialization::isRewarded = false;

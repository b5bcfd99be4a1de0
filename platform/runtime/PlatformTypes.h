#pragma once

class Registry;

// The engine's own component types; every engine registers them before the game's.
void registerPlatformTypes(Registry& r);

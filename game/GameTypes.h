#pragma once

class Registry;

// The game's component types, every module's registration in one call: what the program, the
// game's tests and the benchmarks give the engine.
void registerGameTypes(Registry& r);

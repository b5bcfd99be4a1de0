#pragma once

class Registry;
struct EngineConfig;

// The game's component types, every module's registration in one call.
void registerGameTypes(Registry& r);

// What the program, the game's tests and the benchmarks give an engine to run this game: its
// types, its art, its sounds, its say over the sound, and the reset of its process-wide fields
// at each start.
void configureGame(EngineConfig& cfg);

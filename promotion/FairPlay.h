#pragma once

class Scene;

// Full-screen ads belong to panels and menus: never while the player is driving the bus, that
// is while a level runs (time not frozen) with its driving controls on screen.
bool busBeingDriven(const Scene& scene);

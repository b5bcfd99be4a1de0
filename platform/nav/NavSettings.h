#pragma once
#include "platform/core/Math.h"

// How the navigation mesh is cut and how big its crowd may grow.
struct NavSettings {
    float cellSize = 0.3f, cellHeight = 0.2f, agentRadius = 0.4f, agentHeight = 2.0f, agentMaxClimb = 0.9f,
          agentMaxSlope = 45.f;
    int maxAgents = 512;
    float tileSize = 48.f;                 // world size of one mesh tile; big levels are split into tiles
    float maxAgentRadius = 2.5f;           // addAgent clamps larger radii (cars need more than walkers)
    glm::vec3 snapExtents{2.f, 4.f, 2.f};  // half size of the box searched when snapping to the mesh
};

#pragma once

#include "vantorel/experimental/PhysicsSandboxScene.h"

class ReplaySimulationSession;
struct ReplaySimulationDefinition;

namespace vantorel::detail {

// The map's static triangles in the session's order and the car's
// collision shapes posed relative to the vehicle's root, in archive order.
experimental::PhysicsSandboxSceneView BuildSandboxScene(const ReplaySimulationSession& session,
                                                        const ReplaySimulationDefinition& definition);

}  // namespace vantorel::detail

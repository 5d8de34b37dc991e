#pragma once

#include "engine/core/HostDevice.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/dynamics/DynaStateIntegration.h"
#include "engine/physics/dynamics/DynamicsConstants.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// The car body's explicit integration before collision, over the body as a
// candidate state carries it: the reference dynamics' step in its order.
namespace vantorel::simulation::gpu_kernels {

// At or below this squared length an angular speed does not turn the body.
inline constexpr float BodySpinSquaredEpsilon = dynamics_constants::SquaredLengthEpsilon;

// Integrates src over dt into dst, which keeps every field the step does not
// write. src and dst must not be the same record.
VANTOREL_HOST_DEVICE inline void IntegrateBodyState(const CudaDynamicBodyState& body,
                                                    const CHmsDyna::CHmsStateDyna& src, CHmsDyna::CHmsStateDyna& dst,
                                                    float dt)
{
    hms_dyna_integration::IntegrateDynaState(body.dynamicType, body.parameters, body.maxAngularSpeed.present != 0,
                                             body.maxAngularSpeed.value, src, dst, dt);
}

// The body's step before collision detection: the current state integrated
// over dt, the pending collision replacements dropped (those past the inline
// ones live in the state's overflow, cleared by the caller that has it).
VANTOREL_HOST_DEVICE inline void BodyPreCollisionStep(CudaDynamicBodyState& body, float dt)
{
    const CHmsDyna::CHmsStateDyna source = body.current;
    IntegrateBodyState(body, source, body.current, dt);
    body.collisionReplacements.count = 0;
}

template <typename State>
VANTOREL_HOST_DEVICE void BodyPreCollisionStep(State& state, float dt)
{
    BodyPreCollisionStep(state.body, dt);
    state.collisionReplacementOverflow.count = 0;
}

}  // namespace vantorel::simulation::gpu_kernels

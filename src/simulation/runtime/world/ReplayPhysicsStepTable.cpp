#include "simulation/runtime/world/ReplayPhysicsStepTable.h"

#include "engine/physics/world/CHmsZoneDynamic.h"

void ReferencePhysicsStep(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& /*inputs*/)
{
    zone.PhysicsStep2();
}

ReplayPhysicsStepFunction ReplayPhysicsStepTable::For(ReplayPhysicsStepPath path) const
{
    const auto index = static_cast<u32>(path);
    return index < ReplayPhysicsStepPathCount ? steps[index] : ReferencePhysicsStep;
}

const ReplayPhysicsStepTable& ReferencePhysicsSteps()
{
    static constexpr ReplayPhysicsStepTable Steps{{
        ReferencePhysicsStep,
        ReferencePhysicsStep,
        ReferencePhysicsStep,
        ReferencePhysicsStep,
        ReferencePhysicsStep,
    }};
    return Steps;
}

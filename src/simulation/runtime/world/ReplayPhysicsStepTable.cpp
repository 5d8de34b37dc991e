/*
 * Wraps the zone's own tick and corpus detection in functions of the table's signatures, and picks
 * a table's entry for a path. The reference functions ignore the inputs, so null inputs are fine
 * for them.
 */
#include "simulation/runtime/world/ReplayPhysicsStepTable.h"

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

void ReferencePhysicsStep(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& /*inputs*/)
{
    zone.PhysicsStep2();
}

void ReferenceCorpusDetection(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                              const ReplayPhysicsStepInputs& /*inputs*/)
{
    zone.DetectCollisionsCorpus(buffer, corpus);
}

ReplayPhysicsStepFunction ReplayPhysicsStepTable::For(ReplayPhysicsStepPath path) const
{
    const auto index = static_cast<u32>(path);
    // A path cast from a number such as 5 would index past the array, so it gets the reference
    // tick instead.
    return index < ReplayPhysicsStepPathCount ? steps[index] : ReferencePhysicsStep;
}

ReplayCorpusDetectionFunction ReplayPhysicsStepTable::DetectionFor(ReplayPhysicsStepPath path) const
{
    const auto index = static_cast<u32>(path);
    return index < ReplayPhysicsStepPathCount ? detections[index] : ReferenceCorpusDetection;
}

const ReplayPhysicsStepTable& ReferencePhysicsSteps()
{
    // Static storage keeps the table alive for the whole program, so a world can hold its address
    // as the default.
    static constexpr ReplayPhysicsStepTable Steps{
        {
            ReferencePhysicsStep,
            ReferencePhysicsStep,
            ReferencePhysicsStep,
            ReferencePhysicsStep,
            ReferencePhysicsStep,
        },
        {
            ReferenceCorpusDetection,
            ReferenceCorpusDetection,
            ReferenceCorpusDetection,
            ReferenceCorpusDetection,
            ReferenceCorpusDetection,
        },
    };
    return Steps;
}

/*
 * Plain data without methods: mass, friction and response values tied to the node that the key
 * names.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"
#include "format/static_solid/archive/StaticSolidNodeKey.h"

namespace DodoFormat {

// Pool 13: the mass properties a solid node stores.
struct ArchivePhysicalParametersRecord {
    StaticSolidNodeKey key;
    u32 chunkId = 0;
    float mass = 0.0f;
    GmMat3 impulseInertia;
    float linearFluidFriction = 0.0f;
    float physicalResponseCoefA = 0.0f;
    float physicalResponseCoefB = 0.0f;
    // Starts at 1, while the other plain floats here start at 0.
    float vehicleContactFeedbackScale = 1.0f;
    GmVec3 localCenterOfMass;
};

}  // namespace DodoFormat

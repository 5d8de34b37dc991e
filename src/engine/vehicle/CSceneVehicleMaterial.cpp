/*
 * Fills in a wheel contact material's parameters and appends new materials to the container that
 * owns them.
 */
#include "engine/vehicle/CSceneVehicleMaterial.h"

void CSceneVehicleMaterial::Configure(const SBlendableVals& vals, float contactPeriodX, float contactPeriodZ,
                                      float contactSpeedScale, float contactDepthMax, float feedbackSpeedDenominator,
                                      float feedbackScaleValue, u32 naturalId)
{
    blendableVals = vals;
    // A bitmap must therefore be attached after Configure, not before.
    fakeContactBitmap = nullptr;
    fakeContactPeriodX = contactPeriodX;
    fakeContactPeriodZ = contactPeriodZ;
    fakeContactSpeedScale = contactSpeedScale;
    fakeContactDepthMax = contactDepthMax;
    feedbackSpeedDivisor = feedbackSpeedDenominator;
    feedbackScale = feedbackScaleValue;
    materialNaturalId = naturalId;
}

CSceneVehicleMaterial& CSceneVehicleMaterialContainer::AddMaterial()
{
    // Each material has its own heap allocation, so the returned reference stays valid when the
    // vector grows, until Clear or destruction.
    return *materials_.emplace_back(std::make_unique<CSceneVehicleMaterial>());
}

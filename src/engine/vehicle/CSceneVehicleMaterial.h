#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNod.h"

#include <memory>
#include <vector>

class CPlugBitmap;

// One contact material of a vehicle's wheels: how the ground of one surface
// material scales the car's handling, and its fake-contact relief.
class CSceneVehicleMaterial : public CMwNod {
public:
    // Averaged over the wheels in contact. x scales the speed limits, y the
    // drive input, z the braking-force cap, w the side-friction limit.
    struct SBlendableVals {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 0.0f;
    };

    CSceneVehicleMaterial() = default;
    ~CSceneVehicleMaterial() override = default;

    // Stores the values in field order and drops the fake-contact bitmap.
    void Configure(const SBlendableVals& vals, float contactPeriodX, float contactPeriodZ, float contactSpeedScale,
                   float contactDepthMax, float feedbackSpeedDenominator, float feedbackScaleValue, u32 naturalId);
    void AttachFakeContactBitmap(CPlugBitmap* bitmap) { fakeContactBitmap = bitmap; }

    SBlendableVals blendableVals;
    // Not owned.
    CPlugBitmap* fakeContactBitmap = nullptr;
    float fakeContactPeriodX = 0.0f;
    float fakeContactPeriodZ = 0.0f;
    float fakeContactSpeedScale = 0.0f;
    float fakeContactDepthMax = 0.0f;
    float feedbackSpeedDivisor = 0.0f;
    float feedbackScale = 0.0f;
    // The surface material this material serves.
    u32 materialNaturalId = 0;
};

// The vehicle's wheel contact materials, owned, in order.
class CSceneVehicleMaterialContainer : public CMwNod {
public:
    CSceneVehicleMaterialContainer() = default;
    ~CSceneVehicleMaterialContainer() override = default;

    void Clear() { materials_.clear(); }
    // Appends a default material.
    CSceneVehicleMaterial& AddMaterial();
    u32 MaterialCount() const { return static_cast<u32>(materials_.size()); }
    // Null past the end: a remap may name a material the container lacks.
    CSceneVehicleMaterial* MaterialAt(u32 index) const
    {
        return index < materials_.size() ? materials_[index].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<CSceneVehicleMaterial>> materials_;
};

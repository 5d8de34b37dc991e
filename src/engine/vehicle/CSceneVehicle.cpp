/*
 * Holds the behaviour shared by vehicles: default wheel answers, the surface-to-vehicle material
 * remap, event slots, water splashes and the blend factor between two physics ticks. The remap is
 * a table built from the bound material container, so it has to be rebuilt when that container or
 * its materials change. Event slots, water and timing fields form the runtime state that a clone
 * saves and restores, on top of the mobil's own.
 */
#include "engine/vehicle/CSceneVehicle.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/tuning/CSceneVehicleTunings.h"

void CSceneVehicle::SetSolid(CPlugSolid* solid)
{
    CSceneMobil::SetSolid(solid);
    VehicleInitFromSolid();
}

void CSceneVehicle::VehicleReset()
{
    CSceneMobil::VehicleReset();
    water_.splashPending = false;
}

const CSceneVehicleCarTuning& CSceneVehicle::GetVehicleTuning() const
{
    return *tuningContainer_->ActiveTuning();
}

const CSceneVehicleCarTuning* CSceneVehicle::ActiveTuning() const
{
    return tuningContainer_ != nullptr ? tuningContainer_->ActiveTuning() : nullptr;
}

int CSceneVehicle::WheelIsSliding(u32) const
{
    return 0;
}

u16 CSceneVehicle::WheelGetContactMaterial(u32) const
{
    return 0;
}

const GmVec3& CSceneVehicle::WheelGetAsyncGroundContactPos(u32) const
{
    static const GmVec3 zero;
    return zero;
}

CSceneVehicleMaterialRemapIndex CSceneVehicle::MaterialRemapAt(u32 materialId) const
{
    return materialId < materialRemap_.size() ? materialRemap_[materialId] : 0;
}

void CSceneVehicle::BuildVehicleMaterialsRemap()
{
    // Filled with 0 before the container is checked, so without a container each surface material
    // still maps to index 0.
    materialRemap_.assign(EPlugSurfaceMaterialId_Count, 0);
    if (materialContainer_ == nullptr) {
        return;
    }
    for (u32 index = 0; index < materialContainer_->MaterialCount(); ++index) {
        const CSceneVehicleMaterial* material = materialContainer_->MaterialAt(index);
        if (material != nullptr && material->materialNaturalId < EPlugSurfaceMaterialId_Count) {
            materialRemap_[material->materialNaturalId] = index;
        }
    }
}

int CSceneVehicle::UpdateEvent(EVehicleEvent event, u32 value)
{
    SEventSlot& slot = vehicleEvents_[event];
    // The first value is stored without being reported, even if it differs from the slot's default
    // of 1.
    if (!slot.initialized) {
        slot.initialized = true;
        slot.value = value;
        return 0;
    }
    if (slot.value == value) {
        return 0;
    }
    slot.value = value;
    return 1;
}

void CSceneVehicle::WaterSplash(const GmVec3& localSpeed)
{
    // A live vehicle counts the splash whether visible or not. A zombie never advances the counter
    // here, and an invisible one drops the splash entirely.
    if (IsZombie() == 0) {
        ++vehicleEvents_[EVehicleEvent_WaterSplash].value;
    } else if (GetIsVisible() == 0) {
        return;
    }
    water_.splashLocalSpeed = localSpeed;
    water_.splashPending = true;
}

float CSceneVehicle::VehicleStateComputeBlendVal() const
{
    const CMwCmdBufferCore* core = CMwCmdBufferCore::Current();
    if (core == nullptr) {
        return 0.0f;
    }
    u32 tick = core->Timer().GetTickTime();
    if (networked_) {
        // Clamped at 0 because the subtraction is unsigned and would wrap to a huge tick early in
        // a run.
        tick = tick > predictionDelayTicks_ ? tick - predictionDelayTicks_ : 0;
    }
    float blend = 0.0f;
    if (IsZombie() != 0) {
        // Past these tests and the next one, previousTick < tick < currentTick holds, so neither
        // unsigned difference wraps and the divisor is not zero. With a window of 100 to 110, tick
        // 104 gives 4 / 10 = 0.4.
        if (!stateSampleWindow_ || stateSampleWindow_->previousTick == stateSampleWindow_->currentTick
            || tick <= stateSampleWindow_->previousTick) {
            return 0.0f;
        }
        if (tick >= stateSampleWindow_->currentTick) {
            return 1.0f;
        }
        blend = Binary32::FromUnsignedInteger(tick - stateSampleWindow_->previousTick)
                / Binary32::FromUnsignedInteger(stateSampleWindow_->currentTick - stateSampleWindow_->previousTick);
    } else {
        const u32 period = core->Timer().GetSchemePeriod();
        // A tick exactly on a period boundary shows the current state in full, not the previous
        // one. With period 10, tick 1234 gives 0.4 but tick 1230 gives 1.
        if (period == 0 || tick % period == 0) {
            blend = 1.0f;
        } else {
            blend = Binary32::FromUnsignedInteger(tick % period) / Binary32::FromUnsignedInteger(period);
        }
    }
    if (blend < 0.0f) {
        return 0.0f;
    }
    if (blend > 1.0f) {
        return 1.0f;
    }
    return blend;
}

CSceneVehicle::RuntimeClone CSceneVehicle::CaptureRuntimeClone() const noexcept
{
    // Positional, so the order must match the fields of RuntimeClone. Tunings, material container
    // and remap are not captured; a restore keeps those the vehicle already has.
    return {CSceneMobil::CaptureRuntimeClone(), vehicleEvents_, water_, updateAsync_, networked_, predictionDelayTicks_,
            stateSampleWindow_, asyncPeriodSeconds_};
}

void CSceneVehicle::RestoreRuntimeClone(const RuntimeClone& clone) noexcept
{
    CSceneMobil::RestoreRuntimeClone(clone.mobil);
    vehicleEvents_ = clone.vehicleEvents;
    water_ = clone.water;
    updateAsync_ = clone.updateAsync;
    networked_ = clone.networked;
    predictionDelayTicks_ = clone.predictionDelayTicks;
    stateSampleWindow_ = clone.stateSampleWindow;
    asyncPeriodSeconds_ = clone.asyncPeriodSeconds;
}

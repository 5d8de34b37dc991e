#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmVec3.h"
#include "engine/scene/mobil/CSceneMobil.h"
#include "engine/vehicle/CSceneVehicleState.h"
#include "engine/vehicle/CSceneVehicleSurfaceHandler.h"

#include <array>
#include <optional>
#include <vector>

class CSceneVehicleCarTuning;
class CSceneVehicleMaterialContainer;
class CSceneVehicleTunings;

using CSceneVehicleMaterialRemapIndex = u32;

// The abstract vehicle mobil: what every vehicle has whatever drives it. Its
// tunings, the contact materials of its wheels with the remap from surface
// materials to them, its events and local water box, and the state blended
// between two physics ticks that presentation reads.
class CSceneVehicle : public CSceneMobil {
public:
    enum EVehicleEvent : u32 {
        EVehicleEvent_None = 0,
        EVehicleEvent_WaterSplash = 1,
        EVehicleEvent_Count = 2,
    };

    using SVehicleState = scene_vehicle::SVehicleState;
    using SStateSampleWindow = scene_vehicle::SStateSampleWindow;
    using SEventSlot = scene_vehicle::SEventSlot;
    using SWaterState = scene_vehicle::SWaterState;
    using SSurfaceHandler = scene_vehicle::SSurfaceHandler;

    struct RuntimeClone {
        CSceneMobil::RuntimeClone mobil;
        std::array<SEventSlot, EVehicleEvent_Count> vehicleEvents{};
        SWaterState water;
        bool updateAsync = true;
        bool networked = false;
        u32 predictionDelayTicks = 0;
        std::optional<SStateSampleWindow> stateSampleWindow;
        float asyncPeriodSeconds = 0.0f;
    };

    CSceneVehicle() = default;
    ~CSceneVehicle() override = default;

    // ---- virtual operations ----
    // The mobil's, then VehicleInitFromSolid.
    void SetSolid(CPlugSolid* solid) override;
    // Also drops a pending water splash.
    void VehicleReset() override;
    virtual void VehicleIsNetworkedSet(int isNetworked) { networked_ = isNetworked != 0; }
    virtual void VehicleInitFromSolid() {}
    virtual void VehicleUpdateAsync() {}
    virtual const SVehicleState& VehicleStateAsyncGet() const = 0;
    virtual const SVehicleState& VehicleStatePrevAsyncGet() const = 0;
    virtual void UpdateParamsFromTuning() {}
    // Requires a bound tunings set with an active tuning.
    virtual const CSceneVehicleCarTuning& GetVehicleTuning() const;
    virtual u32 WheelGetCount() const { return 0; }
    virtual int WheelIsSliding(u32 wheelIndex) const;
    virtual u16 WheelGetContactMaterial(u32 wheelIndex) const;
    virtual const GmVec3& WheelGetAsyncGroundContactPos(u32 wheelIndex) const;

    // ---- tunings and materials ----
    void TuningsSet(CSceneVehicleTunings* tunings) { tuningContainer_ = tunings; }
    CSceneVehicleTunings* Tunings() const { return tuningContainer_; }
    // Null without a tunings set or without an active tuning in it.
    const CSceneVehicleCarTuning* ActiveTuning() const;
    void BindMaterialContainer(CSceneVehicleMaterialContainer& container) { materialContainer_ = &container; }
    CSceneVehicleMaterialContainer* MaterialContainer() const { return materialContainer_; }
    void ClearMaterialRemap() { materialRemap_.clear(); }
    void SetMaterialRemap(std::vector<CSceneVehicleMaterialRemapIndex> remap) { materialRemap_ = std::move(remap); }
    // Material 0 for a surface material the remap does not list, as the
    // remap's own entries for materials no vehicle material serves.
    CSceneVehicleMaterialRemapIndex MaterialRemapAt(u32 materialId) const;
    // One entry per surface material: the last vehicle material serving it, else 0.
    void BuildVehicleMaterialsRemap();

    // ---- events and water ----
    u32 VehicleEventValue(EVehicleEvent event) const { return vehicleEvents_[event].value; }
    // 1 when the value changed; a first value only initialises the slot.
    int UpdateEvent(EVehicleEvent event, u32 value);
    void WaterSplash(const GmVec3& localSpeed);
    bool WaterSplashPending() const { return water_.splashPending; }
    const GmVec3& WaterSplashLocalSpeed() const { return water_.splashLocalSpeed; }
    void SetWaterBoxLocal(const GmBoxAligned& box) { water_.boxLocal = box; }
    const GmBoxAligned& WaterBoxLocal() const { return water_.boxLocal; }
    SWaterState& WaterState() { return water_; }
    const SWaterState& WaterState() const { return water_; }

    // ---- async state ----
    // Where presentation stands between the previous and the current
    // physics tick, in [0, 1]; 0 without a current command buffer.
    float VehicleStateComputeBlendVal() const;
    void SetIsUpdateAsync(int updateAsync) { updateAsync_ = updateAsync != 0; }
    bool IsUpdateAsync() const { return updateAsync_; }
    bool IsNetworked() const { return networked_; }
    float AsyncPeriodSeconds() const { return asyncPeriodSeconds_; }

    RuntimeClone CaptureRuntimeClone() const noexcept;
    void RestoreRuntimeClone(const RuntimeClone& clone) noexcept;

private:
    CSceneVehicleTunings* tuningContainer_ = nullptr;
    CSceneVehicleMaterialContainer* materialContainer_ = nullptr;
    std::vector<CSceneVehicleMaterialRemapIndex> materialRemap_;
    std::array<SEventSlot, EVehicleEvent_Count> vehicleEvents_{};
    SWaterState water_;
    bool updateAsync_ = true;
    bool networked_ = false;
    // Only a restored clone changes these three.
    u32 predictionDelayTicks_ = 0;
    std::optional<SStateSampleWindow> stateSampleWindow_;
    float asyncPeriodSeconds_ = 0.0f;
};

#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmSpring.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpusId.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/CSceneVehicle.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCarEnums.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarState.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "engine/vehicle/car/CSceneVehicleCarWheelSurfaceObserver.h"
#include "engine/vehicle/car/CarHandlingRules.h"

#include <array>
#include <bit>
#include <vector>

class CHmsCorpus;
class CHmsPhysicalContact;
class CHmsSoundSource;
class CPlugSolid;
class CPlugTree;
class CSceneSoundSource;
class CSceneVehicleCarTuning;
class CSceneVehicleStruct;

// The car: the vehicle the simulation drives. Its state is one record of
// plain nested records plus its list of wheels; a runtime clone copies all
// of it, so a car can be rewound or handed to another car of the same shape.
// Its bindings (structure, turbo sound, observer, tunings, materials) are
// borrowed and never cloned.
class CSceneVehicleCar : public CSceneVehicle {
public:
    using SControls = scene_vehicle_car::SControls;
    using SControlInput = scene_vehicle_car::SControlInput;
    using SConditionState = scene_vehicle_car::SConditionState;
    using SFeedback = scene_vehicle_car::SFeedback;
    using STurbo = scene_vehicle_car::STurbo;
    using SAirControl = scene_vehicle_car::SAirControl;
    using SContacts = scene_vehicle_car::SContacts;
    using SRadiusSteeringState = scene_vehicle_car::SRadiusSteeringState;
    using SSlipMemoryState = scene_vehicle_car::SSlipMemoryState;
    using SGearedDriveState = scene_vehicle_car::SGearedDriveState;
    using SForceAccumulators = scene_vehicle_car::SForceAccumulators;
    using SIntegration = scene_vehicle_car::SIntegration;
    using SEngine = scene_vehicle_car::SEngine;
    using SDynaPart = scene_vehicle_car::SDynaPart;
    using SVehicleCarState = scene_vehicle_car::SVehicleCarState;
    using SFrameHistory = scene_vehicle_car::SFrameHistory;
    using SSimulationWheel = scene_vehicle_car::SSimulationWheel;
    using ETurboType = scene_vehicle_car::ETurboType;
    using enum scene_vehicle_car::ETurboType;
    using LegacyForceRequest = scene_vehicle_car::LegacyForceRequest;
    using GearedWheelSideForceResult = scene_vehicle_car::GearedWheelSideForceResult;
    using OpposingLongitudinalResult = scene_vehicle_car::OpposingLongitudinalResult;
    using DirtSlideForces = scene_vehicle_car::DirtSlideForces;
    using SteeringTorqueResult = scene_vehicle_car::SteeringTorqueResult;
    using Model6ForceState = scene_vehicle_car::Model6ForceState;

    static constexpr u32 DynaPartCount = 4;
    // The handling reads wheels 0 to 3 (front left, front right, rear right,
    // rear left); a definition with another count builds no wheels.
    static constexpr u32 SimulationWheelCount = 4;
    static constexpr u32 NoWheel = 0xFFFFFFFFu;
    static constexpr u32 s_TurboRoulettePeriodMs = 1000;
    // 1000 km/h in m/s.
    static constexpr float DefaultLinearSpeedCap = std::bit_cast<float>(0x438AE38Eu);

    // The car's whole dynamic state.
    struct RuntimeClone {
        CSceneVehicle::RuntimeClone vehicle;
        std::vector<SSimulationWheel> wheels;
        SControls controls;
        SFeedback feedback;
        float linearSpeedCap = DefaultLinearSpeedCap;
        SIntegration integration;
        SFrameHistory frameHistory;
        SEngine engine;
        float reverseGearSpeedThreshold = 10.0f;
        STurbo turbo;
        SAirControl airControl;
        SContacts contacts;
        SRadiusSteeringState radiusSteering;
        SSlipMemoryState slipMemory;
        SGearedDriveState gearedDrive;
        u32 lastComputeForcesTick = 0;
        std::array<GmSpring<float>, DynaPartCount> dynaPartSprings{};
        SForceAccumulators forceAccumulators;
    };

    // A reset car: speed-blocked, without wheels.
    CSceneVehicleCar();
    // Detaches the physics item first.
    ~CSceneVehicleCar() override;

    // ---- virtual operations ----
    // The vehicle's, then the parameters from the tuning and the body's
    // angular speed limit.
    void OnEnterScene() override;
    void VehicleBlockSpeedSet(int isBlocked) override { integration_.speedBlocked = isBlocked != 0; }
    void VehicleBlockSpeed2Set(int isBlocked) override { integration_.speedBlockedSecondary = isBlocked != 0; }
    // Controls, history, turbo, steering and slip memories, impacts,
    // accumulators, wheels, engine and springs back to rest, in that order.
    void VehicleReset() override;
    // Builds the wheels from the bound vehicle structure and the solid.
    void VehicleInitFromSolid() override;
    // Wheel materials, body mass, centre of mass and inertia, and the two
    // values the geared drive and the engine cache from the tuning.
    void UpdateParamsFromTuning() override;
    // Sorts a contact into a wheel or a body contact (see the contacts file).
    void AbsorbContact(CHmsPhysicalContact& contact) override;
    void VehicleUpdateAsync() override;
    const SVehicleState& VehicleStateAsyncGet() const override { return frameHistory_.asyncCurrent; }
    const SVehicleState& VehicleStatePrevAsyncGet() const override { return frameHistory_.asyncPrevious; }
    u32 WheelGetCount() const override { return static_cast<u32>(wheels_.size()); }
    int WheelIsSliding(u32 wheelIndex) const override;
    // 0xFFFF without contact.
    u16 WheelGetContactMaterial(u32 wheelIndex) const override;
    const GmVec3& WheelGetAsyncGroundContactPos(u32 wheelIndex) const override;
    virtual void VehicleFreeWheelingSet(int isFreeWheeling) { controls_.forcedLowSpeedFriction = isFreeWheeling != 0; }
    virtual void OtherUpdateAsync() {}
    virtual void OtherVehicleForces() {}
    virtual void OtherVehiclePhysics() {}

    // ---- race ----
    void SetTurboRouletteTickOrigin(u32 tick) { turbo_.rouletteTickOrigin = tick; }
    // Switches the integration on and lifts both speed blocks.
    void BeginRaceSimulation();
    void EstablishRaceSpawnFrame(const GmIso4& frame);
    // Survive resets.
    void ConfigureSimulationLimits(float maximumLinearSpeed, float reverseTransitionSpeed);

    // ---- wheels and bindings ----
    // New wheels are default ones; surplus wheels are dropped.
    void SetWheelCount(u32 count);
    // For an index below the count.
    SSimulationWheel& WheelAt(u32 index) { return wheels_[index]; }
    const SSimulationWheel& WheelAt(u32 index) const { return wheels_[index]; }
    void BindVehicleStruct(CSceneVehicleStruct& vehicleStruct) { vehicleStruct_ = &vehicleStruct; }
    // The source plays through the given sound from then on.
    void BindTurboSound(CSceneSoundSource& source, CHmsSoundSource& sound);
    void BindWheelSurfaceObserver(CSceneVehicleCarWheelSurfaceObserver& observer) { wheelSurfaceObserver_ = &observer; }
    void ClearWheelSurfaceObserver() { wheelSurfaceObserver_ = nullptr; }
    // Null when none is bound.
    CSceneVehicleCarWheelSurfaceObserver* WheelSurfaceObserver() const noexcept { return wheelSurfaceObserver_; }
    // True without an observer.
    bool WheelSurfaceObserverPreservesDynamics() const noexcept;

    // ---- force application: every car force passes here, so the feedback sees it ----
    void AddVehicleForce(const GmVec3& force, const GmVec3& point);
    void AddVehicleCentralForce(const GmVec3& force);
    void AddVehicleTorque(const GmVec3& torque);
    void SetVehicleLinearSpeed(const GmVec3& speed);
    void SetVehicleAngularSpeed(const GmVec3& speed);
    void AddVehicleImpulse(const GmVec3& impulse);
    // Written straight into corpus 0's current dynamics state (local impulse
    // at a local point); nothing without dynamics.
    void AddVehicleImpulse(const GmVec3& impulseLocal, const GmVec3& pointLocal);
    void AccumulateCentralImpulse(const GmVec3& impulse) { SceneVehicleMath::Accumulate(forceAccumulators_.impulse, impulse); }

    // ---- wheel queries ----
    // NoWheel when no wheel's tree is that one (null matches a wheel without tree).
    u32 GetWheelFromSurfaceTree(const CPlugTree* tree) const;
    int IsGroundContact() const;
    // 1 when at least one wheel touches and every touching wheel is on the material.
    int IsAllWheelGroundContactId(EPlugSurfaceMaterialId materialId) const;
    // The first wheel on the material gives its peer's Z axis and corpus id;
    // 0 with the outputs untouched when none.
    int IsGroundContactId(EPlugSurfaceMaterialId materialId, GmVec3& outPeerAxis, CHmsCorpusId& outPeerCorpusId) const;
    int AreAllWheelsAirborne() const;
    // The top speed in km/h.
    float GetMaxSpeed() const;

    // ---- per-tick forces and handling ----
    // The force hook: wheels, engine, steering, the body-level forces, the
    // selected handling model, impacts, turbo and the feedback tail. A car
    // still speed-blocked, or without a water box, has its dynamics zeroed.
    void ComputeForces(float dt);
    // False while the water box is the null box: ComputeForces then freezes
    // the car every step.
    bool HasWaterBox() const { return !(WaterBoxLocal().halfExtents.x < 0.0f); }
    // Model 4 for radius steering, 5 for slip response, 6 for the geared
    // drive, the standard model 3 for every other value.
    void ComputeSelectedHandlingForces(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                       int& outSlipFlag, float& outSurfaceFeedback);
    void ComputeForcesModel3(const LegacyForceRequest& request, int& outSlipFlag, float& outSurfaceFeedback);
    void ComputeForcesModel4(const LegacyForceRequest& request, int& outSlipFlag, float& outSurfaceFeedback);
    void ComputeForcesModel5(const LegacyForceRequest& request, int& outSlipFlag, float& outSurfaceFeedback);
    void ComputeForcesModel6(const LegacyForceRequest& request, int& outSlipFlag, float& outSurfaceFeedback);
    const SSlipMemoryState& SlipMemory() const { return slipMemory_; }
    const SGearedDriveState& GearedDrive() const { return gearedDrive_; }
    const SRadiusSteeringState& RadiusSteering() const { return radiusSteering_; }

    // ---- the steps' adapters ----
    // The car as the shared handling steps see it (CSceneVehicleCarHandlingSteps.h).
    struct HandlingSteps;
    // The car as the shared geared-drive steps read and move it
    // (CSceneVehicleCarGearedDriveAdapters.h).
    struct GearedDriveRecords;
    struct GearedDriveWheels;
    struct GearedDriveBody;
    struct GearedDriveCurves;
    // The force computation's own steps and the records they move, for a
    // force path that takes some of them with other leaves
    // (CSceneVehicleCarForceSteps.h).
    struct ForceSteps;
    // The contact handler's steps (CSceneVehicleCarContactSteps.h), and the
    // handler on steps a caller keeps over several contacts.
    struct ContactSteps;
    template <typename Steps>
    void AbsorbContactWith(Steps& steps, CHmsPhysicalContact& contact);

    // ---- physics state sample ----
    // After the collision response of every physics step.
    void AfterContacts();

    // ---- controls and state ----
    SControlInput ControlInput() const;
    const SControls& Controls() const { return controls_; }
    // Into the controls and the current physics state.
    void ApplyControlInput(const SControlInput& input);
    SConditionState ConditionState() const;
    const SVehicleCarState& ReplayPhysicsState() const { return frameHistory_.physicsCurrent; }

    // ---- turbo roulette ----
    // 0, 0.5 or 1 by where the delta falls in the period; 0 for no period.
    static float GetRouletteValue01(u32 tickDelta, u32 period);
    // 1, 1.5 or 2.
    static float GetRouletteBoostFactorFromValue01(float value);
    float GetRouletteCurrentBoostFactor() const;
    const STurbo& Turbo() const { return turbo_; }

    // ---- runtime clone ----
    RuntimeClone CaptureRuntimeClone() const;
    // Reuses the clone's wheel list.
    void CaptureRuntimeClone(RuntimeClone& clone) const;
    // A clone fits a car with as many wheels.
    bool CanRestoreRuntimeClone(const RuntimeClone& clone) const noexcept;
    // Only after CanRestoreRuntimeClone. The car keeps its own wheel trees
    // and moves them to the restored poses.
    void RestoreRuntimeClone(const RuntimeClone& clone) noexcept;

protected:
    void HmsAfterContacts() override { AfterContacts(); }

    // Blends the presented state between the last two physics samples.
    void ComputeAsyncState();
    // Bounds the collision tree of the car's solid anew.
    void RefreshCollisionTree();

    // ---- wheels and suspension ----
    // The suspension at its rest absorb and the wheel's motion and contacts cleared.
    void WheelReset(SSimulationWheel& wheel);
    // The suspension force of a contacting wheel.
    void WheelAddForceToVehicle(SSimulationWheel& wheel);
    // The damper absorb and the wheel surface's pose.
    void WheelIntegrate(SSimulationWheel& wheel, float dt);
    // The same with the active tuning the caller holds
    // (CSceneVehicleCarWheelIntegrate.h).
    inline void WheelIntegrate(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning, float dt);
    // That step without telling the wheel surface observer.
    inline void IntegrateWheelSurface(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning, float dt);
    void WheelUpdateSpeedFromVehicleSpeed(SSimulationWheel& wheel, float vehicleForwardSpeed, float dt);

    // ---- powertrain and steering ----
    // Wheel visuals, suspension, engine, steering, collision tree: once per force computation.
    void IntegrateVehicle(float dt);
    void UpdateWheelVisualState(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning,
                                float vehicleForwardSpeed, float dt, float visualSpeedDenominator);
    void UpdateCurrentSteering(const CSceneVehicleCarTuning& tuning, float dt);
    void EngineIntegrate(float input, float dt);
    void IntegrateLegacyEngine(const CSceneVehicleCarTuning& tuning, float input, float dt, bool blocked);
    void IntegrateGearedEngine(const CSceneVehicleCarTuning& tuning, float dt, bool inputActive, bool blocked);
    // The engine speed into [0, engineInputMax]; NaN gives the maximum.
    void ClampEngineInput();
    float TransmissionWeightedSpeed() const;

    // ---- contacts ----
    // Records a wheel contact; also the way of fake contacts.
    void WheelAbsorbContact(SSimulationWheel& wheel, CHmsPhysicalContact& contact);
    // Ground-texture bumps under wheels on materials with a fake-contact bitmap.
    void CreateFakeContacts();
    // Whether CreateFakeContacts would do more than read the body's speed:
    // the first touching wheel's material has a fake-contact bitmap.
    bool FakeContactsMayApply() const;

    // ---- impacts, turbo and feedback ----
    void UpdateImpactStates(const CSceneVehicleCarTuning& tuning);
    void ProcessTurboContacts(const CSceneVehicleCarTuning& tuning, u32 tick);
    void UpdateTurbo(u32 tick);
    void EnableTurbo(u32 tick, u32 duration, float impulseScale, ETurboType turboType, CHmsCorpusId sourceCorpusId);
    void SaveAndClearAccumulatedFeedback(GmVec3& savedForce, GmVec3& savedImpulse);
    void UpdateFeedbackTail(const CSceneVehicleCarTuning& tuning, float dt, const GmVec3& linearSpeed,
                            const GmVec3& savedForce, const GmVec3& savedImpulse, float surfaceFeedback);
    void ClearWheelContactScratch();
    void ResetPerTickContactFeedback();

    // ---- body-level forces of the force computation ----
    void HmsComputeForces(float dt) override { ComputeForces(dt); }
    // The engine clock; 0 without a current command-buffer core.
    static u32 EngineTick();
    void SetZeroDynamics();
    void UpdateDynaParamsForGroundContact(const CSceneVehicleCarTuning& tuning, int isGroundContact);
    void ApplyFrictionForces(const GmVec3& speed);
    void ClampLinearSpeed(GmVec3& linearSpeed);
    // Zeros when no wheel touches.
    void ComputeVehicleGroundMaterialVals(CSceneVehicleMaterial::SBlendableVals& out, int& hasMaterial) const;
    void GetSlopeAdherence(const GmVec3& normal, float& outFirst, float& outSecond) const;
    float ComputeVisualSteerYaw(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed) const;
    // 1 when any wheel touches; the output becomes 1 when a touching wheel kills side speed.
    int ScanWheelSideSpeedKillContacts(int& hasSideSpeedKillContact) const;
    void UpdateLowSpeedFeedback(const CSceneVehicleCarTuning& tuning, int hasAnyContact);
    void KillSideSpeedForTaggedContact(const CSceneVehicleCarTuning& tuning, int hasSideSpeedKillContact,
                                       GmVec3& linearSpeed);
    void ComputeAirControl(const GmVec3& angularSpeed, u32 tick, int isGroundContact, int resetMemory);
    void ApplySpecialContactResponse(const CSceneVehicleCarTuning& tuning, const GmVec3& currentForce, u32 tick,
                                     int isGroundContact);

    // ---- handling building blocks ----
    // Null when the container or the remapped material is missing.
    const CSceneVehicleMaterial* GetWheelMaterial(const SSimulationWheel& wheel) const;
    const CSceneVehicleMaterial* VehicleMaterialFor(EPlugSurfaceMaterialId materialId) const;
    // The material's values; zeros without one.
    CSceneVehicleMaterial::SBlendableVals MaterialValsFor(EPlugSurfaceMaterialId materialId) const;
    // The same values where they are kept (all zero without a material).
    const CSceneVehicleMaterial::SBlendableVals& MaterialValsAt(EPlugSurfaceMaterialId materialId) const;
    CSceneVehicleMaterial::SBlendableVals WheelMaterialVals(const SSimulationWheel& wheel) const;
    int AllWheelsContactMaterial(EPlugSurfaceMaterialId materialId) const;
    void MarkAllWheelsSlipping();
    float ComputeSlippingWheelDriveScale(const CSceneVehicleCarTuning& tuning) const;
    void UpdateSlipMemory(u32 tick, int slipSeen);
    float ComputeSlipAccelerationBlend(const CSceneVehicleCarTuning& tuning, u32 tick, float limitTotal,
                                       float requestedTotal) const;
    // The wheel's side direction on its contact normal, turned by the steer
    // angle for a front wheel.
    static GmVec3 WheelContactSideAxis(const SSimulationWheel& wheel, float visualSteerYaw);
    float HalfWheelSpan(const SSimulationWheel& wheel) const;
    static bool IsPedalPressed(float pedal);
    bool IsTurboActive() const { return turbo_.type != ETurboType_Inactive; }
    float ActiveTurboScale() const { return scene_vehicle_car::ActiveTurboScale(turbo_); }
    float FreeWheelingDrive(float accel) const { return scene_vehicle_car::FreeWheelingDrive(turbo_, accel); }

    // ---- rules shared by the older models ----
    void SelectReverseGear(const GmVec3& linearSpeed);
    void ApplyWheelContactSideForce(const CSceneVehicleCarTuning& tuning, SSimulationWheel& wheel,
                                    const LegacyForceRequest& request, int& outSlipFlag);
    SteeringTorqueResult ApplyWheelSteeringTorque(const CSceneVehicleCarTuning& tuning, const SSimulationWheel& wheel,
                                                  const LegacyForceRequest& request);
    OpposingLongitudinalResult ComputeLegacyOpposingForce(const CSceneVehicleCarTuning& tuning,
                                                          const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                                          float forwardSpeed, int slipFlag) const;
    static float LimitLongitudinalForce(const CSceneVehicleCarTuning& tuning,
                                        const CSceneVehicleMaterial::SBlendableVals& materialVals, float forwardSpeed,
                                        float drive, float opposing);
    void ApplyGravityPitchCompensation(const CSceneVehicleCarTuning& tuning, const GmVec3& currentForce);
    void ApplyLongitudinalPitchTorque(const CSceneVehicleCarTuning& tuning, float longitudinal);

    // ---- model steps ----

    // ---- the geared drive ----
    GearedWheelSideForceResult ComputeGearedWheelSideForce(const CSceneVehicleCarTuning& tuning,
                                                           const SSimulationWheel& wheel,
                                                           const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                                           const GmVec3& linearSpeed, const GmVec3& angularSpeed,
                                                           float steerRamp, float dt);
    OpposingLongitudinalResult ComputeOpposingLongitudinalForce(const CSceneVehicleCarTuning& tuning,
                                                                const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                                                const GmVec3& linearSpeed, float driveForce, float frameY,
                                                                u32 tick, int slipFlag);
    float ComputeGearedDriveForce(const CSceneVehicleCarTuning& tuning,
                                  const CSceneVehicleMaterial::SBlendableVals& materialVals, const GmVec3& linearSpeed,
                                  u32 tick, int waterActive, float slipAccelMix);
    void UpdateGearDirection(const GmVec3& linearSpeed);
    int CanApplyDirtSlideForces() const;
    DirtSlideForces BuildDirtSlideForces(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed,
                                         const GmVec3& unitSpeed) const;

    // ---- burnouts ----
    void CaptureBurnoutReferenceFrame();
    int AdvanceBurnoutPhases(const CSceneVehicleCarTuning& tuning, u32 tick);
    float BurnoutDriveFade(const CSceneVehicleCarTuning& tuning, u32 tick) const;
    float BurnoutSideForceFade(const CSceneVehicleCarTuning& tuning, u32 tick) const;
    float BurnoutExitAcceleration(const CSceneVehicleCarTuning& tuning, u32 tick) const;
    void EnterCircularBurnout(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed, float visualSteerYaw);
    // The solid's centre of mass; zero without a solid.
    GmVec3 BodyCenterOfMass() const;

    // ---- water ----
    // Buoyancy, drag and splash; 1 while the car is in water.
    int ApplyWaterForces(const GmVec3& forceToSubtract);
    void ApplyWaterSplashImpulse(const CSceneVehicleCarTuning& tuning, const GmIso4& iso, const GmVec3& speed,
                                 float curveInput);

private:
    // The solid of the car's physics item, or null. Inline, as the corpus:
    // every step asks for them many times.
    CPlugSolid* VehicleSolid() const
    {
        const CHmsItem* item = HmsItem();
        return item != nullptr ? item->Solid() : nullptr;
    }
    // Corpus 0 of the car's physics item, or null.
    CHmsCorpus* VehicleCorpus() const
    {
        const CHmsItem* item = HmsItem();
        return item != nullptr ? item->CorpusAt(0) : nullptr;
    }

    CSceneVehicleStruct* vehicleStruct_ = nullptr;
    CSceneSoundSource* turboSoundSource_ = nullptr;
    CSceneVehicleCarWheelSurfaceObserver* wheelSurfaceObserver_ = nullptr;
    std::vector<SSimulationWheel> wheels_;
    SControls controls_;
    SFeedback feedback_;
    float linearSpeedCap_ = DefaultLinearSpeedCap;
    SIntegration integration_;
    SFrameHistory frameHistory_;
    SEngine engine_;
    float reverseGearSpeedThreshold_ = 10.0f;
    STurbo turbo_;
    SAirControl airControl_;
    SContacts contacts_;
    SRadiusSteeringState radiusSteering_;
    SSlipMemoryState slipMemory_;
    SGearedDriveState gearedDrive_;
    u32 lastComputeForcesTick_ = 0;
    std::array<SDynaPart, DynaPartCount> dynaParts_;
    SForceAccumulators forceAccumulators_;
};

/*
 * Converts a simulation clone into a flat fixed-capacity record and back. Encoding resets the
 * record and then fills the body, the vehicle and the race in turn, stopping at the first part
 * that does not fit. Decoding first checks the schema version and the stored counts, since the
 * decoders use those counts as bounds, and builds a separate clone that replaces the destination
 * at the end. The encode and decode functions mirror each other field by field, so a field added
 * to one side must be added to the other or it is lost on the round trip.
 */
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"

#include "simulation/gpu_layouts/CudaRaceStateConversion.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vantorel::simulation {

namespace cuda_candidate_state_conversion_detail {

using Result = CudaStateConversionResult;
using CarClone = CSceneVehicleCar::RuntimeClone;
using FrameState = scene_vehicle_car::SVehicleCarState;

// The springs are copied by the length of the source alone, in both directions, so differing
// counts would run past the end of the shorter array.
static_assert(CSceneVehicleCar::DynaPartCount == CudaDynaPartSpringCount);
// The vehicle events are copied by source length too; this pins the number of events the record is
// laid out for.
static_assert(CSceneVehicle::EVehicleEvent_Count == 2);

// Serves the two physics frames and the two async frames alike. It has to list the same fields as
// DecodeFrame.
CudaVehicleCarFrameState EncodeFrame(const FrameState& s)
{
    CudaVehicleCarFrameState f;
    f.forwardSpeed = s.forwardSpeed;
    f.sideSpeed = s.sideSpeed;
    f.steeringControl = s.steeringControl;
    f.lowSpeedGateA = s.lowSpeedGateA;
    f.lowSpeedGateB = s.lowSpeedGateB;
    f.turboActive = s.turboActive;
    f.turboProgressRatio = s.turboProgressRatio;
    f.wheelSpeedOverrideActive = s.wheelSpeedOverrideActive;
    f.surfaceFeedbackAccumulator = s.surfaceFeedbackAccumulator;
    f.feedbackSideSpringValue = s.feedbackSideSpringValue;
    f.feedbackForwardSpringValue = s.feedbackForwardSpringValue;
    f.feedbackRamp1 = s.feedbackRamp1;
    f.feedbackRamp0 = s.feedbackRamp0;
    f.corpusIso = s.corpusIso;
    f.vehicleEvent0Value = s.vehicleEvent0Value;
    f.waterSplashEventCounter = s.waterSplashEventCounter;
    f.localLinearSpeed = s.localLinearSpeed;
    f.materialFeedbackSpeed = s.materialFeedbackSpeed;
    f.materialFeedbackIntensity = s.materialFeedbackIntensity;
    f.engineInputMemory = s.engineInputMemory;
    f.airControlRefreshMemory = s.airControlRefreshMemory;
    // The enums travel as their numeric values, so renumbering an enumerator changes the meaning
    // of records already encoded.
    f.engineControlState = static_cast<u32>(s.engineControlState);
    f.shiftDirection = static_cast<u32>(s.shiftDirection);
    f.hasWheelContact = s.hasWheelContact;
    f.hasBodyContact = s.hasBodyContact;
    f.bodyContactVerticalAngle = s.bodyContactVerticalAngle;
    f.bodyContactZPositive = s.bodyContactZPositive;
    f.bodyContactHorizontalAngle = s.bodyContactHorizontalAngle;
    f.noGroundFrictionGuard = s.noGroundFrictionGuard;
    return f;
}

// The inverse of EncodeFrame. Flags that are compared with 0 come back as true for any nonzero
// number, not just for 1.
FrameState DecodeFrame(const CudaVehicleCarFrameState& f)
{
    FrameState s;
    s.forwardSpeed = f.forwardSpeed;
    s.sideSpeed = f.sideSpeed;
    s.steeringControl = f.steeringControl;
    s.lowSpeedGateA = f.lowSpeedGateA;
    s.lowSpeedGateB = f.lowSpeedGateB;
    s.turboActive = f.turboActive;
    s.turboProgressRatio = f.turboProgressRatio;
    s.wheelSpeedOverrideActive = f.wheelSpeedOverrideActive;
    s.surfaceFeedbackAccumulator = f.surfaceFeedbackAccumulator;
    s.feedbackSideSpringValue = f.feedbackSideSpringValue;
    s.feedbackForwardSpringValue = f.feedbackForwardSpringValue;
    s.feedbackRamp1 = f.feedbackRamp1;
    s.feedbackRamp0 = f.feedbackRamp0;
    s.corpusIso = f.corpusIso;
    s.vehicleEvent0Value = f.vehicleEvent0Value;
    s.waterSplashEventCounter = f.waterSplashEventCounter;
    s.localLinearSpeed = f.localLinearSpeed;
    s.materialFeedbackSpeed = f.materialFeedbackSpeed;
    s.materialFeedbackIntensity = f.materialFeedbackIntensity;
    s.engineInputMemory = f.engineInputMemory;
    s.airControlRefreshMemory = f.airControlRefreshMemory != 0;
    // The number is cast back as it stands, so the record has to hold a value that EncodeFrame
    // wrote from the same enum.
    s.engineControlState = static_cast<CSceneVehicleCarEngineControlState>(f.engineControlState);
    s.shiftDirection = static_cast<CSceneVehicleCarShiftDirection>(f.shiftDirection);
    s.hasWheelContact = f.hasWheelContact != 0;
    s.hasBodyContact = f.hasBodyContact != 0;
    s.bodyContactVerticalAngle = f.bodyContactVerticalAngle;
    s.bodyContactZPositive = f.bodyContactZPositive != 0;
    s.bodyContactHorizontalAngle = f.bodyContactHorizontalAngle;
    s.noGroundFrictionGuard = f.noGroundFrictionGuard != 0;
    return s;
}

// Writes the body and splits its pending collision replacements between a short inline list and an
// overflow list. With an inline capacity of 4, say, 6 replacements would be stored as 4 inline and
// 2 in the overflow, in their original order.
Result EncodeBody(const ReplayVehicleBody::RuntimeClone& body, CudaCandidateState& out)
{
    const std::vector<GmVec3>& replacements = body.pendingCollisionReplacements;
    // Tested before the copies below, which have no bound of their own. The split relies on this
    // capacity being no larger than the inline and overflow capacities together.
    if (replacements.size() > CudaCollisionReplacementCapacity) {
        return Result::CollisionReplacementOverflow;
    }
    CudaDynamicBodyState& state = out.body;
    EncodeCudaOptional(body.maxAngularSpeed, state.maxAngularSpeed);
    state.parameters = body.dynaParams;
    state.physicalParameters = body.physicalParameters;
    state.corpusLocalIso = body.corpusLocalIso;
    state.temporary = body.tempState;
    state.write = body.writeState;
    state.current = body.currentState;
    // When the list fits inline, this is its full size; the overflow count then comes out as 0 and
    // the second copy moves nothing.
    const u32 inlineCount = std::min<u32>(static_cast<u32>(replacements.size()), CudaCollisionReplacementInlineCapacity);
    state.collisionReplacements.count = inlineCount;
    std::copy(replacements.begin(), replacements.begin() + inlineCount, state.collisionReplacements.values);
    out.collisionReplacementOverflow.count = static_cast<u32>(replacements.size()) - inlineCount;
    std::copy(replacements.begin() + inlineCount, replacements.end(), out.collisionReplacementOverflow.values);
    state.dynamicActive = body.isDynamicActive;
    state.dynamicType = static_cast<u32>(body.dynamicType);
    return Result::Success;
}

// Divides the car's state between two records: vehicle takes the physics side, while
// vehiclePassthrough takes the async frames, the async wheel states and the settings around them.
// DecodeVehicle has to look for each field in the same record.
Result EncodeVehicle(const ReplayVehicleSimulation::RuntimeClone& source, CudaCandidateState& out)
{
    const CarClone& car = source.car;
    const std::vector<bool>& moved = source.wheelSurfaces.movedByUpdateSurface;
    // The loop below reads both lists with one wheel index, so their lengths must agree. A
    // mismatch is reported as WheelOverflow, the same as too many wheels.
    if (car.wheels.size() > CudaWheelCapacity || moved.size() != car.wheels.size()) {
        return Result::WheelOverflow;
    }
    CudaVehicleState& vehicle = out.vehicle;
    CudaVehiclePassthroughState& passthrough = out.vehiclePassthrough;
    vehicle.mobil = car.vehicle.mobil;
    std::copy(car.vehicle.vehicleEvents.begin(), car.vehicle.vehicleEvents.end(), vehicle.vehicleEvents);
    vehicle.water = car.vehicle.water;
    passthrough.updateAsync = car.vehicle.updateAsync;
    passthrough.networked = car.vehicle.networked;
    passthrough.predictionDelayTicks = car.vehicle.predictionDelayTicks;
    EncodeCudaOptional(car.vehicle.stateSampleWindow, passthrough.stateSampleWindow);
    passthrough.asyncPeriodSeconds = car.vehicle.asyncPeriodSeconds;
    vehicle.wheels.count = static_cast<u32>(car.wheels.size());
    // Wheels keep their order, and index w means the same wheel in both records. Slots from the
    // wheel count upwards are not written here.
    for (u32 w = 0; w < car.wheels.size(); ++w) {
        const CudaSimulationWheel& wheel = car.wheels[w];
        CudaWheelState& state = vehicle.wheels.values[w];
        state.killsLateralSpeedOnContact = wheel.killsLateralSpeedOnContact;
        state.axle = static_cast<u32>(wheel.axle);
        state.rollingRadius = wheel.rollingRadius;
        // The handler's two poses are stored but not the tree it is bound to, as a pointer would
        // mean nothing in a flat record.
        state.restPose = wheel.surfaceHandler.RestPose();
        state.currentPose = wheel.surfaceHandler.CurrentPose();
        state.forceApplicationPoint = wheel.forceApplicationPoint;
        state.realTime = wheel.realTimeState;
        state.previousPhysics = wheel.previousPhysicsState;
        state.currentPhysics = wheel.currentPhysicsState;
        state.surfaceMovedByUpdate = moved[w];
        passthrough.wheels[w].previousAsync = wheel.previousAsyncState;
        passthrough.wheels[w].currentAsync = wheel.asyncState;
    }
    vehicle.controls = car.controls;
    vehicle.feedback = car.feedback;
    vehicle.linearSpeedCap = car.linearSpeedCap;
    vehicle.integration = car.integration;
    // The physics frames go with the vehicle and the async frames with the passthrough record, so
    // one frame history ends up in two places.
    vehicle.frameHistory.physicsPrevious = EncodeFrame(car.frameHistory.physicsPrevious);
    vehicle.frameHistory.physicsCurrent = EncodeFrame(car.frameHistory.physicsCurrent);
    passthrough.asyncCurrent = EncodeFrame(car.frameHistory.asyncCurrent);
    passthrough.asyncPrevious = EncodeFrame(car.frameHistory.asyncPrevious);
    vehicle.engine = car.engine;
    vehicle.reverseGearSpeedThreshold = car.reverseGearSpeedThreshold;
    vehicle.turbo = car.turbo;
    vehicle.airControl = car.airControl;
    vehicle.contacts = car.contacts;
    vehicle.radiusSteering = car.radiusSteering;
    vehicle.slipMemory = car.slipMemory;
    vehicle.gearedDrive = car.gearedDrive;
    vehicle.lastComputeForcesTick = car.lastComputeForcesTick;
    std::copy(car.dynaPartSprings.begin(), car.dynaPartSprings.end(), vehicle.dynaPartSprings);
    vehicle.forceAccumulators = car.forceAccumulators;
    return Result::Success;
}

// Rebuilds the body and joins the two replacement lists into one. Both counts must have passed
// CheckDecodable, because they serve as pointer offsets into fixed arrays.
void DecodeBody(const CudaCandidateState& source, ReplayVehicleBody::RuntimeClone& body)
{
    const CudaDynamicBodyState& state = source.body;
    body.maxAngularSpeed = DecodeCudaOptional(state.maxAngularSpeed);
    body.dynaParams = state.parameters;
    body.physicalParameters = state.physicalParameters;
    body.corpusLocalIso = state.corpusLocalIso;
    body.tempState = state.temporary;
    body.writeState = state.write;
    body.currentState = state.current;
    const auto& inlineReplacements = state.collisionReplacements;
    const auto& overflow = source.collisionReplacementOverflow;
    // Assign drops whatever the list held, and the insert then appends the overflow. The inline
    // part has to come first to restore the original order.
    body.pendingCollisionReplacements.assign(inlineReplacements.values,
                                             inlineReplacements.values + inlineReplacements.count);
    body.pendingCollisionReplacements.insert(body.pendingCollisionReplacements.end(), overflow.values,
                                             overflow.values + overflow.count);
    body.isDynamicActive = state.dynamicActive != 0;
    body.dynamicType = static_cast<CHmsDyna::EDynamicType>(state.dynamicType);
}

// Reads the two vehicle records back into one clone. The wheel count must have passed
// CheckDecodable, since it sets the size of the lists and bounds the loop over the stored wheels.
void DecodeVehicle(const CudaCandidateState& source, ReplayVehicleSimulation::RuntimeClone& out)
{
    const CudaVehicleState& vehicle = source.vehicle;
    const CudaVehiclePassthroughState& passthrough = source.vehiclePassthrough;
    CarClone& car = out.car;
    car.vehicle.mobil = vehicle.mobil;
    std::copy(std::begin(vehicle.vehicleEvents), std::end(vehicle.vehicleEvents), car.vehicle.vehicleEvents.begin());
    car.vehicle.water = vehicle.water;
    car.vehicle.updateAsync = passthrough.updateAsync != 0;
    car.vehicle.networked = passthrough.networked != 0;
    car.vehicle.predictionDelayTicks = passthrough.predictionDelayTicks;
    car.vehicle.stateSampleWindow = DecodeCudaOptional(passthrough.stateSampleWindow);
    car.vehicle.asyncPeriodSeconds = passthrough.asyncPeriodSeconds;
    // The wheel list and the moved flags get the same length, so the clone meets the condition
    // that EncodeVehicle checks and can be encoded again.
    car.wheels.assign(vehicle.wheels.count, CudaSimulationWheel{});
    out.wheelSurfaces.movedByUpdateSurface.assign(vehicle.wheels.count, false);
    for (u32 w = 0; w < vehicle.wheels.count; ++w) {
        const CudaWheelState& state = vehicle.wheels.values[w];
        CudaSimulationWheel& wheel = car.wheels[w];
        // The record carries no tree, so the decoded wheel is explicitly bound to none and has
        // just its poses.
        wheel.surfaceHandler.BindTree(nullptr);
        wheel.surfaceHandler.SetRestPose(state.restPose);
        wheel.surfaceHandler.SetCurrentPose(state.currentPose);
        wheel.killsLateralSpeedOnContact = state.killsLateralSpeedOnContact != 0;
        wheel.axle = static_cast<VehicleWheelAxle>(state.axle);
        wheel.rollingRadius = state.rollingRadius;
        wheel.forceApplicationPoint = state.forceApplicationPoint;
        wheel.realTimeState = state.realTime;
        wheel.previousPhysicsState = state.previousPhysics;
        wheel.currentPhysicsState = state.currentPhysics;
        wheel.previousAsyncState = passthrough.wheels[w].previousAsync;
        wheel.asyncState = passthrough.wheels[w].currentAsync;
        // The flag lives outside the wheel, in a list of its own that is matched by index.
        out.wheelSurfaces.movedByUpdateSurface[w] = state.surfaceMovedByUpdate != 0;
    }
    car.controls = vehicle.controls;
    car.feedback = vehicle.feedback;
    car.linearSpeedCap = vehicle.linearSpeedCap;
    car.integration = vehicle.integration;
    car.frameHistory.physicsPrevious = DecodeFrame(vehicle.frameHistory.physicsPrevious);
    car.frameHistory.physicsCurrent = DecodeFrame(vehicle.frameHistory.physicsCurrent);
    car.frameHistory.asyncCurrent = DecodeFrame(passthrough.asyncCurrent);
    car.frameHistory.asyncPrevious = DecodeFrame(passthrough.asyncPrevious);
    car.engine = vehicle.engine;
    car.reverseGearSpeedThreshold = vehicle.reverseGearSpeedThreshold;
    car.turbo = vehicle.turbo;
    car.airControl = vehicle.airControl;
    car.contacts = vehicle.contacts;
    car.radiusSteering = vehicle.radiusSteering;
    car.slipMemory = vehicle.slipMemory;
    car.gearedDrive = vehicle.gearedDrive;
    car.lastComputeForcesTick = vehicle.lastComputeForcesTick;
    // The source length decides how much is copied; the assertion on the spring count at the top
    // keeps this within the clone's array.
    std::copy(std::begin(vehicle.dynaPartSprings), std::end(vehicle.dynaPartSprings), car.dynaPartSprings.begin());
    car.forceAccumulators = vehicle.forceAccumulators;
}

// Guards the decoders, which trust the stored counts. A count equal to its capacity passes, since
// it describes a full list; one more is refused with the result that names the list.
Result CheckDecodable(const CudaCandidateState& source)
{
    // The version comes first because the counts can be interpreted only when the record has the
    // expected layout.
    if (source.schemaVersion != CudaCandidatePhysicsState::SchemaVersion) {
        return Result::SchemaMismatch;
    }
    if (source.vehicle.wheels.count > CudaWheelCapacity) {
        return Result::WheelOverflow;
    }
    // Each part of the split list is held to its own capacity. Checking just the total would let a
    // large inline count read past the inline array.
    if (source.body.collisionReplacements.count > CudaCollisionReplacementInlineCapacity ||
        source.collisionReplacementOverflow.count > CudaCollisionReplacementOverflowCapacity) {
        return Result::CollisionReplacementOverflow;
    }
    // The race and stunt counts are checked here as well, before the record goes to
    // DecodeCudaRaceParts.
    if (source.race.checkpointSlotsPassed.count > CudaCheckpointSlotCapacity) {
        return Result::CheckpointOverflow;
    }
    if (source.stuntEvents.count > CudaStuntEventCapacity) {
        return Result::StuntEventOverflow;
    }
    return Result::Success;
}

}  // namespace cuda_candidate_state_conversion_detail

// Fills the destination in place, without a temporary. After a failure the record is reset and
// partly filled, so its contents may be used only when the result is Success.
CudaStateConversionResult EncodeCudaCandidateState(const ReplaySimulationInstanceClone& source, u32 validationSeed,
                                                   u64 controlCursor, u32 candidateId, u32 randomState,
                                                   CudaCandidateState* destination) noexcept
{
    using namespace cuda_candidate_state_conversion_detail;
    if (destination == nullptr) {
        return Result::InvalidArgument;
    }
    CudaCandidateState& out = *destination;
    // The later steps write list entries only up to their counts, so without this reset the slots
    // behind them would keep data from an earlier use of the record.
    ResetCudaRecord(out);
    // These four values come from the caller, not from the clone. Decoding gives back randomState
    // alone; the id, the seed and the cursor have no counterpart there.
    out.candidateId = candidateId;
    out.validationSeed = validationSeed;
    out.randomState = randomState;
    out.controlCursor = controlCursor;
    const ReplaySimulationRuntime::RuntimeClone& runtime = source.runtime;
    out.world.schemePeriodMs = runtime.world.schemePeriodMs;
    out.world.tickTimeMs = runtime.world.tickTimeMs;
    out.incrementalRespawnCount = source.incrementalRespawnCount;
    EncodeCudaOptional(runtime.finishTime, out.finishTime);
    out.firstStep = runtime.firstStep;
    out.stuntsEnabled = runtime.stuntsEnabled;
    // Each part runs only if the one before it succeeded, so the result names the first part that
    // did not fit.
    Result result = EncodeBody(runtime.body, out);
    if (result == Result::Success) {
        result = EncodeVehicle(runtime.vehicle, out);
    }
    if (result == Result::Success) {
        result = EncodeCudaRaceParts(source.race, out.race, out.stunts, out.stuntEvents);
    }
    return result;
}

// The inverse of EncodeCudaCandidateState. A refused record or a failed allocation leaves the
// destination unchanged.
CudaStateConversionResult DecodeCudaCandidateState(const CudaCandidateState& source,
                                                   ReplaySimulationInstanceClone* destination) noexcept
{
    using namespace cuda_candidate_state_conversion_detail;
    if (destination == nullptr) {
        return Result::InvalidArgument;
    }
    // Must come before the decoding steps, because DecodeBody and DecodeVehicle return nothing and
    // have no way to report a bad count.
    const Result checked = CheckDecodable(source);
    if (checked != Result::Success) {
        return checked;
    }
    // Filling the clone's vectors can throw, and an exception leaving a noexcept function ends the
    // program, so a failed allocation becomes a result instead.
    try {
        // The parts are gathered in a local clone and moved to the destination once they are
        // complete, so a failure halfway does not leave a mixture of old and new state.
        ReplaySimulationInstanceClone clone;
        clone.runtime.world.schemePeriodMs = source.world.schemePeriodMs;
        clone.runtime.world.tickTimeMs = source.world.tickTimeMs;
        DecodeBody(source, clone.runtime.body);
        DecodeVehicle(source, clone.runtime.vehicle);
        const Result race = DecodeCudaRaceParts(source.race, source.stunts, source.stuntEvents, clone.race);
        // The race part can still be refused after the body and the vehicle have been decoded; the
        // local clone is then simply discarded.
        if (race != Result::Success) {
            return race;
        }
        clone.incrementalRespawnCount = source.incrementalRespawnCount;
        clone.runtime.finishTime = DecodeCudaOptional(source.finishTime);
        clone.randomState = source.randomState;
        clone.runtime.firstStep = source.firstStep != 0;
        clone.runtime.stuntsEnabled = source.stuntsEnabled != 0;
        *destination = std::move(clone);
        return Result::Success;
    } catch (const std::bad_alloc&) {
        return Result::AllocationFailed;
    }
}

}  // namespace vantorel::simulation

// Every piece of host-and-device code of the kernels, called from device
// code, so that the CUDA compiler checks each one for the device side even
// before a kernel uses it.

#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmQuat.h"
#include "simulation/gpu_kernels/BodyIntegration.h"
#include "simulation/gpu_kernels/BodyReplacement.h"
#include "simulation/gpu_kernels/CandidateEditScript.h"
#include "simulation/gpu_kernels/CandidateConditionCar.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateInputs.h"
#include "simulation/search_arithmetic/CandidateMutation.h"
#include "simulation/gpu_kernels/CandidateRaceLines.h"
#include "simulation/gpu_kernels/CandidateScoring.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateTicks.h"
#include "simulation/gpu_kernels/CarForces.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/CoalescedEditEncoding.h"
#include "simulation/gpu_kernels/CompactSteeringGeneration.h"
#include "simulation/search_arithmetic/ConditionMachine.h"
#include "simulation/gpu_kernels/ContactResponse.h"
#include "simulation/gpu_kernels/PhysicsSubsteps.h"
#include "simulation/gpu_kernels/SearchBatchFinalization.h"
#include "simulation/gpu_kernels/SearchCandidateGeneration.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_kernels/SessionFacts.h"
#include "simulation/gpu_kernels/SlipResponseForces.h"
#include "simulation/gpu_kernels/SparseEditEncoding.h"
#include "simulation/gpu_kernels/StaticMeshQueries.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleAfterContacts.h"
#include "simulation/gpu_kernels/VehicleAirControl.h"
#include "simulation/gpu_kernels/VehicleBodyForces.h"
#include "simulation/gpu_kernels/VehicleFakeContacts.h"
#include "simulation/gpu_kernels/VehicleFeedback.h"
#include "simulation/gpu_kernels/VehicleGround.h"
#include "simulation/gpu_kernels/VehiclePowertrain.h"
#include "simulation/gpu_kernels/VehicleTurbo.h"
#include "simulation/gpu_kernels/VehicleWater.h"
#include "simulation/gpu_kernels/VehicleWheels.h"
#include "simulation/gpu_kernels/WaterZone.h"

namespace device_code_compiles {

using namespace vantorel::simulation;

__global__ void ElementaryFunctions(float* values)
{
    values[0] = binary32_portable::Sin(values[0]) + binary32_portable::Cos(values[1]) +
                binary32_portable::Sqrt(values[2]) + binary32_portable::Atan2(values[3], values[4]) +
                binary32_portable::Asin(values[5]) + binary32_portable::Acos(values[6]);
}

// The engine's math as the kernels call it.
__global__ void EngineMath(GmVec3* v, GmMat3* m, GmIso4* t, GmQuat* q, GmBoxAligned* b, int* flags)
{
    v[0].Mult(m[0]);
    v[0].Mult(t[0]);
    v[0].MultTranspose(m[0]);
    v[0].MultInverseIso4LocalForGmSurf(t[0]);
    v[0].TransformAndNormalizeDirectionForGmSurf(t[0], 1.0e-10f);
    v[0].LocalToWorldMat3SideAForSolveImpulse(m[0]);
    v[0].LocalToWorldMat3ForSolveImpulse(m[0]);
    v[1] = GmMath::NormalizeOr(v[0].Cross(v[1]), v[1], 1.0e-10f);
    v[2].x = v[0].PhysicsStep2LinearSpeedLength() + v[1].PhysicsStep2AngularSpeedLength();
    q[0].Normalize();
    m[0].Set(q[0]);
    q[1].Set(m[1]);
    m[1].SetTranspose(m[0]);
    m[1].MultTranspose(m[0]);
    m[1].SetUpVandDOV(v[0], v[1]);
    m[1].OrthoNormalize();
    m[2].SetBlend(m[0], m[1], v[2].x);
    t[0].SetInverse(t[1]);
    t[1].MultInverse(t[0]);
    t[1].SetBlend(t[0], t[1], v[2].y);
    t[2].ScaleRowsForGmSurf(v[2]);
    v[3] = t[2].InverseRotateTranslatedPointForGmSurf(v[3]);
    b[0].Mult(t[0]);
    b[1].Union(b[0]);
    b[2].AddValidPlugTreeBox(b[1]);
    flags[0] = b[0].TestInter(b[1]) + b[0].OverlapsOrientedRelativeTo(b[1], t[0], t[0].rotation.Absolute()) +
               static_cast<int>(b[2].LongestAxis());
}

__global__ void BodyStep(CudaCandidateState* state, CudaDynamicBodyState* body, float dt)
{
    gpu_kernels::BodyPreCollisionStep(*state, dt);
    gpu_kernels::BodyPreCollisionStep(*body, dt);
    gpu_kernels::CandidateReplacements{*state}.Add({dt, 0.0f, 0.0f});
    gpu_kernels::BodyPostCollisionStep(*state);
}

__global__ void Facts(const u8* configuration, const u8* scene, const CudaCandidatePhysicsState* branch, u32* out,
                      cuda_search_detail::DeviceSample* samples)
{
    const gpu_kernels::UploadedSessionFacts facts{configuration, scene};
    out[0] = static_cast<u32>(gpu_kernels::SearchCandidatePreflight(facts, *branch));
    out[1] = gpu_kernels::TuningFact<u32, offsetof(CudaVehicleTuning, handlingModel)>(facts);
    samples[0] = gpu_kernels::UnscoredSearchSample(1, 0);
}

__global__ void EllipsoidMesh(const GmIso4* pose, const GmVec3* radii, const gpu_kernels::FlatStaticMesh* mesh,
                              gpu_kernels::MeshContact* contacts, u32* count)
{
    gpu_kernels::MeshContactSink sink{contacts, 16};
    gpu_kernels::CollideEllipsoidWithStaticMesh(*pose, *radii, 0, *mesh, sink);
    gpu_kernels::CollideSphereWithStaticMesh(*pose, radii->x, 0, *mesh, sink);
    *count = sink.count;
}

__global__ void Curves(const CudaVehicleTuning* tuning, const CudaTuningCurveKey* keys, float* values)
{
    const gpu_kernels::TuningCurveView curve = gpu_kernels::CurveOf(*tuning, keys, CudaTuningCurveId::MaxSideFrictionFromSpeed);
    u32 key = 0;
    values[0] = gpu_kernels::SpeedCurveValue(curve, values[0]) + gpu_kernels::LinearSpeedCurveValue(curve, values[1]) +
                gpu_kernels::CurveValueOrArgument(curve, values[2], key) + gpu_kernels::MetresPerSecond(values[3]);
}

__global__ void Wheels(CudaVehicleState* car, const CudaVehicleTuning* tuning, const CudaTuningCurveKey* keys,
                       float* values)
{
    CudaWheelState& wheel = car->wheels.values[0];
    gpu_kernels::IntegrateSuspension(wheel, *tuning, values[0]);
    values[1] = 0.0f;
    gpu_kernels::SuspensionForce(wheel, *tuning, values[1]);
    gpu_kernels::UpdateWheelSpinSpeed(wheel, car->controls, car->gearedDrive, *tuning, values[2], values[0]);
    scene_vehicle_car::IntegrateWheelRealTimeState(wheel.realTime, values[0]);
    gpu_kernels::UpdateWheelVisualState(wheel, car->controls, car->gearedDrive, *tuning, keys, values[2], values[0],
                                        values[3]);
    gpu_kernels::UpdateCurrentSteering(car->controls, *tuning, values[0]);
}

__global__ void Engine(CudaVehicleState* car, const CudaVehicleTuning* tuning, const float* transmissionValues,
                       float* values)
{
    gpu_kernels::IntegrateEngine(*car, *tuning, transmissionValues, values[0], values[1]);
}

__global__ void Drive(CudaVehicleState* car, const CudaVehicleTuning* tuning, const CudaTuningCurveKey* keys,
                      const gpu_kernels::VehicleMaterialValues* material, float* values)
{
    const scene_vehicle_car::OpposingLongitudinalResult opposing =
        scene_vehicle_car::OpposingLongitudinalForce(car->controls, *tuning, *material, values[0], 0);
    CudaDynamicBodyState body;
    const gpu_kernels::VehicleForceFacts facts{tuning, keys, {}};
    gpu_kernels::SlipResponseCandidate view(*car, body, facts);
    const scene_vehicle_car::SlipResponseDrive drive = scene_vehicle_car::ComputeSlipResponseDrive(
        view, *tuning, gpu_kernels::SlipResponseCurves{*tuning, keys}, *material, values[0], 7,
        {1, values[1], values[2]});
    values[3] = scene_vehicle_car::LimitLongitudinalForce(*tuning, tuning->gearedDrive.reverseSpeedNorm, *material,
                                                          values[0], drive.driveForce, opposing.force);
}

__global__ void Ground(CudaVehicleState* car, const CudaVehicleTuning* tuning,
                       const gpu_kernels::VehicleMaterialTables* tables, const GmVec3* force, float* values)
{
    const gpu_kernels::GroundMaterial ground = gpu_kernels::GroundMaterialValues(*car, *tables);
    gpu_kernels::SlopeAdherence(*tuning, *force, values[0], values[1]);
    values[2] = gpu_kernels::VisualSteerYaw(*car, *tuning, values[3]) + ground.values.w;
    const gpu_kernels::WheelContactSummary summary = gpu_kernels::SummarizeWheelContacts(*car);
    gpu_kernels::UpdateLowSpeedFeedback(*car, *tuning, summary.anyContact);
}

__global__ void BodyForGround(CudaDynamicBodyState* body, const CudaVehicleTuning* tuning)
{
    gpu_kernels::UpdateBodyForGroundContact(*body, *tuning, true);
}

__global__ void Feedback(CudaVehicleState* car, const CudaDynamicBodyState* body, const CudaVehicleTuning* tuning,
                         const CudaTuningCurveKey* keys, GmVec3* saved, float* values)
{
    gpu_kernels::TakeAccumulatedFeedback(*car, saved[0], saved[1]);
    gpu_kernels::UpdateImpactStates(*car, *tuning);
    gpu_kernels::UpdateFeedbackSurfaceAndRamps(*car, *tuning, keys, values[0], values[1], values[2]);
    gpu_kernels::UpdateFeedbackSprings(*car, values[0], saved[0], saved[1]);
    gpu_kernels::ClearWheelContactScratch(*car);
    gpu_kernels::UpdateScaledCurrentForce(*car, *body, *tuning);
    gpu_kernels::ResetPerTickContactFeedback(*car);
}

__global__ void Water(CudaVehicleState* car, CudaDynamicBodyState* body, const CudaVehicleTuning* tuning,
                      const CudaTuningCurveKey* keys, const CudaWaterGrid* grid, const u8* cells, const u8* planes,
                      const GmVec3* force, int* floats)
{
    const gpu_kernels::WaterZone zone = gpu_kernels::MakeWaterZone(*grid, cells, planes, 4, 1);
    floats[0] = gpu_kernels::ApplyWaterForces(*car, *body, *tuning, keys, zone, *force) ? 1 : 0;
}

__global__ void FakeContacts(CudaVehicleState* car, const CudaDynamicBodyState* body,
                             const gpu_kernels::VehicleMaterialTables* tables,
                             const gpu_kernels::FakeContactTexture* texture, GmVec3* speeds)
{
    gpu_kernels::CreateFakeContacts(*car, *body, *tables, *texture,
                                    [&](u32 wheel, const gpu_kernels::FakeGroundContact& contact) {
                                        speeds[wheel] = contact.localRelativeSpeed;
                                    });
}

__global__ void CarForcePass(CudaVehicleState* car, CudaDynamicBodyState* body,
                             const gpu_kernels::CarForceFacts* facts, float dt, u32 tick, u32* result)
{
    result[0] = static_cast<u32>(gpu_kernels::ComputeCarCorpusForces(*car, *body, *facts, dt, tick));
}

__global__ void AfterContacts(CudaVehicleState* car, const CudaDynamicBodyState* body,
                              const gpu_kernels::VehicleMaterialTables* tables)
{
    gpu_kernels::CarAfterContacts(*car, *body, *tables);
}

__global__ void Turbo(CudaVehicleState* car, const CudaVehicleTuning* tuning, u32 tick)
{
    gpu_kernels::ProcessTurboContacts(*car, *tuning, tick);
    gpu_kernels::UpdateTurbo(*car, tick);
}

__global__ void SlipResponse(CudaVehicleState* car, CudaDynamicBodyState* body,
                             const gpu_kernels::VehicleForceFacts* facts,
                             const gpu_kernels::VehicleForceRequest* request, float* values)
{
    int slip = 0;
    values[0] = gpu_kernels::ComputeSlipResponseForces(*car, *body, *facts, *request, 9, false, slip);
    gpu_kernels::AddVehicleForce(*car, *body, request->currentForce, request->linearSpeed);
    values[1] = gpu_kernels::LocalBodyForce(*body).x;
}

__global__ void BodyForces(CudaVehicleState* car, CudaDynamicBodyState* body, const CudaVehicleTuning* tuning,
                           const CudaTuningCurveKey* keys, GmVec3* speed)
{
    gpu_kernels::ApplyFrictionForces(*car, *body, *tuning, keys, *speed, 11);
    gpu_kernels::ClampLinearSpeed(*car, *body, *speed);
    gpu_kernels::KillSideSpeedForTaggedContact(*body, *tuning, true, *speed);
    gpu_kernels::ApplySpecialContactResponse(*car, *body, *tuning, *speed, 11, true);
}

__global__ void AirControl(CudaVehicleState* car, CudaDynamicBodyState* body, const CudaVehicleTuning* tuning,
                           const CudaTuningCurveKey* keys, const GmVec3* angular)
{
    gpu_kernels::ComputeAirControl(*car, *body, *tuning, keys, *angular, 13, false, false);
}

template <typename Inputs>
__device__ void DecodeAll(const cuda_search_detail::DeviceControlState& branch, const Inputs& inputs,
                          const CudaControlTick* baseline, u32 count, CudaControlTick* out)
{
    gpu_kernels::CandidateTickDecoder<Inputs> decoder(branch, inputs, {2600, 1000});
    for (u32 k = 0; k < count; ++k) {
        out[k] = decoder.Decode(baseline[k]);
    }
}

__global__ void CandidateTicks(cuda_search_detail::DeviceControlState* branch, const CudaSearchInputEvent* window,
                               u32 windowCount, const u32* offsets, const s32* values, const u32* anchors,
                               const CudaSearchInputEvent* edits, u32 editCount, const CudaControlTick* baseline,
                               u32 count, CudaControlTick* out)
{
    gpu_kernels::ApplyBranchControlEvent(*branch, window[0]);
    DecodeAll(*branch, gpu_kernels::CandidateInputList(window, windowCount), baseline, count, out);
    DecodeAll(*branch, gpu_kernels::CompactSteeringInputs(window, windowCount, offsets, values), baseline, count, out);
    DecodeAll(*branch, gpu_kernels::SparseEditedInputs(window, windowCount, anchors, edits, editCount), baseline, count,
              out);
    const auto storage = gpu_kernels::DivideCoalescedEditStorage(out, 4, editCount, windowCount, editCount % 2 == 0);
    DecodeAll(*branch,
              gpu_kernels::CoalescedEditedInputs(
                  window, windowCount, gpu_kernels::CoalescedCandidateEdits(storage, editCount % 2 == 0, threadIdx.x)),
              baseline, count, out);
}

__global__ void CompactSteering(const CudaSearchInputEvent* window, const u32* compact, u32 compactCount,
                                const CudaSearchModifierConfiguration* modifiers, u32 modifierCount, s32* values,
                                u32* changed, u64* words)
{
    *changed = gpu_kernels::GenerateCompactSteering(window, compact, compactCount, modifiers, modifierCount,
                                                    blockIdx.x, values) +
               (gpu_kernels::IsCompactSteeringInput(window[0], modifiers, modifierCount) ? 1u : 0u);
    gpu_kernels::MutationTwister engine = gpu_kernels::SeedMutationTwister(1, 2, 3);
    words[0] = gpu_kernels::DrawUniformBelow(engine, (u64{1} << 63) + 5);
    words[1] = gpu_kernels::DrawShuffleIndex(engine, 7) + static_cast<u64>(gpu_kernels::DrawInRange(engine, -3, 4)) +
               static_cast<u64>(gpu_kernels::DrawBetween(engine, -9, 9));
}

__global__ void CandidateMutation(const CudaSearchInputEvent* window, u32 windowCount,
                                  const CudaSearchModifierConfiguration* modifiers, u32 modifierCount,
                                  const double* weights, const cuda_search_detail::DeviceControlState* controls,
                                  CudaSearchInputEvent* inputs, CudaSearchInputEvent* scratch, u32* indices,
                                  u32 capacity, u32* records, u64* counts)
{
    const gpu_kernels::CandidateMutationSetup setup{window, windowCount, modifiers, modifierCount, weights,
                                                    gpu_kernels::BoundaryControlsOf(controls), 10};
    const gpu_kernels::CandidateMutationResult result = gpu_kernels::MutateCandidateInputs(
        setup, blockIdx.x, gpu_kernels::CandidateMutationBuffers{inputs, scratch, indices, capacity});
    counts[0] = result.built ? result.mutationCount + result.inputCount : 0;
    gpu_kernels::MutationTwister engine = gpu_kernels::SeedMutationTwister(1, 2, 3);
    engine.Store(records + threadIdx.x, blockDim.x);
    counts[1] = engine.Load(records + threadIdx.x, blockDim.x) ? engine() : 0;
}

__global__ void CandidateGeneration(gpu_kernels::SearchGenerationInputs in, gpu_kernels::SearchGenerationOutputs out)
{
    gpu_kernels::GenerateSearchCandidate(in, out, threadIdx.x);
}

__global__ void SparseEdits(const CudaSearchInputEvent* window, u32 windowCount, const CudaSearchInputEvent* list,
                            u32 listCount, u32* anchors, CudaSearchInputEvent* edits, u32 capacity, u8* written)
{
    *written = gpu_kernels::WriteSparseEdits(window, windowCount, list, listCount, anchors, edits, capacity) ? 1 : 0;
}

__global__ void EncodeEdits(cuda_search_detail::EncodeSearchCandidateEditsParameters parameters)
{
    gpu_kernels::EncodeSearchCandidateEdits(parameters, blockIdx.x * blockDim.x + threadIdx.x);
}

__global__ void FinalizeBatch(cuda_search_detail::FinalizeSearchBatchParameters parameters)
{
    gpu_kernels::FinalizeSearchBatch(parameters);
}

__global__ void CandidateCondition(const CudaSearchConditionInstruction* program, u32 count,
                                   const CudaCandidatePhysicsState* states, u8* holds)
{
    const gpu_kernels::ConditionCar previous = gpu_kernels::ConditionCarOf(states[0]);
    const gpu_kernels::ConditionCar current = gpu_kernels::ConditionCarOf(states[1]);
    *holds = gpu_kernels::CandidateConditionHolds(program, count, previous, current, {blockIdx.x, 1.0, 2.0, 3.0}) ? 1 : 0;
}

__global__ void Scoring(const CudaSearchEvaluatorConfiguration* evaluator, const CudaCandidateState* state,
                        const gpu_kernels::ScoredTick* ticks,
                        u32 count, cuda_search_detail::DeviceSample* samples)
{
    gpu_kernels::CandidateScoring scoring(*evaluator);
    const gpu_kernels::ScoredTick first = gpu_kernels::ScoredTickOf(*state, 10, 2600);
    scoring.Observe(0, first, first);
    for (u32 k = 1; k < count; ++k) {
        scoring.Observe(k - 1, ticks[k - 1], ticks[k]);
    }
    const bool maximise = gpu_kernels::MaximisesScore(evaluator->kind);
    if (gpu_kernels::ScoredOnDevice(evaluator->kind) && !scoring.SawNonFiniteMeasure() &&
        gpu_kernels::SampleBefore(maximise, scoring.Best(), samples[0])) {
        samples[0] = scoring.Best();
    }
}

struct TableValues {
    const double* scalars;
    const gpu_kernels::ConditionVector* vectors;

    __device__ bool IsVector(u32 value) const { return value < 8; }
    __device__ double Scalar(u32 value) const { return scalars[value]; }
    __device__ gpu_kernels::ConditionVector Vector(u32 value) const { return vectors[value]; }
};

__global__ void Condition(const CudaSearchConditionInstruction* program, u32 count, const double* scalars,
                          const gpu_kernels::ConditionVector* vectors, u8* holds)
{
    *holds = gpu_kernels::RunConditionProgram(program, count, TableValues{scalars, vectors}) ? 1 : 0;
}

__global__ void RaceLine(CudaRacePhysicsState* race, u32 blockId, u32 slot, u32* outcome)
{
    *outcome = static_cast<u32>(gpu_kernels::JudgeCandidateRaceContact(*race, BlockRaceRole::Checkpoint, blockId, true,
                                                                       slot, 10)) +
               static_cast<u32>(gpu_kernels::JudgeCandidateRaceContact(*race, BlockRaceRole::FinishLine, blockId,
                                                                       false, 0, 20));
}

__global__ void CarContacts(const GmIso4* location, gpu_kernels::CarShapeSet car, gpu_kernels::FlatStaticScene scene,
                            gpu_kernels::CarContactStorage storage, u32* count)
{
    *count = gpu_kernels::DetectCarStaticContacts(*location, car, scene, storage).count;
}

// Stages that say where each piece of the tick is called from.
struct TickStages {
    u32* calls;

    __device__ bool ComputeForces(CudaCandidateState&, float) { return ++calls[0] != 0; }
    const CudaSceneSurface* surfaces;
    const CudaSceneActor* actors;

    __device__ bool RespondToContacts(CudaCandidateState& state, const cuda::collision::CudaCollision* contacts,
                                      u32 count, gpu_kernels::CandidateRaceContactQueue& queue)
    {
        calls[1] += count;
        if (count != 0) {
            gpu_kernels::QueueRaceLineContact(queue, surfaces, actors, contacts[0], state.body);
        }
        return true;
    }
    __device__ bool AfterContacts(CudaCandidateState&) { return ++calls[2] != 0; }
};

__global__ void CandidateTick(CudaCandidateState* state, const CudaControlTick* tick, gpu_kernels::CandidateTickWork work,
                              const CudaSceneActor* actors, u32* calls)
{
    TickStages stages{calls, work.scene.surfaces, actors};
    const gpu_kernels::CandidateTickOutcome outcome = gpu_kernels::SimulateCandidateTick(*state, *tick, stages, work);
    calls[3] = static_cast<u32>(outcome.status) + outcome.substeps +
               gpu_kernels::PhysicsSubstepCount(1.0f, 2.0f, gpu_kernels::PhysicsTickSeconds(10), 0.3f);
}

__global__ void CandidateSetup(const u8* scene, const u8* configuration, const CudaCandidateState* branch,
                               CudaCandidateState* candidates, gpu_kernels::CandidateTickWork* work)
{
    gpu_kernels::StartCandidateState(candidates[threadIdx.x], *branch, 100, threadIdx.x);
    work->scene = gpu_kernels::PackedStaticScene(scene);
    const gpu_kernels::PackedCarShapes shapes = gpu_kernels::PackedCollisionShapes(configuration);
    work->shapes = shapes.shapes;
    work->shapeCount = shapes.count;
}

// The response with a handler on the static side, and without.
__global__ void ContactResponse(CudaCandidateState* state, const CudaVehicleTuning* tuning,
                                const CudaVehicleCollisionShape* shapes, gpu_kernels::StaticResponseScene scene,
                                const cuda::collision::CudaCollision* contacts, u32 count, u32* peers)
{
    const gpu_kernels::CarContactResponseResult result = gpu_kernels::RespondToCarStaticContacts(
        *state, *tuning, shapes, scene, contacts, count, [&](u32 index) { peers[index] = 1; });
    peers[count] = gpu_kernels::RespondToCarStaticContacts(*state, *tuning, shapes, scene, contacts, count).stoppedAt +
                   static_cast<u32>(result.status);
}

}  // namespace device_code_compiles

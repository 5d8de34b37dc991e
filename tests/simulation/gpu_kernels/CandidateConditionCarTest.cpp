/*
 * Checks that search conditions read the same values from an encoded candidate record as from the
 * reference session's view. A synthetic replay is advanced tick by tick; each state is captured,
 * encoded and turned into a ConditionCar by ConditionCarOf, while ReferenceCar builds its
 * counterpart from the view. The readers then take every value code from both, with the car of the
 * previous tick beside the current one. Hand-made records cover states the replay may not reach,
 * and a small condition program is evaluated on two ticks.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/gpu_kernels/CandidateConditionCar.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace candidate_condition_car_test {

using gpu_kernels_test::SameBits;
using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;

// The car as the sandbox's view of the reference session shows it to a
// condition.
kernels::ConditionCar ReferenceCar(const ReplaySimulationStateView& view)
{
    // Filled field by field from the view, without ConditionCarOf, so that a mistake there cannot
    // hide on both sides of the comparison.
    kernels::ConditionCar car;
    car.rotationX = view.frame.rotationQuaternion.x;
    car.rotationY = view.frame.rotationQuaternion.y;
    car.rotationZ = view.frame.rotationQuaternion.z;
    car.rotationW = view.frame.rotationQuaternion.w;
    const auto floats = [](const GmVec3& v) { return kernels::ConditionFloats{v.x, v.y, v.z}; };
    car.position = floats(view.frame.position);
    car.linearSpeed = floats(view.frame.linearSpeed);
    car.angularSpeed = floats(view.frame.angularSpeed);
    const CSceneVehicleCar::SConditionState& condition = view.condition;
    car.localSpeed = floats(condition.localSpeed);
    car.freeWheeling = condition.freeWheeling;
    car.lateralContact = condition.lateralContact;
    car.sliding = condition.sliding;
    car.gear = condition.gear;
    car.rpm = condition.rpm;
    car.turningRate = condition.turningRate;
    car.turboType = condition.turboType;
    car.turboBoostFactor = condition.turboBoostFactor;
    for (int i = 0; i < 4; ++i) {
        car.wheelContact[i] = condition.wheelGroundContact[static_cast<std::size_t>(i)];
        car.wheelSliding[i] = condition.wheelSliding[static_cast<std::size_t>(i)];
        car.wheelSurface[i] = condition.wheelSurface[static_cast<std::size_t>(i)];
    }
    // The checkpoint count belongs to the race part of the view, not to the car's condition state.
    car.checkpointCount = view.race.checkpointCount;
    return car;
}

// The synthetic replay on the reference session: at every tick every value
// code reads the same bits from the candidate record as from the view.
TEST(CandidateConditionCar, EveryCodeReadsTheReferenceViewsValueOverTheSyntheticReplay)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    std::string failure;
    auto run = gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
    ASSERT_TRUE(run.has_value()) << failure;
    // Lives until the end of the test, so that starting and advancing the session both happen
    // inside it.
    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<ReplayControlTick>& ticks = run->plan.ticks;
    // The session is started with the first tick before any advance. The loop then advances from
    // index 0, so that tick is run there as well.
    ASSERT_EQ(run->session->StartIncremental(run->definition, ticks.front(), run->validationSeed),
              ReplaySimulationRunResult::Success);
    auto record = std::make_unique<CudaCandidateState>();
    // Both start out as default cars, so on the first tick the codes that look at the previous car
    // compare equal defaults.
    kernels::ConditionCar previousReference;
    kernels::ConditionCar previousCandidate;
    // The same values go to both readers, so a difference can only come from the cars.
    const kernels::ConditionSearchValues search{12, 1.5, 0.25, 3.0};
    int touching = 0;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        // Advances by exactly one tick, so that the clone and the view taken below show the same
        // moment.
        ASSERT_EQ(run->session->AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        const auto clone = run->session->CaptureRuntimeClone();
        ASSERT_NE(clone, nullptr);
        ASSERT_EQ(EncodeCudaCandidateState(*clone, 0, index, 0, clone->randomState, record.get()),
                  CudaStateConversionResult::Success);
        const std::optional<ReplaySimulationStateView> view = run->session->CurrentState();
        ASSERT_TRUE(view.has_value());
        const kernels::ConditionCar reference = ReferenceCar(*view);
        const kernels::ConditionCar candidate = kernels::ConditionCarOf(*record);
        // Runs one past the last named code, so that an unknown code must read alike on both sides
        // too.
        for (u32 code = 0; code <= static_cast<u32>(CudaSearchConditionValue::CheckpointCount) + 1; ++code) {
            // Vector and scalar codes have separate readers, and each code must go to the one made
            // for its kind.
            if (kernels::IsConditionVectorCode(code)) {
                const kernels::ConditionVector a =
                    kernels::ReadConditionCarVector(code, previousCandidate, candidate);
                const kernels::ConditionVector b =
                    kernels::ReadConditionCarVector(code, previousReference, reference);
                ASSERT_TRUE(SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z))
                    << "tick " << index << " code " << code;
            } else {
                ASSERT_TRUE(SameBits(kernels::ReadConditionCarScalar(code, previousCandidate, candidate, search),
                                     kernels::ReadConditionCarScalar(code, previousReference, reference, search)))
                    << "tick " << index << " code " << code;
            }
        }
        // Counts ticks with the first wheel on the ground. A car in the air throughout would
        // compare mostly empty contact values.
        touching += reference.wheelContact[0] ? 1 : 0;
        // Replaced only after all codes have been read, since they need the car of the tick
        // before.
        previousReference = reference;
        previousCandidate = candidate;
    }
    EXPECT_GT(ticks.size(), 200u);
    EXPECT_GT(touching, 100);
}

// What the run may not reach: the roulette's factor, the low-speed gate's
// gear and a wheel off the ground.
TEST(CandidateConditionCar, TheRouletteTheGateAndAWheelInTheAirReadAsTheCarGivesThem)
{
    auto record = std::make_unique<CudaCandidateState>();
    CudaVehicleState& vehicle = record->vehicle;
    vehicle.turbo.type = scene_vehicle_car::ETurboType_Roulette;
    // With the roulette the factor comes from the phase, 0.3 + 1 = 1.3, and the impulse scale of 9
    // must be ignored. The same 9 is what the inactive type reports further down.
    vehicle.turbo.type2Phase = 0.3f;
    vehicle.turbo.impulseScale = 9.0f;
    // The gate overrides the gear: the car reports -1 although the index says 3, and 3 again once
    // the gate is off.
    vehicle.engine.useLowSpeedGateB = true;
    vehicle.engine.gearIndex = 3;
    // Makes indices 0 to 2 valid. The contact set on index 3 lies past the count and must not be
    // reported.
    vehicle.wheels.count = 3;
    vehicle.wheels.values[0].realTime.contactPresent = true;
    vehicle.wheels.values[0].realTime.slipping = true;
    vehicle.wheels.values[0].realTime.contactMaterial = static_cast<EPlugSurfaceMaterialId>(7);
    vehicle.wheels.values[1].realTime.slipping = true;
    vehicle.wheels.values[3].realTime.contactPresent = true;
    const kernels::ConditionCar car = kernels::ConditionCarOf(*record);
    // The sum is formed in double and then rounded to float, as the comparison is by bits and an
    // addition in float could round differently.
    EXPECT_TRUE(SameBits(car.turboBoostFactor, static_cast<float>(static_cast<double>(0.3f) + 1.0)));
    EXPECT_EQ(car.gear, -1);
    // Wheel 0 has contact and slips, which is enough for the whole car to count as sliding.
    EXPECT_TRUE(car.sliding);
    EXPECT_EQ(car.wheelSurface[0], 7);
    // Slipping in the air is no slide; the air has no surface.
    EXPECT_FALSE(car.wheelSliding[1]);
    // A wheel in the air and a wheel that does not exist read differently: 0xFFFF for the first, 0
    // for the second.
    EXPECT_EQ(car.wheelSurface[1], 0xFFFF);
    // A wheel the car does not have reports nothing.
    EXPECT_FALSE(car.wheelContact[3]);
    EXPECT_EQ(car.wheelSurface[3], 0);

    // The earlier car is a separate value, so the record has to be read again after it is changed.
    vehicle.turbo.type = scene_vehicle_car::ETurboType_Inactive;
    vehicle.engine.useLowSpeedGateB = false;
    EXPECT_EQ(kernels::ConditionCarOf(*record).turboBoostFactor, 9.0f);
    EXPECT_EQ(kernels::ConditionCarOf(*record).gear, 3);
}

// A program over the candidate's two ticks: speed above 10 km/h and the
// gear read from the current tick.
TEST(CandidateConditionCar, AProgramGatesOnTheCandidatesTicks)
{
    using Op = CudaSearchConditionOpcode;
    using Value = CudaSearchConditionValue;
    // Runs in postfix order: speed is read, converted to km/h and compared with 10, then the gear
    // is compared with 2, and the last instruction joins the two results. A speed of 3 m/s gives 3
    // * 3.6 = 10.8 and passes.
    const CudaSearchConditionInstruction program[] = {
        {Op::Scalar, Value::Speed, 0, 0, 0},    {Op::KilometersPerHour, Value::Speed, 0, 0, 0},
        {Op::Constant, Value::Speed, 10, 0, 0}, {Op::Greater, Value::Speed, 0, 0, 0},
        {Op::Scalar, Value::Gear, 0, 0, 0},     {Op::Constant, Value::Speed, 2, 0, 0},
        {Op::Equal, Value::Speed, 0, 0, 0},     {Op::LogicalAnd, Value::Speed, 0, 0, 0}};
    auto state = std::make_unique<CudaCandidateState>();
    state->vehicle.engine.gearIndex = 2;
    // Taken before the speed is set, so it differs from the moving car in speed alone and both
    // have gear 2.
    const kernels::ConditionCar still = kernels::ConditionCarOf(*state);
    state->body.current.linearSpeed = {3.0f, 0.0f, 0.0f};
    const kernels::ConditionCar moving = kernels::ConditionCarOf(*state);
    EXPECT_TRUE(kernels::CandidateConditionHolds(program, 8, still, moving, {}));
    // The last car passed is the current tick. With the two swapped the current speed is 0, so the
    // condition fails though the gear still matches.
    EXPECT_FALSE(kernels::CandidateConditionHolds(program, 8, moving, still, {}));
    // Now the speed still passes and only the gear fails, which shows that both halves are needed.
    state->vehicle.engine.gearIndex = 3;
    EXPECT_FALSE(kernels::CandidateConditionHolds(program, 8, still, kernels::ConditionCarOf(*state), {}));
}

}  // namespace candidate_condition_car_test

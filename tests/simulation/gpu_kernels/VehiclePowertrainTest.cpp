/*
 * Steps the reference engine and the kernels' engine once from the same drawn state and expects
 * the resulting engine records to match byte for byte. RandomGearTables fills the reference's
 * separate vectors and the kernels' shared value array with the same numbers; the test then draws
 * engine, speed and contacts into the car, copies them to the candidate and runs both. Shift
 * counts taken from the reference guard against draws that hardly change gear.
 */
#include "simulation/gpu_kernels/VehiclePowertrain.h"

#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace vehicle_powertrain_test {

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

// A hundredth, its half, its quarter and its third; the last has no short decimal form and is left
// to the division.
constexpr std::array<float, 4> Steps = {0.01f, 0.005f, 0.0025f, 0.01f / 3.0f};

using gpu_kernels_test::Draw;

// The gear tables drawn into both tunings: each of its own length, so that
// gears past a table's end read 0.
void RandomGearTables(Draw& draw, CSceneVehicleCarTuning& reference, CudaVehicleTuning& tuning,
                      std::vector<float>& values)
{
    // Cleared for each draw so that firstValue counts from 0 again.
    values.clear();
    CSceneVehicleCarTransmissionTuning& transmission = reference.gearedDrive.transmission;
    // The three arrays here are parallel: entry t gives the reference's vector, the kernels' slice
    // and the upper limit of the values for one table.
    std::vector<float>* tables[] = {&transmission.gearSpeedRatio, &transmission.upshiftThreshold,
                                    &transmission.downshiftThreshold};
    const CudaTransmissionArrayId ids[] = {CudaTransmissionArrayId::GearSpeedRatio,
                                           CudaTransmissionArrayId::UpshiftThreshold,
                                           CudaTransmissionArrayId::DownshiftThreshold};
    const float ranges[] = {3.0f, 1.2f, 0.8f};
    for (u32 t = 0; t < 3; ++t) {
        std::vector<float>& table = *tables[t];
        table.assign(draw.Below(7), 0.0f);
        CudaTransmissionArray& slice = tuning.gearedDrive.transmissionArrays[static_cast<u32>(ids[t])];
        // The slice starts where the values pushed so far end, so it must be set before the loop
        // below pushes more. Lengths of 4, 0 and 3 give the slices (0, 4), (4, 0) and (4, 3).
        slice.firstValue = static_cast<u32>(values.size());
        slice.valueCount = static_cast<u32>(table.size());
        for (float& value : table) {
            value = draw.Uniform(0.0f, ranges[t]);
            values.push_back(value);
        }
    }
}

// The engine of the reference car on its ground against the kernels' engine,
// over drawn engine states, speeds, contacts and gear tables: the shifts up
// and down, reverse, the cooldown and the airborne decay.
TEST(VehiclePowertrain, TheEngineStepEqualsTheReferenceEngineForTheModelsWithoutGearedDrive)
{
    vehicletest::CarOnGroundScene scene;
    scene.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
    CSceneVehicleCar& car = scene.Car();
    CSceneVehicleCarTuning& reference = scene.Tuning();
    CudaVehicleTuning tuning;
    std::vector<float> values;
    Draw draw{std::mt19937(59)};
    const CSceneVehicleCarHandlingModel models[] = {CSceneVehicleCarHandlingModel_Standard,
                                                    CSceneVehicleCarHandlingModel_Lateral,
                                                    CSceneVehicleCarHandlingModel_RadiusSteering,
                                                    CSceneVehicleCarHandlingModel_SlipResponse};
    std::array<int, 3> shifts{};  // up, down, into reverse
    for (int i = 0; i < 5000; ++i) {
        reference.handlingModel = models[draw.Below(4)];
        tuning.handlingModel = static_cast<u32>(reference.handlingModel);
        reference.engineSpeedNorm = draw.Uniform(20.0f, 90.0f);
        tuning.engineSpeedNorm = reference.engineSpeedNorm;
        RandomGearTables(draw, reference, tuning, values);

        scene_vehicle_car::SEngine& engine = Access::Engine(car);
        // Gears from -1 to 6, while a table holds at most 6 values and may be empty.
        engine.gearIndex = static_cast<s32>(draw.Below(8)) - 1;
        engine.useLowSpeedGateB = draw.Chance(0.2);
        // About half the draws have no cooldown. The rest run from slightly negative to beyond the
        // longest step, so a cooldown can be shorter than this step or outlast it.
        engine.shiftCooldown = draw.Chance(0.5) ? 0.0f : draw.Uniform(-0.01f, 0.05f);
        engine.engineInputMax = draw.Uniform(5000.0f, 12000.0f);
        engine.engineInputMemory = draw.Chance(0.1) ? draw.Uniform(-100.0f, 0.0f) : draw.Uniform(0.0f, 13000.0f);
        Access::GearedDrive(car).localSpeed = {draw.Uniform(-10.0f, 10.0f), draw.Uniform(-5.0f, 5.0f),
                                               draw.Uniform(-90.0f, 90.0f)};
        CudaVehicleState candidate;
        candidate.wheels.count = car.WheelGetCount();
        // Decided once for all wheels, because separate draws would seldom leave the whole car
        // without contact.
        const bool airborne = draw.Chance(0.3);
        for (u32 w = 0; w < car.WheelGetCount(); ++w) {
            bool& contact = Access::WheelAt(car, w).realTimeState.contactPresent;
            contact = !airborne && draw.Chance(0.7);
            candidate.wheels.values[w].realTime = Access::WheelAt(car, w).realTimeState;
        }
        candidate.gearedDrive = Access::GearedDrive(car);
        // This is a copy, whereas engine refers to the car's own record. The copy and gearBefore
        // must both be taken before the integration overwrites that record.
        candidate.engine = engine;
        const s32 gearBefore = engine.gearIndex;

        const float input = draw.Uniform(-1.0f, 1.0f);
        const float dt = Steps[draw.Below(static_cast<u32>(Steps.size()))];
        Access::EngineIntegrate(car, input, dt);
        kernels::IntegrateEngine(candidate, tuning, values.data(), input, dt);
        ASSERT_EQ(std::memcmp(&candidate.engine, &engine, sizeof(engine)), 0) << "draw " << i;

        // An upshift counts from gears above 0, so 1 to 2 counts and 0 to 1 does not. A downshift
        // has to end above 0: 3 to 2 counts here, while 1 to 0 goes to the third counter, which
        // takes arrivals at 0 from any other gear.
        shifts[0] += engine.gearIndex > gearBefore && gearBefore > 0 ? 1 : 0;
        shifts[1] += engine.gearIndex < gearBefore && engine.gearIndex > 0 ? 1 : 0;
        shifts[2] += engine.gearIndex == 0 && gearBefore != 0 ? 1 : 0;
    }
    for (int count : shifts) {
        EXPECT_GT(count, 50);
    }
}

}  // namespace vehicle_powertrain_test

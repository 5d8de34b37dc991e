/*
 * Runs the pad handling and the turbo step on a reference car and on a flat vehicle record from
 * equal inputs, then requires equal bytes. A round draws the tuning, the wheel contacts, a turbo
 * in progress and a tick, and writes them to both sides before either side runs. The car is reused
 * from round to round while the record is built anew, so whatever the two functions read has to be
 * set again or copied from the car.
 */
#include "simulation/gpu_kernels/VehicleTurbo.h"

#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

namespace vehicle_turbo_test {

using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

using gpu_kernels_test::Draw;

// The reference car on pads of every kind, both pad orientations, the same
// and other roulette pads, turbos running, ending and long over.
TEST(VehicleTurbo, ThePadsAndTheTurboStepEqualTheReference)
{
    vehicletest::CarOnGroundScene scene;
    scene.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
    CSceneVehicleCar& car = scene.Car();
    CSceneVehicleCarTuning& reference = scene.Tuning();
    CudaVehicleTuning tuning;
    Draw draw{std::mt19937(59)};
    const EPlugSurfaceMaterialId surfaces[] = {EPlugSurfaceMaterialId_Asphalt, EPlugSurfaceMaterialId_Turbo,
                                               EPlugSurfaceMaterialId_Turbo2, EPlugSurfaceMaterialId_TurboRoulette,
                                               EPlugSurfaceMaterialId_FreeWheeling};
    // Rounds counted by the turbo type they end with. The type is used directly as the index, so
    // it has to stay within 0 to 2.
    std::array<int, 3> types{};
    for (int i = 0; i < 5000; ++i) {
        tuning.turbo = {draw.Uniform(0.0f, 3.0f), draw.Uniform(0.0f, 3.0f), draw.Below(3000), draw.Below(3000)};
        reference.turbo.impulseScaleA = tuning.turbo.impulseScaleA;
        reference.turbo.impulseScaleB = tuning.turbo.impulseScaleB;
        reference.turbo.durationA = tuning.turbo.durationA;
        reference.turbo.durationB = tuning.turbo.durationB;

        // Ticks are unsigned: with at least 100000 here, the start tick below cannot fall under
        // 97001 and wrap, and the roulette origin stays behind the tick.
        const u32 tick = 100000 + draw.Below(5000);
        CudaVehicleState candidate;
        candidate.wheels.count = car.WheelGetCount();
        for (u32 w = 0; w < car.WheelGetCount(); ++w) {
            CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = Access::WheelAt(car, w).realTimeState;
            state.contactPresent = draw.Chance(0.5);
            state.contactMaterial = surfaces[draw.Below(5)];
            state.peerZAxisInCarLocal = {0.0f, 0.0f, draw.Chance(0.8) ? 1.0f : -1.0f};
            // The turbo's source is drawn from the same three ids, so a wheel often touches the
            // very pad the turbo came from.
            state.peerCorpusId = CHmsCorpusId::FromValue(draw.Below(3));
            candidate.wheels.values[w].realTime = state;
        }
        CSceneVehicleCar::STurbo turbo = Access::Turbo(car);
        turbo.type = static_cast<scene_vehicle_car::ETurboType>(draw.Below(3));
        turbo.startTick = tick - draw.Below(3000);
        // A turbo begun 2000 ticks ago with a length of 500 ended 1500 ticks ago; with a length of
        // 3500 it has 1500 left.
        turbo.endTick = turbo.startTick + draw.Below(4000);
        turbo.rouletteTickOrigin = draw.Below(100000);
        turbo.sourceCorpusId = CHmsCorpusId::FromValue(draw.Below(3));
        turbo.impulseScale = draw.Uniform(0.0f, 3.0f);
        turbo.type2Phase = draw.Chance(0.5) ? 0.5f : 0.0f;
        Access::EditRecords(car, [&](Access::Clone& clone) { clone.turbo = turbo; });
        // Cleared before the controls are copied, so a flag set in an earlier round cannot pass
        // for a result of this one.
        Access::Controls(car).forcedLowSpeedFriction = false;
        candidate.turbo = turbo;
        candidate.controls = Access::Controls(car);

        Access::ProcessTurboContacts(car, tick);
        Access::UpdateTurbo(car, tick);
        kernels::ProcessTurboContacts(candidate, tuning, tick);
        kernels::UpdateTurbo(candidate, tick);
        turbo = Access::Turbo(car);
        ASSERT_TRUE(SameBytes(candidate.turbo, turbo)) << i;
        ASSERT_TRUE(SameBytes(candidate.controls, Access::Controls(car))) << i;
        ++types[static_cast<u32>(turbo.type)];
    }
    for (int count : types) {
        EXPECT_GT(count, 300);
    }
}

}  // namespace vehicle_turbo_test

/*
 * Holds a compiled computation of a car's forces against the plain one by running both on two
 * scenes built alike and comparing state and status flags after each step. A tuning choice and a
 * setup function shape both scenes, a second function renews what a step uses up, and one helper
 * carries out the four steps for the tests that vary models, wheel modes, surfaces and edge
 * states. The last three tests look at the compiled curve sets themselves: when they still match
 * the tuning they were built from, and when they must be turned down until rebuilt or refreshed.
 */
#include "simulation/optimized_cpu/OptimizedCpuCompiledModel6Tuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleCurves.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/vehicle/car/CSceneVehicleCarWheelSurfaceObserver.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include "simulation/optimized_cpu/CompiledForceScene.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace optimized_cpu_compiled_vehicle_forces_test {

using compiled_force_test::Car;
using compiled_force_test::EditState;
using compiled_force_test::HandlingScene;
using compiled_force_test::TuningChoice;
using dodo::simulation::DeterministicExecutionScope;
using vantorel::simulation::OptimizedCpuCompiledModel6Tuning;
using vantorel::simulation::OptimizedCpuCompiledVehicleCurves;
using Access = OptimizedCpuVehicleForceAccess;

// Comparing bytes tells -0 from +0 and takes two identical NaNs as equal. It also covers any
// padding in T and stops at pointers, whose targets are not followed.
template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Relies on locals named expected and actual at the place of use. Being an EXPECT, a mismatch is
// reported by field name and the records after it are still compared.
#define EXPECT_SAME_RECORD(field) EXPECT_TRUE(SameBytes(expected.field, actual.field)) << #field

// Everything a force computation can change: the body's state, the car's
// whole runtime record, every wheel and the curves' interpolation modes.
void ExpectSameState(HandlingScene& reference, HandlingScene& compiled)
{
    const CHmsDyna::CHmsStateDyna& r = reference.body.dyna.CurrentState();
    const CHmsDyna::CHmsStateDyna& c = compiled.body.dyna.CurrentState();
    EXPECT_TRUE(SameBytes(r.force, c.force)) << "force";
    EXPECT_TRUE(SameBytes(r.torque, c.torque)) << "torque";
    EXPECT_TRUE(SameBytes(r.linearSpeed, c.linearSpeed)) << "linear speed";
    EXPECT_TRUE(SameBytes(r.angularSpeed, c.angularSpeed)) << "angular speed";

    const Car::RuntimeClone expected = reference.car->CaptureRuntimeClone();
    const Car::RuntimeClone actual = compiled.car->CaptureRuntimeClone();
    EXPECT_SAME_RECORD(controls);
    EXPECT_SAME_RECORD(feedback);
    EXPECT_SAME_RECORD(integration);
    EXPECT_SAME_RECORD(engine);
    EXPECT_SAME_RECORD(turbo);
    EXPECT_SAME_RECORD(airControl);
    EXPECT_SAME_RECORD(contacts);
    EXPECT_SAME_RECORD(radiusSteering);
    EXPECT_SAME_RECORD(slipMemory);
    EXPECT_SAME_RECORD(gearedDrive);
    EXPECT_SAME_RECORD(lastComputeForcesTick);
    EXPECT_SAME_RECORD(dynaPartSprings);
    EXPECT_SAME_RECORD(forceAccumulators);
    // A different wheel count ends this function before the wheels are indexed, but as with any
    // ASSERT in a helper, the caller carries on with its next step.
    ASSERT_EQ(expected.wheels.size(), actual.wheels.size());
    for (std::size_t i = 0; i < expected.wheels.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "wheel " << i);
        EXPECT_SAME_RECORD(wheels[i].realTimeState);
        EXPECT_SAME_RECORD(wheels[i].currentPhysicsState);
        EXPECT_SAME_RECORD(wheels[i].surfaceHandler.CurrentPose());
    }
    ASSERT_EQ(reference.curves.size(), compiled.curves.size());
    for (std::size_t i = 0; i < reference.curves.size(); ++i) {
        EXPECT_EQ(reference.curves[i].Interpolation(), compiled.curves[i].Interpolation()) << "curve " << i;
    }
}

// The function shapes a scene that is already tuned, before its first step. The name is more than
// a label: the test over all situations searches it for "air" and "leaving" to decide whether the
// wheels get ground contacts.
struct Situation {
    const char* name;
    std::function<void(HandlingScene&)> set;
};

std::vector<Situation> Situations()
{
    using namespace compiled_force_test;
    return {
        {"on the ground accelerating and steering",
         [](HandlingScene& s) {
             StartDriving(s, {1.5f, -0.2f, 18.0f});
             TouchGround(s);
             // The three controls are throttle, brake and steering: braking into reverse passes 0
             // and 1 for the first two.
             s.SetControls(1.0f, 0.0f, 0.6f);
         }},
        {"in the air",
         [](HandlingScene& s) {
             StartDriving(s, {0.5f, 3.0f, 25.0f});
             s.SetControls(1.0f, 0.0f, -0.4f);
         }},
        {"in water",
         [](HandlingScene& s) {
             StartDriving(s, {0.2f, -0.5f, 6.0f});
             TouchGround(s);
             Flood(s, 1.0f);
             s.SetControls(1.0f, 0.0f, 0.2f);
         }},
        {"sliding sideways",
         [](HandlingScene& s) {
             StartDriving(s, {14.0f, 0.0f, 9.0f});
             TouchGround(s);
             s.SetControls(0.3f, 0.0f, -1.0f);
             // Marks the wheels as slipping from the start, so the first step already runs in that
             // state and need not reach it first.
             EditState(*s.car, [](Car::RuntimeClone& c) {
                 for (auto& wheel : c.wheels) {
                     wheel.realTimeState.slipping = true;
                 }
             });
         }},
        {"braking into reverse",
         [](HandlingScene& s) {
             StartDriving(s, {0.1f, 0.0f, 1.5f});
             TouchGround(s);
             s.SetControls(0.0f, 1.0f, 0.3f);
         }},
        {"burning out on the spot",
         [](HandlingScene& s) {
             StartDriving(s, {0.3f, 0.0f, 2.0f});
             TouchGround(s);
             s.SetControls(1.0f, 0.0f, 0.8f);
             // The steps run at ticks 1000, 1010, 1020 and 1030, so a start at 990 puts the first
             // step 10 ticks into the burnout and the last one 40 ticks, if the phase lasts that
             // long.
             EditState(*s.car, [](Car::RuntimeClone& c) {
                 c.gearedDrive.burnoutPhase = CSceneVehicleCarBurnoutPhase_TimedSpin;
                 c.gearedDrive.burnoutStartTick = 990;
             });
         }},
        {"leaving the ground in a burnout",
         [](HandlingScene& s) {
             // No ground contact is given, and the word "leaving" in the name keeps the test from
             // adding it before each step, so the burnout state meets wheels in the air.
             StartDriving(s, {0.3f, 1.0f, 2.0f});
             s.SetControls(1.0f, 0.0f, 0.8f);
             EditState(*s.car, [](Car::RuntimeClone& c) {
                 c.gearedDrive.burnoutPhase = CSceneVehicleCarBurnoutPhase_TimedSpin;
                 c.gearedDrive.burnoutStartTick = 990;
             });
         }},
        {"free-wheeling with the turbo on",
         [](HandlingScene& s) {
             StartDriving(s, {0.0f, 0.0f, -0.5f});
             TouchGround(s);
             s.SetControls(0.7f, 0.0f, 0.0f);
             s.car->VehicleFreeWheelingSet(1);
             EditState(*s.car, [](Car::RuntimeClone& c) {
                 c.turbo.type = Car::ETurboType_Direct;
                 c.turbo.impulseScale = 2.0f;
             });
         }},
        {"above the engine's top speed",
         [](HandlingScene& s) {
             StartDriving(s, {0.0f, 0.0f, 90.0f});
             TouchGround(s);
             s.SetControls(1.0f, 0.0f, 0.05f);
         }},
        {"with the horizontal speed zeroed",
         [](HandlingScene& s) {
             StartDriving(s, {2.0f, -1.0f, 5.0f});
             TouchGround(s);
             EditState(*s.car, [](Car::RuntimeClone& c) { c.integration.zeroHorizontalSpeed = true; });
         }},
        {"steering at a crawl, where the steer angle's arcsine clamps",
         [](HandlingScene& s) {
             s.tuning.visual.wheelSpeedBase = 0.5f;
             StartDriving(s, {0.0f, 0.0f, 2.0f});
             TouchGround(s);
             s.SetControls(0.4f, 0.0f, 0.9f);
         }},
        {"without wheel integration",
         [](HandlingScene& s) {
             StartDriving(s, {1.0f, 0.0f, 8.0f});
             TouchGround(s);
             EditState(*s.car, [](Car::RuntimeClone& c) { c.integration.integrateWheels = false; });
         }},
        {"speed-blocked",
         [](HandlingScene& s) {
             StartDriving(s, {2.0f, -1.0f, 5.0f});
             s.car->VehicleBlockSpeedSet(1);
         }},
    };
}

using Setup = std::function<void(HandlingScene&)>;

// Runs the reference and the compiled computation side by side on two
// scenes built alike, for a few steps (contacts renewed before each), and
// holds every step's state and status flags against each other. The
// compiled curves are refreshed before each step, as the router does, and
// left out of one step, which then reads the curves themselves.
void ExpectCompiledMatchesReference(const TuningChoice& choice, const Setup& setup, const Setup& beforeStep = {})
{
    optimized_cpu_test::MxcsrGuard guard;
    DeterministicExecutionScope scope;
    // The comparison is meant for the SSE2 math path. The path is asked for while the scope is
    // active, and the run stops at once if another one is chosen.
    ASSERT_EQ(vantorel::simulation::SelectOptimizedCpuBinary32MathPathForActiveExecution(),
              vantorel::simulation::OptimizedCpuBinary32MathPath::X86Sse2);
    // One structure per scene keeps the feedback ramps apart. They are declared before the scenes
    // and so released after them, which keeps the structures alive as long as a scene can refer to
    // them.
    const CMwNodRef<CSceneVehicleStruct> structures[] = {MakeMwNod<CSceneVehicleStruct>(),
                                                         MakeMwNod<CSceneVehicleStruct>()};
    HandlingScene reference;
    HandlingScene compiled;
    for (HandlingScene* scene : {&reference, &compiled}) {
        compiled_force_test::BindFeedbackRamps(*scene, *structures[scene == &compiled ? 1 : 0], choice.curveMode);
        compiled_force_test::Tune(*scene, choice);
        scene->car->UpdateParamsFromTuning();
        // Setup comes after the tuning, so its edits to the tuning or the runtime state are in
        // place for the first step.
        setup(*scene);
    }
    OptimizedCpuCompiledModel6Tuning model6;
    const bool geared = choice.model == CSceneVehicleCarHandlingModel_GearedDrive;
    if (geared) {
        // Built from the compiled scene's own tuning, once and after setup, so that tuning values
        // changed in setup are taken in. It is not rebuilt between steps, so beforeStep must leave
        // its curves alone.
        ASSERT_TRUE(model6.TryBuild(compiled.tuning));
    }
    OptimizedCpuCompiledVehicleCurves curves;
    constexpr float dt = 0.01f;
    // The four steps mix the options of the compiled call: step 0 has compiled curves and no speed
    // reuse, steps 1 and 3 have curves and may reuse the speed, and step 2 has neither. State
    // carries over from step to step, so a difference made early on can still grow in the later
    // ones.
    for (u32 step = 0; step < 4; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        for (HandlingScene* scene : {&reference, &compiled}) {
            // The tick advances by 10 per step, to go with a dt of 0.01, and is set ahead of
            // beforeStep so that contacts are renewed at the new tick.
            scene->AtTick(1000 + 10 * step);
            if (beforeStep) {
                beforeStep(*scene);
            }
        }
        // Refreshing outside the measured calls keeps any flags it raises out of the comparison.
        curves.Refresh(compiled.tuning, &*structures[1]);
        const unsigned referenceFlags = optimized_cpu_test::FlagsLeftBy(optimized_cpu_test::kCleanMxcsr, [&] {
            reference.car->ComputeForces(dt);
        });
        const unsigned compiledFlags = optimized_cpu_test::FlagsLeftBy(optimized_cpu_test::kCleanMxcsr, [&] {
            // Without an observer the speed read before wheel integration may be reused.
            Access::ComputeForces(*compiled.car, compiled.body.dyna, dt, geared ? &model6 : nullptr, step % 2 == 1,
                                  nullptr, step == 2 ? nullptr : &curves);
        });
        // Checked without stopping, so a flag mismatch does not hide the state comparison that
        // follows.
        EXPECT_EQ(referenceFlags, compiledFlags);
        ExpectSameState(reference, compiled);
    }
}

const char* ModelName(CSceneVehicleCarHandlingModel model)
{
    switch (model) {
    case CSceneVehicleCarHandlingModel_Standard: return "standard";
    case CSceneVehicleCarHandlingModel_Lateral: return "lateral";
    case CSceneVehicleCarHandlingModel_RadiusSteering: return "radius steering";
    case CSceneVehicleCarHandlingModel_SlipResponse: return "slip response";
    default: return "geared drive";
    }
}

// Runs 5 models, 3 wheel modes, 2 curve modes and 13 situations, which makes 390 combinations of
// four steps each. A new situation adds 30 runs.
TEST(OptimizedCpuCompiledVehicleForces, EveryModelWheelModeAndSituationMatchesTheReference)
{
    const CSceneVehicleCarHandlingModel models[] = {
        CSceneVehicleCarHandlingModel_Standard, CSceneVehicleCarHandlingModel_Lateral,
        CSceneVehicleCarHandlingModel_RadiusSteering, CSceneVehicleCarHandlingModel_SlipResponse,
        CSceneVehicleCarHandlingModel_GearedDrive};
    const CSceneVehicleCarWheelForceMode modes[] = {CSceneVehicleCarWheelForceMode_DirectSpring,
                                                    CSceneVehicleCarWheelForceMode_FollowAbsorb,
                                                    CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse};
    const CFuncKeysReal::ERealInterp curveModes[] = {CFuncKeysReal::Linear, CFuncKeysReal::Constant};
    for (const CSceneVehicleCarHandlingModel model : models) {
        for (const CSceneVehicleCarWheelForceMode mode : modes) {
            for (const CFuncKeysReal::ERealInterp curveMode : curveModes) {
                for (const Situation& situation : Situations()) {
                    SCOPED_TRACE(testing::Message() << ModelName(model) << ", wheel mode " << mode << ", curves "
                                                    << (curveMode == CFuncKeysReal::Linear ? "linear" : "constant")
                                                    << ", " << situation.name);
                    // Contacts are scratch of one step: renewed as the collision response would.
                    const bool airborne = std::string(situation.name).find("air") != std::string::npos
                                          || std::string(situation.name).find("leaving") != std::string::npos;
                    ExpectCompiledMatchesReference({model, mode, curveMode}, situation.set, [airborne](HandlingScene& s) {
                        if (!airborne) {
                            compiled_force_test::TouchGround(s);
                        }
                    });
                }
            }
        }
    }
}

// Pads under some wheels start a turbo, a roulette turbo or the forced free
// wheeling on the compiled path as on the reference; every model, every step.
TEST(OptimizedCpuCompiledVehicleForces, TurboAndFreeWheelingPadsMatchTheReference)
{
    using PadsOnWheels = std::vector<std::pair<u32, EPlugSurfaceMaterialId>>;
    // Each pair is a wheel index and the material under that wheel. The second set puts two kinds
    // of turbo pad under wheels 0 and 2 in the same step, so both paths have to settle on the same
    // outcome.
    const PadsOnWheels padSets[] = {
        {{3, EPlugSurfaceMaterialId_Turbo}},
        {{0, EPlugSurfaceMaterialId_Turbo2}, {2, EPlugSurfaceMaterialId_Turbo}},
        {{1, EPlugSurfaceMaterialId_TurboRoulette}},
        {{2, EPlugSurfaceMaterialId_FreeWheeling}},
    };
    for (const CSceneVehicleCarHandlingModel model :
         {CSceneVehicleCarHandlingModel_Lateral, CSceneVehicleCarHandlingModel_SlipResponse,
          CSceneVehicleCarHandlingModel_GearedDrive}) {
        for (const PadsOnWheels& pads : padSets) {
            SCOPED_TRACE(testing::Message() << ModelName(model) << ", first pad " << pads.front().second);
            ExpectCompiledMatchesReference(
                {model},
                [](HandlingScene& s) {
                    compiled_force_test::StartDriving(s, {0.0f, 0.0f, 12.0f});
                    s.SetControls(1.0f, 0.0f, 0.1f);
                },
                [&pads](HandlingScene& s) {
                    compiled_force_test::TouchGround(s);
                    for (const auto& [wheel, material] : pads) {
                        s.Touch(wheel, material, {0.0f, 1.0f, 0.0f});
                    }
                });
        }
    }
}

// The steering assist torque of the geared drive rises as a sine up to the
// assist's full speed: each part of the ramp against the reference.
TEST(OptimizedCpuCompiledVehicleForces, GearedSteerAssistTorqueMatchesTheReferenceAcrossTheRamp)
{
    // 24.9 and 25.0 lie just below and on the same point, 40.0 lies well above it, and the small
    // speeds test the low end, so a comparison that is off at an edge of the ramp would show.
    const float speeds[] = {0.5f, 0.7f, 3.0f, 24.9f, 25.0f, 40.0f};
    for (const float speed : speeds) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        ExpectCompiledMatchesReference({CSceneVehicleCarHandlingModel_GearedDrive}, [speed](HandlingScene& s) {
            compiled_force_test::StartDriving(s, {0.0f, 0.0f, speed});
            compiled_force_test::TouchGround(s);
            s.SetControls(0.5f, 0.0f, 1.0f);
        }, compiled_force_test::TouchGround<HandlingScene>);
    }
}

// A feedback force shorter than the torque minimum gives no feedback torque;
// equal damper bounds read the modulation curve at 0; the gear-shift state
// drops the blended acceleration.
TEST(OptimizedCpuCompiledVehicleForces, GearedDriveEdgeStatesMatchTheReference)
{
    const Situation cases[] = {
        {"feedback force below the torque minimum",
         [](HandlingScene& s) {
             compiled_force_test::StartDriving(s, {1.0f, 0.0f, 10.0f});
             // A vector of length 0.001 is short but not zero, so the cut-off is reached through
             // its length and not through a missing force.
             EditState(*s.car, [](Car::RuntimeClone& c) { c.gearedDrive.scaledCurrentForce = {0.001f, 0.0f, 0.0f}; });
         }},
        {"equal damper bounds",
         [](HandlingScene& s) {
             compiled_force_test::StartDriving(s, {1.0f, 0.0f, 10.0f});
             // With both bounds equal the range between them is 0, so a position within it could
             // not be had by division.
             s.tuning.suspension.damperModulationMaxAbsorb = s.tuning.suspension.damperModulationMinAbsorb;
         }},
        {"shifting gear",
         [](HandlingScene& s) {
             compiled_force_test::StartDriving(s, {0.0f, 0.0f, 12.0f});
             EditState(*s.car, [](Car::RuntimeClone& c) {
                 c.gearedDrive.engineState = CSceneVehicleCarEngineControlState_GearShift;
             });
         }},
        {"a side-force scale of exactly 0",
         [](HandlingScene& s) {
             compiled_force_test::StartDriving(s, {3.0f, 0.0f, 10.0f});
             s.tuning.gearedDrive.lateralForceScale = 0.0f;
         }},
    };
    for (const Situation& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCompiledMatchesReference({CSceneVehicleCarHandlingModel_GearedDrive},
                                       [&c](HandlingScene& s) {
                                           c.set(s);
                                           s.SetControls(1.0f, 0.0f, 0.5f);
                                       },
                                       compiled_force_test::TouchGround<HandlingScene>);
    }
}

// The reference reads the geared drive's accel curve in its own mode; so
// does the compiled model, and leaves the mode as it found it.
TEST(OptimizedCpuCompiledVehicleForces, GearedDriveReadsALinearAccelCurveLinearly)
{
    ExpectCompiledMatchesReference({CSceneVehicleCarHandlingModel_GearedDrive,
                                    CSceneVehicleCarWheelForceMode_DirectSpring, CFuncKeysReal::Linear},
                                   [](HandlingScene& s) {
                                       compiled_force_test::StartDriving(s, {0.0f, 0.0f, 15.0f});
                                       s.SetControls(1.0f, 0.0f, 0.0f);
                                   },
                                   compiled_force_test::TouchGround<HandlingScene>);
}

// Each wheel's integration takes the tuning active when it runs: an
// observer that swaps in another suspension at the first wheel's surface
// update, and back at the last, gives the wheels between it, on both paths.
class TuningSwappingObserver final : public CSceneVehicleCarWheelSurfaceObserver {
public:
    // Points at the scene's own tuning and does not own it. It has to be set before the observer
    // is notified, since the last wheel's update dereferences it.
    CSceneVehicleCarTuning* first = nullptr;
    CSceneVehicleCarTuning other;
    u32 notifications = 0;

    bool PreservesVehicleDynamics() const noexcept override { return true; }
    void OnWheelSurfaceUpdated(CSceneVehicleCar& car, scene_vehicle_car::SSimulationWheel& wheel) override
    {
        ++notifications;
        // Wheels are told apart by address. The car needs at least two of them: with one, the
        // first branch would take the call and the original tuning would not come back.
        if (&wheel == &car.WheelAt(0)) {
            car.Tunings()->SetActiveTuning(other);
        } else if (&wheel == &car.WheelAt(car.WheelGetCount() - 1)) {
            car.Tunings()->SetActiveTuning(*first);
        }
    }
};

// A compiled path that fetched the tuning once per step would integrate the wheels in between with
// the wrong suspension and differ from the reference.
TEST(OptimizedCpuCompiledVehicleForces, AWheelIntegratesWithTheTuningActiveWhenItRuns)
{
    const CSceneVehicleCarWheelForceMode modes[] = {CSceneVehicleCarWheelForceMode_DirectSpring,
                                                    CSceneVehicleCarWheelForceMode_FollowAbsorb};
    for (const CSceneVehicleCarWheelForceMode mode : modes) {
        SCOPED_TRACE(testing::Message() << "wheel mode " << static_cast<int>(mode));
        TuningSwappingObserver observers[2];
        // The helper calls setup for the reference first and the compiled scene second, so
        // observer 0 belongs to the reference and observer 1 to the compiled scene. A third call
        // would run past the array.
        u32 bound = 0;
        ExpectCompiledMatchesReference({CSceneVehicleCarHandlingModel_Lateral, mode},
                                       [&](HandlingScene& s) {
                                           TuningSwappingObserver& observer = observers[bound++];
                                           observer.first = &s.tuning;
                                           // The wheel force mode and the suspension are copied
                                           // before the scaling, so within these fields the two
                                           // tunings differ in the three scaled coefficients
                                           // alone.
                                           observer.other.wheelForceMode = s.tuning.wheelForceMode;
                                           observer.other.suspension = s.tuning.suspension;
                                           observer.other.suspension.wheelSpringCoef *= 3.0f;
                                           observer.other.suspension.wheelRestDamperAbsorb *= 0.5f;
                                           observer.other.suspension.wheelAbsorbFollowCoef *= 0.25f;
                                           s.car->BindWheelSurfaceObserver(observer);
                                           compiled_force_test::StartDriving(s, {0.5f, -2.0f, 9.0f});
                                           s.SetControls(1.0f, 0.0f, 0.3f);
                                       },
                                       compiled_force_test::TouchGround<HandlingScene>);
        EXPECT_EQ(observers[0].notifications, observers[1].notifications);
        EXPECT_GT(observers[1].notifications, 0u);
        for (TuningSwappingObserver& observer : observers) {
            // The scenes were local to the helper and are gone, so the pointers to their tunings
            // are dropped.
            observer.first = nullptr;
        }
    }
}

// IsFor ties the build to the curve objects, their keys and their modes, for the curves that it
// compiled and no others.
TEST(OptimizedCpuCompiledModel6Tuning, BuildsOnlyWithEveryCurveAndTracksEachCurvesKeysAndMode)
{
    HandlingScene scene;
    compiled_force_test::Tune(scene, {CSceneVehicleCarHandlingModel_GearedDrive});
    OptimizedCpuCompiledModel6Tuning model6;
    ASSERT_TRUE(model6.TryBuild(scene.tuning));
    EXPECT_TRUE(model6.IsFor(scene.tuning));

    // An unbound curve refuses the build and keeps the built object usable.
    CSceneVehicleTuningCurve saved = scene.tuning.gearedDrive.burnout.rolloverFromSpeedCurve;
    scene.tuning.gearedDrive.burnout.rolloverFromSpeedCurve.Reset();
    EXPECT_FALSE(model6.TryBuild(scene.tuning));
    // The saved copy still refers to the same curve object, so putting it back makes the old build
    // match again without another TryBuild. A refused build keeps what was there before, whereas a
    // refused build of a single compiled tuning curve leaves nothing to rebind.
    scene.tuning.gearedDrive.burnout.rolloverFromSpeedCurve = saved;
    EXPECT_TRUE(model6.IsFor(scene.tuning));

    // Any of its curves' mode counts.
    CFuncKeysReal& rearGear = scene.tuning.gearedDrive.transmission.rearGearAccelFromSpeedCurve.Value();
    rearGear.SetInterpolation(CFuncKeysReal::Constant);
    EXPECT_FALSE(model6.IsFor(scene.tuning));
    // Setting the mode back is enough: the check compares the current mode and does not remember
    // that it changed in between.
    rearGear.SetInterpolation(CFuncKeysReal::Linear);
    EXPECT_TRUE(model6.IsFor(scene.tuning));

    // The curves the shared compiled curves follow are not its own.
    const CFuncKeysReal::Key keys[] = {{0.0f, 1.0f}, {10.0f, 2.0f}};
    scene.tuning.steering.driveTorqueFromSpeedCurve.Value().SetKeys(keys, CFuncKeysReal::Linear);
    scene.tuning.slipResponse.accelFromSpeedCurve.Value().SetInterpolation(CFuncKeysReal::Constant);
    EXPECT_TRUE(model6.IsFor(scene.tuning));

    // New keys on one curve.
    scene.tuning.suspension.damperAbsorbModulationCurve.Value().SetKeys(keys, CFuncKeysReal::Linear);
    EXPECT_FALSE(model6.IsFor(scene.tuning));

    HandlingScene other;
    compiled_force_test::Tune(other, {CSceneVehicleCarHandlingModel_GearedDrive});
    EXPECT_FALSE(model6.IsFor(other.tuning));

    // After a check that passed, a curve copied over with the same revision.
    ASSERT_TRUE(model6.TryBuild(scene.tuning));
    ASSERT_TRUE(model6.IsFor(scene.tuning));
    CFuncKeysReal& friction = scene.tuning.gearedDrive.burnout.rolloverFromSpeedCurve.Value();
    CFuncKeysReal twin;
    // Each SetKeys call moves the revision on, so the loop brings a fresh curve up to the revision
    // of the one it will replace. The check after it makes sure that the loop did not start beyond
    // that point.
    while (twin.StorageRevision() < friction.StorageRevision()) {
        twin.SetKeys(keys, friction.Interpolation());
    }
    ASSERT_EQ(twin.StorageRevision(), friction.StorageRevision());
    // The curve keeps its address and ends with the same revision number but other contents, so a
    // check by address and revision alone would still pass.
    friction = twin;
    EXPECT_FALSE(model6.IsFor(scene.tuning));
}

TEST(OptimizedCpuCompiledModel6Tuning, EachOfItsCurvesIsChecked)
{
    using Link = CSceneVehicleTuningCurve& (*)(CSceneVehicleCarTuning&);
    // Captureless lambdas convert to plain function pointers, each leading from a tuning to one
    // curve link. A curve added to the compiled model needs an entry in this list to be covered.
    const Link links[] = {
        [](CSceneVehicleCarTuning& t) -> CSceneVehicleTuningCurve& { return t.suspension.damperAbsorbModulationCurve; },
        [](CSceneVehicleCarTuning& t) -> CSceneVehicleTuningCurve& {
            return t.gearedDrive.burnout.rolloverLateralFromSpeedRatioCurve;
        },
        [](CSceneVehicleCarTuning& t) -> CSceneVehicleTuningCurve& {
            return t.gearedDrive.transmission.rearGearAccelFromSpeedCurve;
        },
        [](CSceneVehicleCarTuning& t) -> CSceneVehicleTuningCurve& { return t.gearedDrive.burnout.rolloverFromSpeedCurve; },
    };
    HandlingScene scene;
    compiled_force_test::Tune(scene, {CSceneVehicleCarHandlingModel_GearedDrive});
    OptimizedCpuCompiledModel6Tuning model6;
    ASSERT_TRUE(model6.TryBuild(scene.tuning));
    for (std::size_t i = 0; i < std::size(links); ++i) {
        SCOPED_TRACE(i);
        CSceneVehicleTuningCurve& link = links[i](scene.tuning);
        CFuncKeysReal& curve = link.Value();
        const CFuncKeysReal::ERealInterp mode = curve.Interpolation();
        curve.SetInterpolation(mode == CFuncKeysReal::Linear ? CFuncKeysReal::Constant : CFuncKeysReal::Linear);
        EXPECT_FALSE(model6.IsFor(scene.tuning)) << "mode";
        curve.SetInterpolation(mode);
        // Bound for the length of one check; the link lets go of it before it goes out of scope at
        // the end of the pass.
        CFuncKeysReal rebound;
        link.Bind(rebound);
        EXPECT_FALSE(model6.IsFor(scene.tuning)) << "another curve bound";
        link.Reset();
        EXPECT_FALSE(model6.IsFor(scene.tuning)) << "unbound";
        // The reference was taken before the link was bound elsewhere and names the curve itself,
        // so it remains valid after Reset. Binding it again restores the match without a rebuild.
        link.Bind(curve);
        EXPECT_TRUE(model6.IsFor(scene.tuning));
    }
}

// Each read checks its own curve: a mode change leaves a curve read in
// constant mode compiled, new keys or another curve leave neither, and the
// next refresh compiles what changed.
TEST(OptimizedCpuCompiledVehicleCurves, EachReadFollowsItsCurveUntilTheNextRefresh)
{
    using Curves = OptimizedCpuCompiledVehicleCurves;
    HandlingScene scene;
    compiled_force_test::Tune(scene, {CSceneVehicleCarHandlingModel_Lateral});
    const CSceneVehicleTuningCurve& accel = scene.tuning.slipResponse.accelFromSpeedCurve;
    Curves curves;
    // A null result means that there is no compiled curve to use for this read, which is the case
    // until the first refresh.
    EXPECT_EQ(curves.For(Curves::Acceleration, accel), nullptr) << "before any refresh";
    curves.Refresh(scene.tuning, nullptr);
    ASSERT_NE(curves.For(Curves::Acceleration, accel), nullptr);
    EXPECT_EQ(curves.For(Curves::FeedbackRamp0, CSceneVehicleTuningCurve{}), nullptr) << "unbound";

    accel.Value().SetInterpolation(CFuncKeysReal::Constant);
    // For needs the mode to match as well as the keys. A constant read does not depend on the
    // curve's own mode, so ForConstant still returns the compiled curve.
    EXPECT_EQ(curves.For(Curves::Acceleration, accel), nullptr) << "mode";
    EXPECT_NE(curves.ForConstant(Curves::Acceleration, accel), nullptr) << "mode, read constant";
    curves.Refresh(scene.tuning, nullptr);
    EXPECT_NE(curves.For(Curves::Acceleration, accel), nullptr) << "mode, refreshed";

    const CFuncKeysReal::Key keys[] = {{0.0f, 1.0f}, {10.0f, 2.0f}};
    // The mode stays constant this time, so the new keys alone must rule out both reads.
    accel.Value().SetKeys(keys, CFuncKeysReal::Constant);
    EXPECT_EQ(curves.For(Curves::Acceleration, accel), nullptr) << "keys";
    EXPECT_EQ(curves.ForConstant(Curves::Acceleration, accel), nullptr) << "keys, read constant";
    // Validity is kept per curve: the side friction curve was not touched and stays compiled.
    EXPECT_NE(curves.For(Curves::MaxSideFriction, scene.tuning.maxSideFrictionFromSpeedCurve), nullptr)
        << "another curve";
    curves.Refresh(scene.tuning, nullptr);
    EXPECT_NE(curves.For(Curves::Acceleration, accel), nullptr) << "keys, refreshed";

    HandlingScene other;
    compiled_force_test::Tune(other, {CSceneVehicleCarHandlingModel_Lateral});
    EXPECT_EQ(curves.For(Curves::Acceleration, other.tuning.slipResponse.accelFromSpeedCurve), nullptr)
        << "another tuning's curve";
    // A refresh with another tuning moves the same object over to that tuning's curves, with no
    // clear in between.
    curves.Refresh(other.tuning, nullptr);
    EXPECT_NE(curves.For(Curves::Acceleration, other.tuning.slipResponse.accelFromSpeedCurve), nullptr)
        << "another tuning, refreshed";
}

}  // namespace optimized_cpu_compiled_vehicle_forces_test

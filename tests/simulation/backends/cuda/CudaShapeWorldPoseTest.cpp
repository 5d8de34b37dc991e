/*
 * Checks the world pose that the certification kernel computes for a car shape. The kernel runs on
 * a HostTimelineDevice, and its pose must equal both the one PlaceCarShapes gives when called
 * directly and the one found by walking the engine's collision tree. The other tests cover
 * requests refused before any device work and a shape hierarchy that the placement itself rejects.
 */
#include "simulation/backends/cuda/CudaShapeWorldPose.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/backends/cuda/StartedCertificationRun.h"
#include "simulation/gpu_kernels/CarShapePoses.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"
#include "simulation/gpu_kernels/ReferenceShapePlacement.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleCollisionModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace cuda_shape_world_pose_test {

using namespace vantorel::simulation;
using cudatest::HostTimelineDevice;
using cudatest::ScriptedTimelineDevice;

// Stricter than comparing floats: +0 and -0 count as different, and a difference in the last bit
// is enough to fail.
bool SameBits(const GmIso4& a, const GmIso4& b)
{
    return std::memcmp(&a, &b, sizeof(GmIso4)) == 0;
}

// The engine's collision tree of the run's car with its wheels where the
// state has them, walked from the state's body location.
std::vector<gpu_kernels_test::ReferencePlacement> ReferencePoses(const ReplaySimulationDefinition& definition,
                                                                 const CudaCandidateState& state)
{
    ReplayVehicleCollisionModel tree;
    EXPECT_TRUE(tree.Build(definition.vehicle.collisionModel));
    for (u32 w = 0; w < state.vehicle.wheels.count; ++w) {
        // The wheels of the state and of the definition share an index, and the definition's
        // collision role leads from there to the wheel's shape in the tree.
        CPlugTree* shape = tree.Shape(definition.vehicle.wheels.wheels[w].collisionRole);
        EXPECT_NE(shape, nullptr);
        // EXPECT_NE does not leave the function, so this check keeps a missing shape from being
        // dereferenced.
        if (shape != nullptr) {
            shape->SetLocation(state.vehicle.wheels.values[w].currentPose);
        }
    }
    GmIso4 location;
    location.Set(state.body.current.rotation, state.body.current.position);
    std::vector<gpu_kernels_test::ReferencePlacement> placements;
    // The walk comes after the wheels are placed, as it reads the locations that the tree holds at
    // that moment.
    gpu_kernels_test::WalkReference(*tree.Tree(), location, true, placements);
    return placements;
}

// Every shape, at two places of the run with the wheels moved between: the
// pose the kernels' placement gives on the CPU and the engine's tree walk's,
// bit for bit.
TEST(CudaShapeWorldPose, OnTheHostDeviceEveryShapeStandsWhereTheReferenceCarsTreePutsIt)
{
    // Declared first and so destroyed last: the run, the direct placement, the tree walk and the
    // kernel all work inside this one scope.
    dodo::simulation::DeterministicExecutionScope scope;
    cudatest::StartedCertificationRun run;
    const std::span<const CudaVehicleCollisionShape> shapes = run.Shapes();
    ASSERT_GT(shapes.size(), 4u);
    for (int place = 0; place < 2; ++place) {
        const std::unique_ptr<CudaCandidateState> state = run.State();
        const std::vector<gpu_kernels_test::ReferencePlacement> reference =
            ReferencePoses(run.prepared.definition, *state);
        // Shapes and placements are paired by position alone, so differing sizes must stop the
        // test before reference[k] is read.
        ASSERT_EQ(reference.size(), shapes.size());
        std::vector<GmIso4> poses(shapes.size());
        std::vector<GmBoxAligned> boxes(shapes.size());
        std::vector<GmBoxAligned> bounds(shapes.size());
        GmIso4 location;
        location.Set(state->body.current.rotation, state->body.current.position);
        ASSERT_EQ(gpu_kernels::PlaceCarShapes(location,
                                              {shapes.data(), static_cast<u32>(shapes.size()),
                                               state->vehicle.wheels.values, state->vehicle.wheels.count},
                                              poses.data(), boxes.data(), bounds.data()),
                  gpu_kernels::CarShapePlacementResult::Success);
        for (u32 k = 0; k < shapes.size(); ++k) {
            // A new device for each shape, so the check for live buffers speaks of this execution
            // alone.
            HostTimelineDevice device;
            const CudaShapeWorldPoseExecution execution = ExecuteCudaShapeWorldPoseOn(device, shapes, *state, k);
            ASSERT_TRUE(execution.success) << execution.diagnostic;
            EXPECT_EQ(execution.diagnostic, "CUDA shape world pose certification kernel completed");
            EXPECT_TRUE(SameBits(execution.worldPose, poses[k])) << "place " << place << " shape " << k;
            EXPECT_TRUE(SameBits(execution.worldPose, reference[k].pose)) << "place " << place << " shape " << k;
            EXPECT_TRUE(device.live.empty());
        }
        // Makes the second pass start from a later state of the same run; the state, the reference
        // and the placement are all taken afresh from it.
        run.Advance(run.tick + 37);
    }
}

TEST(CudaShapeWorldPose, AShapePastTheShapesOrMoreShapesThanACarHasTouchNoDevice)
{
    const auto state = std::make_unique<CudaCandidateState>();
    const std::vector<CudaVehicleCollisionShape> three(3);
    const std::vector<CudaVehicleCollisionShape> crowded(gpu_kernels::CarShapeCapacity + 1);
    // Index 3 is one past the last of three shapes, index 0 is already past the end of an empty
    // set, and the crowded set fails by its size although its index is valid. The empty vector is
    // a temporary bound to a reference member; brace initialisation of an aggregate extends its
    // life to that of the array.
    const struct {
        const std::vector<CudaVehicleCollisionShape>& shapes;
        u32 index;
    } cases[] = {{three, 3}, {{}, 0}, {crowded, 0}};
    for (const auto& c : cases) {
        ScriptedTimelineDevice device;
        const CudaShapeWorldPoseExecution execution = ExecuteCudaShapeWorldPoseOn(device, c.shapes, *state, c.index);
        EXPECT_FALSE(execution.success) << c.shapes.size();
        EXPECT_EQ(execution.diagnostic, "invalid CUDA shape world pose certification request") << c.shapes.size();
        // Zero allocations show that the refusal comes before the device is used.
        EXPECT_EQ(device.allocations, 0) << c.shapes.size();
    }
}

// A hierarchy the placement refuses is the kernel's own failure, with its
// result.
TEST(CudaShapeWorldPose, AShapeSetThePlacementRefusesFailsWithItsResult)
{
    dodo::simulation::DeterministicExecutionScope scope;
    cudatest::StartedCertificationRun run;
    std::vector<CudaVehicleCollisionShape> shapes(run.Shapes().begin(), run.Shapes().end());
    // Hanging shape 1 under shape 0 is enough for the placement to refuse the set. The request
    // itself is well formed, so the failure comes from the kernel and not from the check on the
    // host.
    shapes[1].parentShapeIndex = 0;
    HostTimelineDevice device;
    // The state is a temporary that lives until the end of this statement, which covers the whole
    // execution.
    const CudaShapeWorldPoseExecution execution = ExecuteCudaShapeWorldPoseOn(device, shapes, *run.State(), 1);
    EXPECT_FALSE(execution.success);
    EXPECT_EQ(execution.diagnostic, "CUDA shape world pose certification placement failed result=2");
    EXPECT_TRUE(device.live.empty());
}

}  // namespace cuda_shape_world_pose_test

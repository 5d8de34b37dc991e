/*
 * Checks that the packed byte blocks uploaded for the kernels stand in fully for the host records,
 * and that a candidate starts as a copy of its branch. The first test builds a configuration and a
 * scene from one synthetic circuit, packs both and compares the arrays seen through the packed
 * views. It then simulates the same stretch from two equal states, one over the host scene and one
 * over the packed blocks, comparing them after each tick. ContactSensitiveStages carries contact
 * differences into the state, where that comparison can find them.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/gpu_kernels/CandidateSetup.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateStateFields.h"
#include "simulation/gpu_kernels/CandidateTickHarness.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace candidate_setup_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;

// An empty array is expected as a null pointer, not merely as one of no length. Otherwise the
// bytes of the expected elements are compared; a bare pointer carries no length to check.
template <typename T>
bool SameArray(const T* actual, const std::vector<T>& expected)
{
    return expected.empty() ? actual == nullptr : std::memcmp(actual, expected.data(), expected.size() * sizeof(T)) == 0;
}

// Stages that touch every part of the state the real ones will, from the
// contacts they are given, so that a wrong array shows in the result.
struct ContactSensitiveStages {
    // Contacts received so far, so two runs can also be compared by how many they found.
    u32 seen = 0;

    bool ComputeForces(CudaCandidateState& state, float h)
    {
        // Weight along y, with the step length h stored as the z force so that a differing step
        // shows in the state as well.
        state.body.current.force = {0.0f, -9.81f * state.body.parameters.mass, h};
        return true;
    }
    bool RespondToContacts(CudaCandidateState& state, const cuda::collision::CudaCollision* contacts, u32 count,
                           CandidateRaceContactQueue&)
    {
        seen += count;
        for (u32 c = 0; c < count; ++c) {
            // Adds each contact's normal impulse to the speed, so a contact that differs or is
            // left out changes the motion from then on.
            state.body.current.linearSpeed = GmMath::Add(state.body.current.linearSpeed, contacts[c].impulseNormal);
        }
        return true;
    }
    bool AfterContacts(CudaCandidateState&) { return true; }
};

// The kernels read the scene and the car's shapes in place from the blocks
// the session uploads: the same arrays as the host records, and the same
// tick over them.
TEST(CandidateSetup, ThePackedBlocksGiveTheHostScenesArraysAndTheSameTick)
{
    // Declared first, so it is released last and covers both simulations.
    dodo::simulation::DeterministicExecutionScope scope;
    const auto game = gametest::SyntheticInstalledGame::Create();
    std::string failure;
    auto run = gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
    ASSERT_TRUE(run.has_value()) << failure;
    CudaHostStaticConfiguration configuration;
    ASSERT_EQ(BuildCudaHostStaticConfiguration(run->definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);
    // Built from the same circuit blocks as the replay, so the recorded drive fits the scene.
    std::optional<CudaHostScene> scene = gpu_kernels_test::SyntheticCudaScene(*game, gametest::SmallCircuit().blocks);
    ASSERT_TRUE(scene.has_value());

    std::vector<u8> sceneBytes;
    std::vector<u8> configurationBytes;
    ASSERT_TRUE(PackCudaScene(*scene, &sceneBytes));
    ASSERT_TRUE(PackCudaStaticConfiguration(configuration, &configurationBytes));
    // Device allocations are at least this aligned; a vector's storage is too.
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(sceneBytes.data()) % 8, 0u);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(configurationBytes.data()) % 8, 0u);

    // The view points into sceneBytes, which must be neither resized nor freed while it is in use.
    // The same goes for the shapes and configurationBytes.
    const FlatStaticScene packed = PackedStaticScene(sceneBytes.data());
    EXPECT_TRUE(SameArray(packed.surfaces, scene->surfaces));
    EXPECT_TRUE(SameArray(packed.vertices, scene->vertices));
    EXPECT_TRUE(SameArray(packed.triangles, scene->triangles));
    EXPECT_TRUE(SameArray(packed.octreeCells, scene->octreeCells));
    EXPECT_TRUE(SameArray(packed.accelerationCells, scene->accelerationCells));
    for (u32 g = 0; g < CudaSceneCollisionGroupCount; ++g) {
        EXPECT_TRUE(gpu_kernels_test::SameBytes(packed.accelerationGroups[g], scene->accelerationGroups[g])) << g;
    }
    const PackedCarShapes shapes = PackedCollisionShapes(configurationBytes.data());
    // The packed block lists shapes in traversal order, not in the order of the configuration, so
    // the expected list is reordered before comparing. The host slot is given this order too.
    const std::vector<CudaVehicleCollisionShape> traversal =
        gpu_kernels_test::ShapesInTraversalOrder(configuration.collisionShapes);
    ASSERT_EQ(shapes.count, traversal.size());
    EXPECT_TRUE(SameArray(shapes.shapes, traversal));

    // A stretch of the drive on both views of the scene.
    gpu_kernels_test::CandidateTickSlot host(*scene, traversal, configuration.tuning);
    // A second slot of its own, so the two runs do not share working buffers. It starts from host
    // data, and only its scene and shapes are then redirected to the packed blocks.
    gpu_kernels_test::CandidateTickSlot inPlace(*scene, traversal, configuration.tuning);
    CandidateTickWork packedWork = inPlace.Work();
    packedWork.scene = packed;
    packedWork.shapes = shapes.shapes;
    const std::vector<ReplayControlTick>& ticks = run->plan.ticks;
    ASSERT_EQ(run->session->StartIncremental(run->definition, ticks.front(), run->validationSeed),
              ReplaySimulationRunResult::Success);
    const std::size_t first = gpu_kernels_test::FirstPlainTick(ticks);
    // Tick 0 went into StartIncremental, so this goes on from tick 1; 1 + (first + 40 - 1) gives
    // first + 40, the index where the encoded state and the loop below take over.
    run->session->AdvanceIncremental(ticks, 1, first + 40 - 1);
    auto a = gpu_kernels_test::EncodedCandidate(*run->session, run->validationSeed, first + 40);
    ASSERT_NE(a, nullptr);
    // A full copy, so both runs start from identical states and any later difference comes from
    // the views.
    auto b = std::make_unique<CudaCandidateState>(*a);
    u32 contacts = 0;
    for (std::size_t t = first + 40; t < first + 140; ++t) {
        const CudaControlTick tick = FlattenCudaControlTick(ticks[t]);
        // New stages for each tick, so seen counts that tick's contacts alone.
        ContactSensitiveStages stagesA;
        ContactSensitiveStages stagesB;
        ASSERT_EQ(SimulateCandidateTick(*a, tick, stagesA, host.Work()).status, CandidateTickStatus::Success);
        ASSERT_EQ(SimulateCandidateTick(*b, tick, stagesB, packedWork).status, CandidateTickStatus::Success);
        // Compared after each tick, so a failure names the first tick and field that part ways.
        const std::optional<std::string> field = gpu_kernels_test::FirstDifferingField(*b, *a);
        // The message is evaluated only on failure, when the optional is known to hold a field.
        ASSERT_FALSE(field.has_value()) << "tick " << t << ": " << *field;
        EXPECT_EQ(stagesB.seen, stagesA.seen) << "tick " << t;
        contacts += stagesA.seen;
    }
    // Without a single contact the stretch would prove nothing about the collision arrays.
    EXPECT_GT(contacts, 0u);
}

TEST(CandidateSetup, ACandidateStartsFromTheBranchUnderItsOwnNumber)
{
    auto branch = std::make_unique<CudaCandidateState>();
    // Differs from the number expected below, so an id merely copied from the branch would be
    // noticed.
    branch->candidateId = 3;
    branch->controlCursor = 417;
    branch->body.current.position = {1.0f, 2.0f, 3.0f};
    branch->race.progress.checkpointCount = 2;
    auto candidate = std::make_unique<CudaCandidateState>();
    // The new id is the base plus the slot, 1000 + 7 = 1007.
    StartCandidateState(*candidate, *branch, 1000, 7);
    EXPECT_EQ(candidate->candidateId, 1007u);
    // The id is the one field meant to differ. Setting it back lets the field comparison demand
    // that everything else equals the branch.
    candidate->candidateId = branch->candidateId;
    EXPECT_FALSE(gpu_kernels_test::FirstDifferingField(*candidate, *branch).has_value());

    CudaCandidatePhysicsState physicsBranch;
    physicsBranch.controlCursor = 9;
    CudaCandidatePhysicsState physics;
    // The physics-only state follows the same rule: 0 + 31 gives the id, and the cursor of 9 comes
    // from the branch.
    StartCandidateState(physics, physicsBranch, 0, 31);
    EXPECT_EQ(physics.candidateId, 31u);
    EXPECT_EQ(physics.controlCursor, 9u);
}

}  // namespace candidate_setup_test

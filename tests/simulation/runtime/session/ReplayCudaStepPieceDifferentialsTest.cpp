/*
 * Puts the pieces of a physics step through one table, so that agreement, corruption and refusal
 * are checked alike for its rows. A test starts a run, binds a host device to the run's blocks
 * with On, and hands session and device to a row's function, which answers with a record of
 * success, diagnostic, bytes checked and first mismatch. Two further tests call the execution
 * functions and the staging function directly, since these give back or install a state instead of
 * such a record. The differentials must not change the session, so its hash is compared around
 * them; staging is the device call that is meant to change it.
 */
#include "simulation/runtime/session/ReplayCudaStepPieceDifferentials.h"

#include "simulation/runtime/session/ReplayCudaPreCollisionStage.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/backends/cuda/CudaStepPieces.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/gpu_kernels/PhysicsSubsteps.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/StartedCudaRun.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Single pieces of a physics step on a device whose kernels are their own
// bodies on the CPU, against the CPU runtime's reference of each piece, on
// started runs of the synthetic game.
namespace replay_cuda_step_piece_differentials_test {

using namespace vantorel::simulation;
using cuda::collision::CudaCollision;
using cudatest::HostTimelineDevice;
using cudatest::NoMismatch;
using cudatest::StartedRun;

using Differential =
    std::function<ReplayCudaVehiclePrefixDifferential(ReplaySimulationSession&, const ReplayCudaRunDevice&, float)>;

// One row of the table. The texts bitExact and differs are matched as prefixes, because a count or
// a byte offset may follow them. A row with readsScene must refuse a device that has no scene, and
// a row without takesTimeStep ignores the dt it is given.
struct Piece {
    // Also becomes part of the expected refusal, so it has to keep the wording the differential
    // itself uses.
    const char* name;
    const char* bitExact;
    const char* differs;
    bool readsScene;
    bool takesTimeStep;
    Differential run;
};

constexpr u32 Seed = 91;

const std::vector<Piece>& Pieces()
{
    // Built once on first use. The rows hold lambdas without captures, so no state passes from one
    // test to another through the table.
    static const std::vector<Piece> pieces = {
        {"vehicle prefix", "CUDA vehicle-prefix state is bit-exact", "CUDA vehicle-prefix state differs byte=", false,
         true,
         [](ReplaySimulationSession& s, const ReplayCudaRunDevice& d, float dt) {
             return RunReplayCudaVehiclePrefixDifferential(s, d, dt, Seed);
         }},
        {"vehicle force", "CUDA vehicle-force state is bit-exact", "CUDA vehicle-force state differs byte=", false,
         true,
         [](ReplaySimulationSession& s, const ReplayCudaRunDevice& d, float dt) {
             return RunReplayCudaVehicleForceDifferential(s, d, dt, Seed);
         }},
        {"pre-collision", "CUDA pre-collision state is bit-exact", "CUDA pre-collision state differs byte=", false, true,
         [](ReplaySimulationSession& s, const ReplayCudaRunDevice& d, float dt) {
             return RunReplayCudaPreCollisionDifferential(s, d, dt, Seed);
         }},
        {"collision", "CUDA collision sequence and response are bit-exact count=",
         "CUDA collision response state differs byte=", true, false,
         [](ReplaySimulationSession& s, const ReplayCudaRunDevice& d, float) {
             // The collision differential has no time step parameter, so the dt of the common
             // signature is dropped here.
             return RunReplayCudaCollisionDifferential(s, d, Seed);
         }},
        {"collision substep", "CUDA collision substep is bit-exact", "CUDA collision substep state differs byte=", true,
         true,
         [](ReplaySimulationSession& s, const ReplayCudaRunDevice& d, float dt) {
             return RunReplayCudaCollisionSubstepDifferential(s, d, dt, Seed);
         }},
        {"physics step", "CUDA complete physics step is bit-exact", "CUDA physics step state differs byte=", true,
         false,
         [](ReplaySimulationSession& s, const ReplayCudaRunDevice& d, float) {
             // No dt is passed on: the length of a complete step is not the caller's to choose,
             // and both entries of TimeSteps would give the same run.
             return RunReplayCudaPhysicsStepDifferential(s, d, Seed);
         }},
    };
    return pieces;
}

// A whole 10 ms tick and a quarter of one, as a fast car's substeps take it.
constexpr float TimeSteps[] = {0.01f, 0.0025f};

// For the row "vehicle force" this gives "CUDA vehicle force differential prerequisites are not
// ready". The tests compare the whole text, not a prefix.
std::string Refusal(const Piece& piece)
{
    return std::string("CUDA ") + piece.name + " differential prerequisites are not ready";
}

// The bytes of collisions a successful record checked before the state.
std::size_t CollisionBytes(const ReplayCudaVehiclePrefixDifferential& record)
{
    // The collision list is compared first and one whole state after it, so what is left after
    // taking off the state is the list. The subtraction is unsigned and would wrap for a record
    // that stopped before a whole state was checked.
    return record.checkedBytes - sizeof(CudaCandidateState);
}

// Every piece from a few states along each run, each over both time steps
// where it takes one; the session stays as it was.
TEST(ReplayCudaStepPieceDifferentials, EveryPieceOnTheDeviceIsTheCpusBitForBitAlongTheRuns)
{
    // Opened before the first session starts and held to the end of the test, so the reference's
    // steps and the device's run inside the same scope.
    dodo::simulation::DeterministicExecutionScope scope;
    struct Run {
        const char* name;
        gametest::SyntheticMap map;
        gametest::SyntheticDrive drive;
    };
    const Run runs[] = {{"straight", gametest::SmallCircuit(), gametest::StraightDrive()},
                        {"turning", gametest::TurningCircuit(), gametest::TurningDrive()}};
    std::size_t collisions = 0;
    for (const Run& drive : runs) {
        StartedRun run(drive.map, drive.drive);
        // The tick at which the session stands; it has to follow each advance, or the next count
        // would be wrong.
        std::size_t at = run.begin;
        for (const std::size_t ahead : {0, 13, 37}) {
            // The count is the distance from where the session stands: the three passes advance by
            // 0, 13 and 24 ticks and end 0, 13 and 37 ticks after begin. The first advance, of no
            // ticks, has to succeed as well.
            ASSERT_EQ(run.Session().AdvanceIncremental(run.ticks, at, run.begin + ahead - at).result,
                      ReplaySimulationRunResult::Success);
            at = run.begin + ahead;
            for (const Piece& piece : Pieces()) {
                for (const float dt : TimeSteps) {
                    SCOPED_TRACE(std::string(drive.name) + " tick " + std::to_string(at) + " " + piece.name +
                                 " dt " + std::to_string(dt));
                    const u64 before = run.Hash();
                    // A new device for each comparison, so that nothing a piece leaves in device
                    // memory can help or disturb the next one.
                    HostTimelineDevice host;
                    const ReplayCudaVehiclePrefixDifferential record = piece.run(run.Session(), run.On(host), dt);
                    EXPECT_TRUE(record.success) << record.diagnostic;
                    // With position 0, rfind can match only at the very start, which makes this a
                    // test for the prefix.
                    EXPECT_EQ(record.diagnostic.rfind(piece.bitExact, 0), 0u) << record.diagnostic;
                    EXPECT_EQ(record.firstMismatchByte, NoMismatch);
                    // The list must be a whole number of collisions. For the pieces that check a
                    // state alone the remainder is of 0 bytes.
                    EXPECT_EQ(CollisionBytes(record) % sizeof(CudaCollision), 0u);
                    if (std::string(piece.name) == "collision") {
                        const std::size_t count = CollisionBytes(record) / sizeof(CudaCollision);
                        // The count in the message and the one worked out from the bytes must
                        // agree: with three contacts, checkedBytes is three collisions plus one
                        // state and the message ends in count=3.
                        EXPECT_EQ(record.diagnostic, piece.bitExact + std::to_string(count));
                        collisions += count;
                    } else {
                        EXPECT_EQ(record.checkedBytes, sizeof(CudaCandidateState));
                    }
                    EXPECT_EQ(run.Hash(), before);
                    // The second time step would only repeat the same comparison for such a piece.
                    if (!piece.takesTimeStep) {
                        break;
                    }
                }
            }
        }
    }
    // The car stands on its wheels: the lists are not empty.
    EXPECT_GT(collisions, 0u);
}

// The comparisons above are not of pieces that leave the state alone.
TEST(ReplayCudaStepPieceDifferentials, EveryPieceMovesTheCar)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    HostTimelineDevice host;
    const ReplayCudaRunDevice on = run.On(host);
    auto start = std::make_unique<CudaCandidateState>();
    // The executions below all start from this one encoded state, not from each other's results,
    // so a piece that did nothing could not pass on the strength of a change made by an earlier
    // one.
    ASSERT_EQ(EncodeCudaCandidateState(*run.Session().CaptureRuntimeClone(), Seed, 0, 0, 1, start.get()),
              CudaStateConversionResult::Success);
    const float dt = 0.01f;
    // Compares the raw bytes of the vehicle and of the body's current state, and a change in
    // either is enough. The rest of the candidate is left out, so a change in its bookkeeping
    // alone does not count as movement.
    const auto moved = [&](const CudaCandidateState& after) {
        return std::memcmp(&after.vehicle, &start->vehicle, sizeof after.vehicle) != 0 ||
               std::memcmp(&after.body.current, &start->body.current, sizeof after.body.current) != 0;
    };
    // Each result carries a whole final state, so the results are held on the heap and not in this
    // function's stack frame.
    const auto prefix = std::make_unique<CudaVehiclePrefixExecution>(
        ExecuteCudaVehiclePrefixOn(host, on.configuration, *start, dt));
    EXPECT_TRUE(prefix->success && moved(prefix->finalState)) << prefix->diagnostic;
    const auto force =
        std::make_unique<CudaVehicleForceExecution>(ExecuteCudaVehicleForceOn(host, on.configuration, *start, dt));
    EXPECT_TRUE(force->success && force->supported && moved(force->finalState)) << force->diagnostic;
    const auto pass =
        std::make_unique<CudaVehicleForceExecution>(ExecuteCudaVehicleForcePassOn(host, on.configuration, *start, dt));
    EXPECT_TRUE(pass->success && pass->supported && moved(pass->finalState)) << pass->diagnostic;
    // The pass adds the zone's damping to the car's own forces.
    EXPECT_NE(std::memcmp(&pass->finalState.body.current.force, &force->finalState.body.current.force,
                          sizeof(GmVec3)),
              0);
    const auto preCollision =
        std::make_unique<CudaPhysicsStepExecution>(ExecuteCudaPreCollisionOn(host, on.configuration, *start, dt));
    EXPECT_TRUE(preCollision->success && moved(preCollision->finalState)) << preCollision->diagnostic;
    // Changed forces or vehicle state would already satisfy moved; this asks for more, that the
    // body has been displaced before any collision is handled.
    EXPECT_NE(std::memcmp(&preCollision->finalState.body.current.position, &start->body.current.position,
                          sizeof(GmVec3)),
              0);
    const auto collision =
        std::make_unique<CudaCollisionExecution>(ExecuteCudaCollisionOn(host, on.scene, on.configuration, *start));
    EXPECT_TRUE(collision->success && moved(collision->finalState)) << collision->diagnostic;
    EXPECT_EQ(collision->status, cuda::collision::Status::Success);
    EXPECT_GT(collision->collisionCount, 0u);
    // The count and the list are given back separately, so a list cut short would show here.
    EXPECT_EQ(collision->collisions.size(), collision->collisionCount);
    const auto substep = std::make_unique<CudaPhysicsStepExecution>(
        ExecuteCudaCollisionSubstepOn(host, on.scene, on.configuration, *start, dt));
    EXPECT_TRUE(substep->success && moved(substep->finalState)) << substep->diagnostic;
    const auto step =
        std::make_unique<CudaPhysicsStepExecution>(ExecuteCudaPhysicsStepOn(host, on.scene, on.configuration, *start));
    EXPECT_TRUE(step->success && moved(step->finalState)) << step->diagnostic;
    EXPECT_EQ(step->diagnostic, "CUDA physics step certification kernel completed");
}

// The device's state flipped in one byte after each piece: found at that
// byte of the state, past the collisions; a flipped contact is found in
// the sequence.
TEST(ReplayCudaStepPieceDifferentials, ACorruptedDeviceByteIsReportedAtItsOffset)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    const u64 before = run.Hash();
    // Five bytes into the body and not at its start, so that the report has to be exact to the
    // byte. The kernel's state pointer and the compared state must begin alike for this offset to
    // hold in both.
    const std::size_t byte = offsetof(CudaCandidatePhysicsState, body) + 5;
    for (const Piece& piece : Pieces()) {
        SCOPED_TRACE(piece.name);
        HostTimelineDevice clean;
        // An undisturbed run gives the length of the collision list, by which the expected offset
        // is shifted. With two contacts the flipped byte is expected at two collisions plus byte;
        // the pieces without a list have no shift.
        const ReplayCudaVehiclePrefixDifferential reference = piece.run(run.Session(), run.On(clean), 0.01f);
        ASSERT_TRUE(reference.success) << reference.diagnostic;
        HostTimelineDevice host;
        // The capture copies the real kernel body before the hook is replaced, so the wrapper
        // calls that body and not itself. The flip comes after the call, as a byte flipped earlier
        // would be an input to the step or be overwritten by it.
        host.stepPiece = [body = host.stepPiece](cuda_timeline_detail::ExecuteStepPieceParameters& p) {
            body(p);
            reinterpret_cast<u8*>(p.state)[byte] ^= 0x10u;
        };
        const ReplayCudaVehiclePrefixDifferential record = piece.run(run.Session(), run.On(host), 0.01f);
        EXPECT_FALSE(record.success);
        EXPECT_EQ(record.firstMismatchByte, CollisionBytes(reference) + byte);
        // The comparison stops at the first difference, and the differing byte itself counts as
        // checked.
        EXPECT_EQ(record.checkedBytes, record.firstMismatchByte + 1);
        // Both bytes are reported, and they differ in the flipped bit alone: a reference byte of
        // 0x3f goes with a device byte of 0x2f.
        EXPECT_EQ(record.gpuByte, record.cpuByte ^ 0x10u);
        EXPECT_EQ(record.diagnostic.rfind(piece.differs, 0), 0u) << record.diagnostic;
        EXPECT_EQ(run.Hash(), before);
    }

    HostTimelineDevice host;
    host.stepPiece = [body = host.stepPiece](cuda_timeline_detail::ExecuteStepPieceParameters& p) {
        body(p);
        // The first contact's separation, where the tick's memory keeps it.
        reinterpret_cast<u8*>(p.collisionScratch)[4] ^= 0x01u;
    };
    const ReplayCudaVehiclePrefixDifferential record =
        RunReplayCudaCollisionDifferential(run.Session(), run.On(host), Seed);
    EXPECT_FALSE(record.success);
    // The list is compared ahead of the state, so this offset has no shift. The piece had finished
    // before the flip and its state still agrees, which leaves the list as the one place to find
    // it.
    EXPECT_EQ(record.firstMismatchByte, 4u);
    EXPECT_EQ(record.gpuByte, record.cpuByte ^ 0x01u);
    EXPECT_EQ(record.diagnostic.rfind("CUDA collision sequence differs collision=0 byte=4 ", 0), 0u)
        << record.diagnostic;
    EXPECT_EQ(run.Hash(), before);
}

// Takes away one prerequisite at a time: a started session, both blocks, then the scene alone. The
// first two must be refused by every piece, the last only by those that read the scene.
TEST(ReplayCudaStepPieceDifferentials, APieceRefusesWithoutARunOrTheBlocksItReads)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    const u64 before = run.Hash();
    HostTimelineDevice host;
    ReplaySimulationSession idle(vantorel::SimulationBackend::Reference);
    const ReplayCudaRunDevice unready{host, nullptr, nullptr};
    const ReplayCudaRunDevice sceneless{host, nullptr, run.blocks.Configuration()};
    for (const Piece& piece : Pieces()) {
        SCOPED_TRACE(piece.name);
        EXPECT_EQ(piece.run(idle, run.On(host), 0.01f).diagnostic, Refusal(piece));
        EXPECT_EQ(piece.run(run.Session(), unready, 0.01f).diagnostic, Refusal(piece));
        // The car's own pieces read only its configuration.
        const ReplayCudaVehiclePrefixDifferential record = piece.run(run.Session(), sceneless, 0.01f);
        EXPECT_EQ(record.success, !piece.readsScene) << record.diagnostic;
        if (piece.readsScene) {
            EXPECT_EQ(record.diagnostic, Refusal(piece));
            EXPECT_EQ(record.checkedBytes, 0u);
        }
    }
    // The vehicle prefix, vehicle force and pre-collision pieces each launch once, on the device
    // without a scene. The refusals share this host, so one that launched before refusing would
    // raise the number.
    EXPECT_EQ(host.launched.size(), 3u);
    EXPECT_EQ(run.Hash(), before);
}

// What the device says reaches the record, and the session stays.
TEST(ReplayCudaStepPieceDifferentials, ADeviceFailureOrARefusedTimeStepIsReported)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    const u64 before = run.Hash();
    HostTimelineDevice failing;
    // The launch itself fails, so the record has to carry the piece's name together with the
    // runtime's error text, and no bytes are compared.
    failing.stepPieceLaunchError = cudatest::ScriptedTimelineDevice::LaunchFailure;
    ReplayCudaVehiclePrefixDifferential record =
        RunReplayCudaPreCollisionDifferential(run.Session(), run.On(failing), 0.01f, Seed);
    EXPECT_FALSE(record.success);
    EXPECT_EQ(record.diagnostic, "CUDA pre-collision execution failed: cudaErrorLaunchFailure (unspecified launch "
                                 "failure)");
    EXPECT_EQ(record.checkedBytes, 0u);
    HostTimelineDevice host;
    // The substep refuses a time step of zero as an invalid request, whereas the staging function
    // takes zero to mean the whole tick.
    record = RunReplayCudaCollisionSubstepDifferential(run.Session(), run.On(host), 0.0f, Seed);
    EXPECT_EQ(record.diagnostic, "invalid CUDA collision substep certification request");
    // A state the device did not finish, with nothing corrupted.
    HostTimelineDevice stopping;
    // Takes the place of the kernel body instead of wrapping it: no step is computed and only the
    // status is written. The failure must therefore be read from the status, not from differing
    // bytes.
    stopping.stepPiece = [](cuda_timeline_detail::ExecuteStepPieceParameters& p) {
        p.result->status = static_cast<u32>(cuda_timeline_detail::StepPieceStatus::Failed);
    };
    record = RunReplayCudaPhysicsStepDifferential(run.Session(), run.On(stopping), Seed);
    EXPECT_FALSE(record.success);
    EXPECT_EQ(record.diagnostic, "CUDA physics step certification kernel failed status=4 detail=0");
    EXPECT_EQ(run.Hash(), before);
}

// The staged state is the one the CPU's pre-collision reference leaves.
TEST(ReplayCudaStepPieceDifferentials, TheStagedPreCollisionIsTheCpusReference)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    auto& runtime = const_cast<ReplaySimulationRuntime&>(*run.Session().Runtime());
    // The synthetic replays' ticks are 10 ms.
    for (const float dt : {0.0f, 0.0025f}) {
        SCOPED_TRACE(dt);
        // Zero asks staging for a whole tick, so the reference is given that tick's length in
        // seconds; 0.0025 is passed on as it stands.
        const float h = dt == 0.0f ? gpu_kernels::PhysicsTickSeconds(10) : dt;
        // Only the runtime part is replaced by the reference, so the rest of the expected hash
        // comes from the session itself. The second pass begins from the state that the first one
        // staged.
        ReplaySimulationInstanceClone expected = *run.Session().CaptureRuntimeClone();
        std::optional<ReplaySimulationRuntime::RuntimeClone> reference =
            runtime.CapturePreCollisionReferenceForTesting(h);
        ASSERT_TRUE(reference.has_value());
        expected.runtime = std::move(*reference);
        const u64 before = run.Hash();
        // Were the hashes equal, staging could do nothing and still pass. The hash before is taken
        // after the reference was captured, so a capture that stepped the session itself would be
        // noticed here too.
        ASSERT_NE(ReplaySimulationInstanceSemanticHash(expected), before);

        HostTimelineDevice host;
        ASSERT_TRUE(StageReplayCudaPreCollision(run.Session(), run.On(host), dt, Seed));
        EXPECT_EQ(host.stepPieceParameters.dt, h);
        EXPECT_EQ(run.Hash(), ReplaySimulationInstanceSemanticHash(expected));
    }

    const u64 before = run.Hash();
    HostTimelineDevice host;
    // Missing blocks, a failed launch and a session that was never started each make staging
    // return false. None may leave part of a state behind, so the hash must still be the one from
    // the last staging that succeeded.
    EXPECT_FALSE(StageReplayCudaPreCollision(run.Session(), {host, nullptr, nullptr}, 0.0f, Seed));
    host.stepPieceLaunchError = cudatest::ScriptedTimelineDevice::LaunchFailure;
    EXPECT_FALSE(StageReplayCudaPreCollision(run.Session(), run.On(host), 0.0f, Seed));
    ReplaySimulationSession idle(vantorel::SimulationBackend::Reference);
    EXPECT_FALSE(StageReplayCudaPreCollision(idle, run.On(host), 0.0f, Seed));
    EXPECT_EQ(run.Hash(), before);
}

}  // namespace replay_cuda_step_piece_differentials_test

/*
 * Checks that candidate batches and single ticks executed through a timeline device agree bit for
 * bit with the CPU, and that running them leaves the session as it was, by comparing its hash
 * before and after. A test starts a run and passes its session, a device and a stretch of control
 * ticks to the execute or differential functions. Some tests alter the device's output after the
 * kernel, to show that a difference is found and reported at the right byte. The last test calls
 * the session's own hooks where no device or no run is there to serve them.
 */
#include "simulation/runtime/session/ReplayCudaCandidateBatch.h"
#include "simulation/runtime/session/ReplayCudaCandidateBatchDifferential.h"
#include "simulation/runtime/session/ReplayCudaTimelineTickDifferential.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "simulation/runtime/session/StartedCudaRun.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The session's GPU comparison hooks over a device whose kernels are their
// own bodies on the CPU, on a started run of the synthetic game.
namespace replay_cuda_differentials_test {

using namespace vantorel::simulation;
using cudatest::Game;
using cudatest::HostTimelineDevice;
using cudatest::NoMismatch;
using cudatest::StartedRun;

// The host device with the given candidate's final state byte flipped after
// the kernel ran.
void CorruptFinalState(HostTimelineDevice& device, u32 candidate, std::size_t byte)
{
    // The wrapper captures a copy of the old kernel before it is replaced. Calling device.timeline
    // from inside would call the wrapper itself without end. Candidate and byte are captured by
    // value too, since the kernel runs after this function has returned.
    device.timeline = [body = device.timeline, candidate, byte](cuda_timeline_detail::ExecuteTimelineParameters& p) {
        body(p);
        // Flipping a bit changes the byte whatever its value was, so a mismatch is certain;
        // storing a fixed value might happen to match.
        reinterpret_cast<u8*>(&p.states[candidate])[byte] ^= 0x10u;
    };
}

TEST(ReplayCudaDifferentials, ACandidateTickMovesTheSteeringOfEveryCandidateButTheFirst)
{
    ReplayControlTick tick;
    tick.controls.steering = 0.5f;
    // Candidate 0 keeps the recorded steering even when mutation is on, so a batch always contains
    // the unchanged drive.
    EXPECT_EQ(CandidateControlTick(tick, 0, true).controls.steering, 0.5f);
    // With mutation off, the other candidates keep it as well.
    EXPECT_EQ(CandidateControlTick(tick, 3, false).controls.steering, 0.5f);
    // The expected values fit an offset of (candidate % 9) - 4 steps of 1/64: candidate 1 gets -3
    // steps, 4 gets none, 8 gets +4 and 9 wraps around to -4.
    EXPECT_EQ(CandidateControlTick(tick, 1, true).controls.steering, 0.5f - 3 * 0.015625f);
    EXPECT_EQ(CandidateControlTick(tick, 4, true).controls.steering, 0.5f);
    EXPECT_EQ(CandidateControlTick(tick, 8, true).controls.steering, 0.5f + 4 * 0.015625f);
    EXPECT_EQ(CandidateControlTick(tick, 9, true).controls.steering, 0.5f - 4 * 0.015625f);
    // Four steps are 0.0625, so 0.99 would reach 1.0525 and is clamped to 1.
    tick.controls.steering = 0.99f;
    EXPECT_EQ(CandidateControlTick(tick, 8, true).controls.steering, 1.0f);
    tick.controls.steering = -0.99f;
    // 18 % 9 is 0, which gives -4 steps: -0.99 - 0.0625 lies below -1 and is clamped.
    EXPECT_EQ(CandidateControlTick(tick, 18, true).controls.steering, -1.0f);
    const ReplayControlTick moved = CandidateControlTick(tick, 18, true);
    // Only the steering may differ between candidates; the other controls and the time stay those
    // of the recorded tick.
    EXPECT_EQ(moved.controls.lowSpeedGateA, tick.controls.lowSpeedGateA);
    EXPECT_EQ(moved.timeMs, tick.timeMs);
}

TEST(ReplayCudaDifferentials, ACandidateBatchRunsEveryCandidateFromTheCurrentStateAndChangesNothing)
{
    // Declared before the run, so the scope is entered before the run starts and left only after
    // it is gone. The other tests with a run keep the same order.
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    const u64 before = run.Hash();
    HostTimelineDevice host;
    // Three candidates over twenty ticks, with mutation on and 77 as the seed.
    const CudaTimelineBatchResult batch =
        ExecuteReplayCudaCandidateBatch(run.Session(), run.On(host), run.FromBegin(20), 3, true, 77, run.begin, false);
    ASSERT_EQ(batch.status, CudaTimelineStatus::Success) << batch.diagnostic;
    ASSERT_EQ(batch.candidates.size(), 3u);
    for (u32 c = 0; c < 3; ++c) {
        EXPECT_EQ(batch.candidates[c].status, CudaTimelineStatus::Success);
        EXPECT_EQ(batch.candidates[c].finalState.candidateId, c);
        EXPECT_EQ(batch.candidates[c].finalState.validationSeed, 77u);
        // The cursor counts in the run's whole tick list, not in the slice handed over, hence
        // begin + 20.
        EXPECT_EQ(batch.candidates[c].finalState.controlCursor, run.begin + 20);
        // Twenty ticks give two observations here and forty give four in the tests below, one for
        // each ten ticks.
        EXPECT_EQ(batch.candidates[c].observations.size(), 2u);
    }
    EXPECT_TRUE(batch.winnerCandidateIndex.has_value());
    // The mutated steering moves the car.
    EXPECT_NE(std::memcmp(&batch.candidates[0].finalState.body, &batch.candidates[1].finalState.body,
                          sizeof(batch.candidates[0].finalState.body)),
              0);
    EXPECT_EQ(run.Hash(), before);
}

TEST(ReplayCudaDifferentials, ACandidateBatchThatCannotStartSaysWhy)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    HostTimelineDevice host;
    // The device itself is there, but the two pointers that go with it are null, which is enough
    // to be refused.
    const ReplayCudaRunDevice unready{host, nullptr, nullptr};
    CudaTimelineBatchResult batch =
        ExecuteReplayCudaCandidateBatch(run.Session(), unready, run.FromBegin(5), 2, false, 0, run.begin, false);
    EXPECT_EQ(batch.status, CudaTimelineStatus::InvalidArgument);
    EXPECT_EQ(batch.diagnostic, "CUDA candidate batch prerequisites are not ready");
    // The opposite case: the device is complete, but this session has no run started.
    ReplaySimulationSession idle(vantorel::SimulationBackend::Reference);
    batch = ExecuteReplayCudaCandidateBatch(idle, run.On(host), run.FromBegin(5), 2, false, 0, run.begin, false);
    EXPECT_EQ(batch.diagnostic, "CUDA candidate batch prerequisites are not ready");
    // Both refusals come before the device is asked for memory, so a refused batch has nothing to
    // release.
    EXPECT_EQ(host.allocations, 0);

    // The differential functions check the prerequisites themselves and name their own operation
    // in the message.
    EXPECT_EQ(
        RunReplayCudaCandidateBatchDifferential(run.Session(), unready, run.FromBegin(5), 2, false, 0, run.begin)
            .diagnostic,
        "CUDA candidate batch differential prerequisites are not ready");
    EXPECT_EQ(RunReplayCudaTimelineTickDifferential(idle, run.On(host), run.ticks[run.begin], 0).diagnostic,
              "CUDA timeline tick differential prerequisites are not ready");
}

TEST(ReplayCudaDifferentials, TheCandidateBatchOnTheDeviceIsTheCpusBitForBit)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    const u64 before = run.Hash();
    // Without mutation the ten candidates drive the same controls, so both sides must also settle
    // on the same winner among equals. With mutation, candidates 1 to 9 cover each of the nine
    // steering offsets once.
    for (const bool mutate : {false, true}) {
        SCOPED_TRACE(mutate ? "mutated" : "unmutated");
        HostTimelineDevice host;
        const ReplayCudaVehiclePrefixDifferential record = RunReplayCudaCandidateBatchDifferential(
            run.Session(), run.On(host), run.FromBegin(40), 10, mutate, run.prepared.validationSeed, run.begin);
        EXPECT_TRUE(record.success) << record.diagnostic;
        EXPECT_EQ(record.diagnostic, "CUDA candidate batch states, observations, and winner are bit-exact");
        // The compared stream holds, for each candidate, its final state followed by its four
        // observations from forty ticks. Full success means that the ten records were compared to
        // the end.
        EXPECT_EQ(record.checkedBytes, 10 * (sizeof(CudaCandidateState) + 4 * sizeof(CudaTimelineObservation)));
        EXPECT_EQ(record.firstMismatchByte, NoMismatch);
        EXPECT_EQ(run.Hash(), before);
    }
}

// Through the finish: the finish estimate and the observed finish ticks
// agree too; for the slip-response car on the small circuit, for the
// standard and the lateral cars on theirs, and over the stunts map's jump,
// whose stunt records and points agree as well.
TEST(ReplayCudaDifferentials, ACandidateBatchThroughTheFinishIsTheCpusBitForBit)
{
    dodo::simulation::DeterministicExecutionScope scope;
    // Each row pairs a map with a drive made for it. The last two columns are the batch size and
    // the stunts score that the unmutated drive must end with, which is 0 except on the stunts
    // map.
    const struct {
        const char* name;
        gametest::SyntheticMap map;
        gametest::SyntheticDrive drive;
        u32 candidates;
        u32 stuntsScore;
    } runs[] = {
        {"slip response", gametest::SmallCircuit(), gametest::StraightDrive(), 3, 0},
        {"standard", gametest::CarCircuit(ReplayVehicleHandlingModel::Standard),
         gametest::CarDrive(ReplayVehicleHandlingModel::Standard), 8, 0},
        {"lateral", gametest::CarCircuit(ReplayVehicleHandlingModel::Lateral),
         gametest::CarDrive(ReplayVehicleHandlingModel::Lateral), 8, 0},
        {"stunts", gametest::StuntsCircuit(), gametest::StuntsDrive(), 8, gametest::StuntsDriveScore},
    };
    for (const auto& drive : runs) {
        SCOPED_TRACE(drive.name);
        // A fresh run for each row, since map and car differ; the hash is therefore taken inside
        // the loop too.
        StartedRun run(drive.map, drive.drive);
        const u64 before = run.Hash();
        HostTimelineDevice host;
        // The ticks from the start of the run to the end of the list, so the batch drives on
        // through the finish and does not stop at a fixed count.
        const std::size_t rest = run.ticks.size() - run.begin;
        const ReplayCudaVehiclePrefixDifferential record =
            RunReplayCudaCandidateBatchDifferential(run.Session(), run.On(host), run.FromBegin(rest), drive.candidates,
                                                    true, run.prepared.validationSeed, run.begin);
        EXPECT_TRUE(record.success) << record.diagnostic;
        EXPECT_EQ(record.firstMismatchByte, NoMismatch);
        EXPECT_EQ(run.Hash(), before);
        // The record above only tells that both sides agree, which would also hold for a car that
        // never arrives. One unmutated candidate shows that the drive does complete the race, and
        // with which score.
        const CudaTimelineBatchResult batch = ExecuteReplayCudaCandidateBatch(
            run.Session(), run.On(host), run.FromBegin(rest), 1, false, 0, run.begin, false);
        ASSERT_EQ(batch.candidates.size(), 1u);
        EXPECT_TRUE(batch.candidates[0].finalState.race.progress.raceCompleted);
        EXPECT_EQ(batch.candidates[0].finalState.stunts.stuntsScore, drive.stuntsScore);
    }
}

TEST(ReplayCudaDifferentials, ACorruptedDeviceStateIsReportedAtItsByteInTheBatchStream)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    const u64 before = run.Hash();
    // Five bytes into the body. The offset is taken in the physics state but applied from the
    // start of the candidate's state, so the test counts on the physics part lying first.
    const std::size_t byte = offsetof(CudaCandidatePhysicsState, body) + 5;
    HostTimelineDevice host;
    // Candidate 1 rather than 0, so the reported position has to include the whole record of the
    // candidate before it.
    CorruptFinalState(host, 1, byte);
    const ReplayCudaVehiclePrefixDifferential record =
        RunReplayCudaCandidateBatchDifferential(run.Session(), run.On(host), run.FromBegin(40), 3, true, 0, run.begin);
    // The size of one candidate's record in the stream: its state and the four observations of
    // forty ticks. The corrupted byte of candidate 1 therefore lies at this size plus its offset.
    const std::size_t candidate = sizeof(CudaCandidateState) + 4 * sizeof(CudaTimelineObservation);
    EXPECT_FALSE(record.success);
    EXPECT_EQ(record.firstMismatchByte, candidate + byte);
    // The comparison stops at the first difference and counts that byte as checked, hence the + 1.
    EXPECT_EQ(record.checkedBytes, candidate + byte + 1);
    // The corruption touches only the device's side, so undoing the flip must give the CPU's byte.
    EXPECT_EQ(record.gpuByte, record.cpuByte ^ 0x10u);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the byte number after it open.
    EXPECT_EQ(record.diagnostic.rfind("CUDA candidate batch final state differs candidate=1 byte=", 0), 0u)
        << record.diagnostic;
    EXPECT_EQ(run.Hash(), before);
}

TEST(ReplayCudaDifferentials, ACorruptedObservationOrAFailedCandidateIsReported)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    const u64 before = run.Hash();
    HostTimelineDevice host;
    host.timeline = [body = host.timeline](cuda_timeline_detail::ExecuteTimelineParameters& p) {
        body(p);
        // The observations of the candidates share one array, and the descriptor tells where a
        // candidate's own begin. This hits byte 4 of the second observation of candidate 0.
        reinterpret_cast<u8*>(&p.observations[p.descriptors[0].firstObservation + 1])[4] ^= 0x01u;
    };
    ReplayCudaVehiclePrefixDifferential record =
        RunReplayCudaCandidateBatchDifferential(run.Session(), run.On(host), run.FromBegin(40), 2, false, 0, run.begin);
    EXPECT_FALSE(record.success);
    // Candidate 0 has no record before it, so the position is its state, then one whole
    // observation, then 4 bytes.
    EXPECT_EQ(record.firstMismatchByte, sizeof(CudaCandidateState) + sizeof(CudaTimelineObservation) + 4);
    EXPECT_EQ(record.gpuByte, record.cpuByte ^ 0x01u);
    EXPECT_NE(record.diagnostic.find("observation=1"), std::string::npos) << record.diagnostic;
    EXPECT_EQ(run.Hash(), before);

    HostTimelineDevice failing;
    failing.timeline = [body = failing.timeline](cuda_timeline_detail::ExecuteTimelineParameters& p) {
        body(p);
        // Only the status is changed, after the kernel has written its output. The state and
        // observation bytes are still the right ones.
        p.results[1].status = static_cast<u32>(CudaTimelineStatus::UnsupportedPhysicsTransition);
    };
    record = RunReplayCudaCandidateBatchDifferential(run.Session(), run.On(failing), run.FromBegin(40), 2, false, 0,
                                                     run.begin);
    EXPECT_FALSE(record.success);
    // A failed candidate ends the check by its status, so success is false although no differing
    // byte is named. A caller has to look at success and cannot rely on the mismatch position
    // alone.
    EXPECT_EQ(record.firstMismatchByte, NoMismatch);
    EXPECT_EQ(run.Hash(), before);
}

TEST(ReplayCudaDifferentials, AWholeTickOnTheDeviceIsTheCpusAndTheStateStays)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StartedRun run;
    // Checks two ticks in a row, the second from a state that has already moved on from the start
    // of the run.
    for (const std::size_t t : {run.begin, run.begin + 1}) {
        const u64 before = run.Hash();
        HostTimelineDevice host;
        const ReplayCudaVehiclePrefixDifferential record =
            RunReplayCudaTimelineTickDifferential(run.Session(), run.On(host), run.ticks[t], 5);
        EXPECT_TRUE(record.success) << record.diagnostic;
        EXPECT_EQ(record.diagnostic, "CUDA complete timeline tick is bit-exact");
        // A single tick compares the candidate state alone; there are no observations in the
        // count.
        EXPECT_EQ(record.checkedBytes, sizeof(CudaCandidateState));
        EXPECT_EQ(record.firstMismatchByte, NoMismatch);
        EXPECT_EQ(run.Hash(), before);
        // The differential leaves the session where it was, so the run is moved on here by the
        // same tick. Without this, the next round would apply tick begin + 1 to the state that
        // belongs to begin.
        ASSERT_EQ(run.Session().AdvanceIncremental(run.ticks, t, 1).result, ReplaySimulationRunResult::Success);
    }

    const u64 before = run.Hash();
    const std::size_t byte = offsetof(CudaCandidatePhysicsState, randomState);
    HostTimelineDevice host;
    // A tick runs as a single candidate, so the state to corrupt is number 0.
    CorruptFinalState(host, 0, byte);
    // The loop has advanced the session by two ticks, which makes begin + 2 the next one due.
    const ReplayCudaVehiclePrefixDifferential record =
        RunReplayCudaTimelineTickDifferential(run.Session(), run.On(host), run.ticks[run.begin + 2], 5);
    EXPECT_FALSE(record.success);
    // The stream starts with this one state, so the offset within the state is also the position
    // in the stream.
    EXPECT_EQ(record.firstMismatchByte, byte);
    EXPECT_EQ(record.checkedBytes, byte + 1);
    EXPECT_EQ(record.gpuByte, record.cpuByte ^ 0x10u);
    EXPECT_EQ(record.diagnostic.rfind("CUDA complete timeline tick differs byte=", 0), 0u) << record.diagnostic;
    EXPECT_EQ(run.Hash(), before);
}

}  // namespace replay_cuda_differentials_test

namespace replay_cuda_differentials_test {

// A GPU session here has no device; its hooks refuse as the build has them
// refuse, and its staging needs its own backend and a run.
TEST(ReplayCudaDifferentials, TheSessionsHooksRefuseWithoutADeviceOrARun)
{
    dodo::simulation::DeterministicExecutionScope scope;
    std::string failure;
    // Prepares the synthetic replay for the CUDA backend without starting it, so the session has
    // the right backend but no run. On failure the text goes into the assertion below.
    std::optional<gametest::PreparedReplayRun> gpu = gametest::PrepareReplayRun(
        Game(), gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure, vantorel::SimulationBackend::Cuda);
    ASSERT_TRUE(gpu.has_value()) << failure;
    // A reference into the prepared run, which has to stay alive until the end of the test.
    ReplaySimulationSession& session = *gpu->session;
    // Three planned ticks are enough, as the hooks are expected to refuse before driving any of
    // them.
    const std::vector<ReplayControlTick> ticks(gpu->plan.ticks.begin(), gpu->plan.ticks.begin() + 3);
    const CudaTimelineBatchResult batch = session.ExecuteCudaCandidateBatchForTesting(ticks, 2, true, 0, false);
    const ReplayCudaVehiclePrefixDifferential candidates =
        session.RunCudaCandidateBatchDifferentialForTesting(ticks, 2, true, 0);
    const ReplayCudaVehiclePrefixDifferential tick = session.RunCudaTimelineTickDifferentialForTesting(ticks[0]);
#if VANTOREL_WITH_CUDA
    // A build with CUDA gets as far as checking its prerequisites and blames the arguments.
    EXPECT_EQ(batch.status, CudaTimelineStatus::InvalidArgument);
    EXPECT_EQ(batch.diagnostic, "CUDA candidate batch prerequisites are not ready");
    EXPECT_EQ(candidates.diagnostic, "CUDA candidate batch differential prerequisites are not ready");
    EXPECT_EQ(tick.diagnostic, "CUDA timeline tick differential prerequisites are not ready");
#else
    // A build without CUDA reports a device failure, with the same text for the batch and both
    // differentials.
    EXPECT_EQ(batch.status, CudaTimelineStatus::DeviceFailure);
    EXPECT_EQ(batch.diagnostic, "CUDA support is not compiled into this build");
    EXPECT_EQ(candidates.diagnostic, "CUDA support is not compiled into this build");
    EXPECT_EQ(tick.diagnostic, "CUDA support is not compiled into this build");
#endif
    EXPECT_FALSE(candidates.success);
    EXPECT_FALSE(tick.success);
    // A refusal must not look like a difference at byte 0, so the position holds the value for no
    // mismatch.
    EXPECT_EQ(candidates.firstMismatchByte, NoMismatch);
    // No run on the GPU session, and a run on another backend.
    EXPECT_FALSE(session.StageCudaTimelinePrefixForTesting(ticks[0]));
    EXPECT_FALSE(session.StageCollisionSubstepForTesting(0.01f));
    // The counterpart: this session does have a started run, but not on the backend that staging
    // needs.
    StartedRun reference;
    EXPECT_FALSE(reference.Session().StageCudaTimelinePrefixForTesting(reference.ticks[reference.begin]));
    EXPECT_FALSE(reference.Session().StageCollisionSubstepForTesting(0.01f));

    // The single step pieces: no device copies on either.
    for (ReplaySimulationSession* on : {&session, &reference.Session()}) {
        // The hooks run while this array is filled, so all six calls on a session are made before
        // the first one is checked. The names are not just labels: they are the middle part of the
        // expected diagnostic.
        const std::pair<const char*, ReplayCudaVehiclePrefixDifferential> pieces[] = {
            {"vehicle prefix", on->RunCudaVehiclePrefixDifferentialForTesting(0.01f)},
            {"vehicle force", on->RunCudaVehicleForceDifferentialForTesting(0.01f)},
            {"pre-collision", on->RunCudaPreCollisionDifferentialForTesting(0.01f)},
            {"collision", on->RunCudaCollisionDifferentialForTesting()},
            {"collision substep", on->RunCudaCollisionSubstepDifferentialForTesting(0.01f)},
            {"physics step", on->RunCudaPhysicsStepDifferentialForTesting()},
        };
        for (const auto& [name, record] : pieces) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(record.success);
            // Nothing was compared, so the refusal comes before the first byte.
            EXPECT_EQ(record.checkedBytes, 0u);
#if VANTOREL_WITH_CUDA
            // For "vehicle prefix" this gives "CUDA vehicle prefix differential prerequisites are
            // not ready". The std::string in the middle is needed, since two plain character
            // pointers cannot be joined with +.
            EXPECT_EQ(record.diagnostic, std::string("CUDA ") + name + " differential prerequisites are not ready");
#else
            EXPECT_EQ(record.diagnostic, "CUDA support is not compiled into this build");
#endif
        }
        // Both overloads, without and with a step time, have to refuse on either session.
        EXPECT_FALSE(on->StageCudaPreCollisionForTesting());
        EXPECT_FALSE(on->StageCudaPreCollisionForTesting(0.01f));
    }
}

}  // namespace replay_cuda_differentials_test

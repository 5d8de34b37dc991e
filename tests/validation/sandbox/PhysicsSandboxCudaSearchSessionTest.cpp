/*
 * Checks the GPU search session without needing a device, in two halves. The first half asks for a
 * session from sandboxes and configurations that are wrong in one way or another and compares the
 * refusals; a request that passes the checks is recognised by the refusal of the step that makes
 * the executor. The second half skips the device and hands filled-in executor results to the
 * conversion, which turns them into batches, errors or a restorable snapshot. Both halves rely on
 * a CPU sandbox advanced to 1000 ms, the branch point from which a search would start.
 */
#include "vantorel/experimental/PhysicsSandboxCudaSearchSession.h"

#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "validation/api/sandbox/PhysicsSandboxCudaSearchSessionImpl.h"

#include "validation/sandbox/LoadedSandboxSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace physics_sandbox_cuda_search_session_test {

using namespace sandboxtest;
namespace sim = vantorel::simulation;

using PhysicsSandboxCudaSearchSessionTest = LoadedSandboxTest;

// Branch at 1000 ms of a 2000 ms horizon, random steering over the next
// 200 ms, scored at its end.
PhysicsSandboxCudaSearchConfiguration Search()
{
    PhysicsSandboxCudaSearchConfiguration configuration;
    configuration.maximumBatchSize = 8;
    // The first tick after the branch. The cases below show that both the branch time itself,
    // 1000, and the tick after this one, 1020, are refused.
    configuration.earliestMutationTimeMs = 1010;
    // Start and end are equal, so a single point in time is scored. It is also where the
    // modifier's window closes.
    configuration.evaluationStartTimeMs = 1200;
    configuration.evaluationEndTimeMs = 1200;
    configuration.modifiers = {PhysicsSandboxCudaRandomSteeringModifier{{1010, 1200, 3}}};
    return configuration;
}

// The session's answer: its error's diagnostic, or empty on success.
std::string Refusal(const PhysicsSandboxResult<PhysicsSandboxCudaSearchSession>& created)
{
    // The error is read only after a failure, so a created session gives an empty text and cannot
    // be mistaken for one of the refusals.
    return created ? std::string() : created.Error().diagnostic;
}

// Only the search step that asks the device is left when the simulation
// session refuses to make an executor.
#if VANTOREL_WITH_CUDA
const std::string ExecutorRefusal = "CUDA search prerequisites are not ready";
// With GPU support a request for specialization stops at another step than a plain one, so it has
// a text of its own.
const std::string SpecializationRefusal = "CUDA map data is not ready for fast mode";
#else
// Without GPU support both requests end in the same text, and the tests cannot tell the two steps
// apart.
const std::string ExecutorRefusal = "CUDA support is not compiled into this build";
const std::string SpecializationRefusal = "CUDA support is not compiled into this build";
#endif

// A CPU sandbox at 1000 ms that calls itself a GPU one, so that every check
// before the device runs on a real loaded state.
PhysicsSandbox AtBranch(PhysicsSandbox sandbox)
{
    // 100 ticks of 10 ms reach 1000 ms. A failure is reported without leaving the function,
    // because the fatal assertions of gtest work only in functions that return void.
    EXPECT_TRUE(sandbox.AdvanceTicks(100));
    // The backend is changed after the advance, so those ticks still run under the backend the
    // sandbox was loaded with.
    PhysicsSandboxAccess::Get(sandbox)->options.backend = SimulationBackend::Cuda;
    return sandbox;
}

TEST_F(PhysicsSandboxCudaSearchSessionTest, OnlyALoadedGpuSandboxWithABatchAndModifiersIsAsked)
{
    // Created but not loaded, and with the CPU backend as well; the general request refusal covers
    // both.
    PhysicsSandbox empty = Created(Canonical(2000), Installation());
    EXPECT_EQ(Refusal(CreatePhysicsSandboxCudaSearchSession(empty, Search())), "invalid CUDA search session request");
    PhysicsSandbox cpu = Loaded(Canonical(2000));
    EXPECT_EQ(Refusal(CreatePhysicsSandboxCudaSearchSession(cpu, Search())), "invalid CUDA search session request");
    // This sandbox passes the checks on the handle, so the two configurations below are refused
    // for the one field they change.
    PhysicsSandbox gpu = AtBranch(Loaded(Canonical(2000)));
    PhysicsSandboxCudaSearchConfiguration noBatch = Search();
    noBatch.maximumBatchSize = 0;
    EXPECT_EQ(Refusal(CreatePhysicsSandboxCudaSearchSession(gpu, noBatch)), "invalid CUDA search session request");
    PhysicsSandboxCudaSearchConfiguration noModifier = Search();
    noModifier.modifiers.clear();
    EXPECT_EQ(Refusal(CreatePhysicsSandboxCudaSearchSession(gpu, noModifier)), "invalid CUDA search session request");
}

// Backend and configuration are in order here, so the request check lets them through and the
// missing scenario is reported by itself. The code is therefore InvalidSandbox, unlike the general
// refusal that an unloaded CPU sandbox gets.
TEST_F(PhysicsSandboxCudaSearchSessionTest, AGpuSandboxWithoutADeviceNeverStartedSoThereIsNoBranch)
{
    PhysicsSandbox sandbox = Created(Canonical(2000, SimulationBackend::Cuda), Installation());
    // The load has to fail for this case to exist: it leaves a GPU sandbox that has no scenario to
    // branch from.
    EXPECT_FALSE(sandbox.LoadScenario(Bytes(), {"circuit.Replay.Gbx"}));
    const auto created = CreatePhysicsSandboxCudaSearchSession(sandbox, Search());
    ASSERT_FALSE(created);
    EXPECT_EQ(created.Error().code, PhysicsSandboxErrorCode::InvalidSandbox);
    EXPECT_EQ(created.Error().diagnostic, "sandbox has no loaded scenario");
}

TEST_F(PhysicsSandboxCudaSearchSessionTest, EveryRequestCheckComesBeforeTheDevice)
{
    const std::string times = "CUDA search times are invalid or unaligned";
    const std::string capacity = "CUDA modifier pipeline event capacity is unsupported";
    const std::string condition = "CUDA condition program must contain between 1 and 256 instructions";
    const std::string seed = "invalid CUDA incumbent seed";
    const auto smooth = [](std::int64_t radiusMs) {
        return PhysicsSandboxCudaSmoothSteeringModifier{{1010, 1200, 1}, 2, radiusMs, -100, 100};
    };
    // The instructions are left as constructed, since these cases look at how many there are and
    // not at what they do.
    const auto program = [](std::size_t count) {
        return PhysicsSandboxCudaCondition{std::vector<PhysicsSandboxCudaConditionInstruction>(count), 0.0, 0.0};
    };
    // A case whose refusal is ExecutorRefusal has passed the request checks. The pairs fix the
    // limits: the end may lie on the 2000 ms horizon but not at 2010, a start of 1015 is no
    // multiple of 10, a radius of 30 is three whole ticks while 25 and -10 are refused, and a
    // condition may hold 1 to 256 instructions.
    const struct {
        const char* name;
        std::function<void(PhysicsSandboxCudaSearchConfiguration&)> change;
        std::string refusal;
    } cases[] = {
        {"as asked", [](auto&) {}, ExecutorRefusal},
        {"mutation at the branch", [](auto& c) { c.earliestMutationTimeMs = 1000; }, times},
        {"mutation two ticks on", [](auto& c) { c.earliestMutationTimeMs = 1020; }, times},
        {"start off the tick", [](auto& c) { c.evaluationStartTimeMs = 1015; }, times},
        {"end at the horizon", [](auto& c) { c.evaluationEndTimeMs = 2000; }, ExecutorRefusal},
        {"end past the horizon", [](auto& c) { c.evaluationEndTimeMs = 2010; }, times},
        {"smooth radius 30", [&](auto& c) { c.modifiers.push_back(smooth(30)); }, ExecutorRefusal},
        {"smooth radius off the tick", [&](auto& c) { c.modifiers.push_back(smooth(25)); }, capacity},
        {"smooth radius negative", [&](auto& c) { c.modifiers.push_back(smooth(-10)); }, capacity},
        {"empty condition", [&](auto& c) { c.condition = program(0); }, condition},
        {"one instruction", [&](auto& c) { c.condition = program(1); }, ExecutorRefusal},
        {"256 instructions", [&](auto& c) { c.condition = program(256); }, ExecutorRefusal},
        {"257 instructions", [&](auto& c) { c.condition = program(257); }, condition},
        {"mutation without id",
         [](auto& c) {
             // An incumbent marked as a mutation has to say which candidate it was. The baseline
             // case further down shows that the id may be missing when it is not a mutation.
             c.incumbent.emplace();
             c.incumbent->mutation = true;
         },
         seed},
        {"too many mutations",
         [](auto& c) {
             c.incumbent.emplace();
             // This is 2 to the power of 32, one more than an unsigned 32-bit number can hold.
             c.incumbent->mutationCount = 4294967296ull;
         },
         seed},
        {"baseline without id", [](auto& c) { c.incumbent = PhysicsSandboxCudaIncumbent{}; }, ExecutorRefusal},
        {"specialised", [](auto& c) { c.useSessionSpecialization = true; }, SpecializationRefusal},
    };
    PhysicsSandbox sandbox = AtBranch(Loaded(Canonical(2000)));
    for (const auto& testCase : cases) {
        // Starts again from the valid configuration, so the change of one case does not leak into
        // the next.
        PhysicsSandboxCudaSearchConfiguration configuration = Search();
        testCase.change(configuration);
        const auto created = CreatePhysicsSandboxCudaSearchSession(sandbox, configuration);
        EXPECT_EQ(Refusal(created), testCase.refusal) << testCase.name;
        // The code is compared only where the request got as far as the executor. In a build
        // without GPU support the specialised case has the same text and is checked here too.
        if (!created && testCase.refusal == ExecutorRefusal) {
            EXPECT_EQ(created.Error().code, PhysicsSandboxErrorCode::SimulationFailed) << testCase.name;
        }
    }
    // The sandbox is where it was.
    EXPECT_EQ(PhysicsSandboxAccess::Get(sandbox)->cursor, PhysicsSandboxAccess::Get(sandbox)->prestartTicks + 100);
}

TEST_F(PhysicsSandboxCudaSearchSessionTest, ASessionWithoutAnExecutorRefusesEveryOperation)
{
    // A session without an Impl stands for one that could not be made. Moving it gives a second
    // handle that is just as empty, and both have to answer with errors instead of reaching
    // through a null pointer.
    PhysicsSandboxCudaSearchSession session(nullptr);
    PhysicsSandboxCudaSearchSession moved = std::move(session);
    for (PhysicsSandboxCudaSearchSession* each : {&session, &moved}) {
        EXPECT_EQ(each->EvaluateBaseline().Error().code, PhysicsSandboxErrorCode::InvalidSandbox);
        EXPECT_EQ(each->RunBatch(0, 1, false).Error().diagnostic, "CUDA search session is invalid");
        EXPECT_EQ(each->UpdateConditionTimes(1.0, 2.0).Error().code, PhysicsSandboxErrorCode::InvalidSandbox);
        // Reserving capacity reports a bad request, where evaluating the baseline and updating the
        // condition times report a bad session.
        const auto reserved = each->ReserveBatchCapacity(4);
        EXPECT_EQ(reserved.Error().code, PhysicsSandboxErrorCode::InvalidRequest);
        EXPECT_EQ(reserved.Error().diagnostic, "invalid CUDA calibration batch capacity");
    }
}

TEST_F(PhysicsSandboxCudaSearchSessionTest, ExecutorStatusesBecomeSandboxErrorsOrCancelledBatches)
{
    // No winner is filled in for these executions, so an Impl as constructed is enough for the
    // conversion.
    const PhysicsSandboxCudaSearchSession::Impl impl;
    const struct {
        sim::CudaSearchStatus status;
        // An empty code means that the conversion must succeed. Cancelled is one of these: it
        // yields a batch with the flag set and the candidate count kept, not an error.
        std::optional<PhysicsSandboxErrorCode> code;
    } cases[] = {
        {sim::CudaSearchStatus::Success, std::nullopt},
        {sim::CudaSearchStatus::Cancelled, std::nullopt},
        {sim::CudaSearchStatus::CapacityExceeded, PhysicsSandboxErrorCode::AllocationFailed},
        {sim::CudaSearchStatus::UnsupportedConfiguration, PhysicsSandboxErrorCode::InvalidRequest},
        {sim::CudaSearchStatus::InvalidArgument, PhysicsSandboxErrorCode::InvalidRequest},
        {sim::CudaSearchStatus::DeviceFailure, PhysicsSandboxErrorCode::SimulationFailed},
        {sim::CudaSearchStatus::UnsupportedPhysicsTransition, PhysicsSandboxErrorCode::SimulationFailed},
    };
    for (const auto& testCase : cases) {
        const auto execution = std::make_unique<sim::CudaSearchBatchExecution>();
        execution->status = testCase.status;
        execution->diagnostic = "why";
        execution->candidateCount = 3;
        const auto batch = ConvertCudaSearchExecution(impl, *execution);
        if (!testCase.code) {
            ASSERT_TRUE(batch);
            EXPECT_EQ(batch.Value().cancelled, testCase.status == sim::CudaSearchStatus::Cancelled);
            EXPECT_EQ(batch.Value().candidateCount, 3u);
            continue;
        }
        ASSERT_FALSE(batch);
        EXPECT_EQ(batch.Error().code, *testCase.code);
        // The executor's own diagnostic is kept behind a fixed prefix, so its reason still reaches
        // the caller.
        EXPECT_EQ(batch.Error().diagnostic, "CUDA search batch failed: why");
    }
}

TEST_F(PhysicsSandboxCudaSearchSessionTest, ACapturedBestComesBackAsARestorableStateWithTheLateInputs)
{
    PhysicsSandbox sandbox = AtBranch(Loaded(Canonical(2000)));
    PhysicsSandbox::Impl& sandboxImpl = *PhysicsSandboxAccess::Get(sandbox);
    const PhysicsSandboxStateView branch = ViewOf(sandbox.ReadState());

    // The session would normally describe the sandbox it was made from. Here those fields are
    // copied by hand, so that the snapshot built from them fits the same sandbox when it is
    // restored.
    PhysicsSandboxCudaSearchSession::Impl impl;
    impl.scenarioFingerprint = sandboxImpl.scenarioFingerprint;
    impl.validationSeed = sandboxImpl.inputMetadata.validationSeed;
    impl.tickDurationMs = sandboxImpl.options.tickDurationMs;
    impl.prestartDurationMs = sandboxImpl.options.prestartDurationMs;
    impl.durationMs = sandboxImpl.simulationHorizonMs;
    impl.timelineMode = sandboxImpl.options.timelineMode;
    impl.prestartTicks = sandboxImpl.prestartTicks;
    impl.mapEnvironment = branch.mapEnvironment;
    impl.vehicleModel = branch.vehicleModel;
    impl.playMode = branch.playMode;
    PhysicsSandboxInputEvent late;
    // Lies 1 ms past the 2000 ms horizon. The session keeps such inputs aside, and the conversion
    // has to add them behind the winner's own inputs.
    late.timeMs = 2001;
    late.action = PhysicsSandboxInputAction::Brake;
    late.value.kind = PhysicsSandboxInputValueKind::Switch;
    late.value.switchState = PhysicsSandboxSwitchState::Pressed;
    impl.lateInputs = {late};

    const auto execution = std::make_unique<sim::CudaSearchBatchExecution>();
    execution->status = sim::CudaSearchStatus::Success;
    sim::CudaSearchBest& best = execution->best;
    best.valid = true;
    best.stateCaptured = true;
    best.score = 4.5;
    // Two inputs from the winner and one late input make the three expected below.
    best.inputs = {{0, 1, 1, 1}, {500, 4, 2, -2000}};
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = sandboxImpl.session->CaptureRuntimeClone();
    ASSERT_NE(clone, nullptr);
    // Encodes the sandbox's present state as if the device had returned it for candidate 0. The
    // conversion must then give back the branch view, which makes this a round trip from CPU state
    // to candidate state and back.
    ASSERT_EQ(sim::EncodeCudaCandidateState(*clone, impl.validationSeed, sandboxImpl.cursor, 0, clone->randomState,
                                            &best.state),
              sim::CudaStateConversionResult::Success);

    const auto batch = ConvertCudaSearchExecution(impl, *execution);
    ASSERT_TRUE(batch) << batch.Error().diagnostic;
    const PhysicsSandboxCudaSearchBatch& result = batch.Value();
    EXPECT_FALSE(result.bestIsMutation);
    EXPECT_FALSE(result.bestCandidateId.has_value());
    ASSERT_EQ(result.bestInputs.size(), 3u);
    EXPECT_EQ(result.bestInputs[1].value.analog, -2000);
    EXPECT_EQ(result.bestInputs[2].timeMs, 2001);
    // The values are compared exactly and not within a tolerance, because the round trip may not
    // change a bit that shows in the view.
    EXPECT_EQ(result.bestState.tick, branch.tick);
    EXPECT_EQ(result.bestState.timeMs, branch.timeMs);
    EXPECT_EQ(result.bestState.car.position.x, branch.car.position.x);
    EXPECT_EQ(result.bestState.car.linearSpeed.z, branch.car.linearSpeed.z);
    EXPECT_EQ(result.bestState.checkpointsTotal, branch.checkpointsTotal);

    // The snapshot holds no control plan; restoring lays one from its inputs.
    ASSERT_TRUE(result.bestSnapshot.has_value());
    // Moves 200 ms past the branch first. Otherwise a restore that did nothing would also show the
    // expected tick and position.
    ASSERT_TRUE(sandbox.AdvanceTicks(20));
    const auto restored = sandbox.RestoreState(*result.bestSnapshot);
    ASSERT_TRUE(restored) << restored.Error().diagnostic;
    EXPECT_EQ(restored.Value().tick, branch.tick);
    EXPECT_EQ(restored.Value().car.position.x, branch.car.position.x);
    const auto inputs = sandbox.ReadInputs();
    ASSERT_TRUE(inputs);
    // The sandbox now has the snapshot's three inputs, late one included, in place of those it was
    // loaded with.
    EXPECT_EQ(inputs.Value().size(), 3u);
}

TEST_F(PhysicsSandboxCudaSearchSessionTest, AStateBeforeTheCountdownEndCannotBeTheBest)
{
    // The lambda is called at once, so the Impl can be const although one field is set. 260 ticks
    // are a countdown of 2600 ms at 10 ms each.
    const PhysicsSandboxCudaSearchSession::Impl impl = [] {
        PhysicsSandboxCudaSearchSession::Impl made;
        made.prestartTicks = 260;
        return made;
    }();
    const auto execution = std::make_unique<sim::CudaSearchBatchExecution>();
    execution->status = sim::CudaSearchStatus::Success;
    // The winner claims a captured state that is left as constructed. The status says Success, but
    // the conversion still has to check the state against the countdown and fail as a whole.
    execution->best.valid = true;
    execution->best.stateCaptured = true;
    const auto batch = ConvertCudaSearchExecution(impl, *execution);
    ASSERT_FALSE(batch);
    EXPECT_EQ(batch.Error().diagnostic, "CUDA winning state conversion failed");
}

}  // namespace physics_sandbox_cuda_search_session_test

/*
 * Checks the hooks through which tests reach the GPU side of a sandbox: capturing a candidate
 * state, preparing the parts of a search session, and comparing CPU with GPU steps. The sandboxes
 * run on the CPU backend, so the comparisons end in a refusal, and the tests fix which check
 * answers first. A hook looks for a loaded session and a valid request, then, for most
 * comparisons, opens a deterministic scope, and last asks the session, whose text depends on
 * whether the build has GPU support. Captures and preparation do succeed on the CPU, and their
 * contents are compared with the sandbox's own state.
 */
#include "validation/api/sandbox/PhysicsSandboxCudaTestAccess.h"

#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "validation/api/sandbox/SandboxCudaComparison.h"
#include "validation/sandbox/LoadedSandboxSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace physics_sandbox_cuda_test_access_test {

using namespace sandboxtest;
using vantorel::experimental::cuda_test::PhysicsSandboxCudaSearchParts;
using vantorel::experimental::cuda_test::PhysicsSandboxCudaTestAccess;
namespace sim = vantorel::simulation;

using PhysicsSandboxCudaTestAccessTest = LoadedSandboxTest;

// Branch at 1000 ms of a 2000 ms horizon, random steering over the next
// 200 ms, scored at its end.
PhysicsSandboxCudaSearchConfiguration Search()
{
    PhysicsSandboxCudaSearchConfiguration configuration;
    configuration.maximumBatchSize = 8;
    // One tick after the branch at 1000 ms, which the session requires. The modifier's window
    // begins here as well and closes at the single evaluation time.
    configuration.earliestMutationTimeMs = 1010;
    configuration.evaluationStartTimeMs = 1200;
    configuration.evaluationEndTimeMs = 1200;
    configuration.modifiers = {PhysicsSandboxCudaRandomSteeringModifier{{1010, 1200, 3}}};
    return configuration;
}

template<typename Header>
Header HeaderOf(const std::vector<std::uint8_t>& block)
{
    Header header;
    EXPECT_GE(block.size(), sizeof header);
    // The bytes are copied instead of casting the pointer, as a byte vector promises no alignment
    // for the header type. The length is capped by the block, so a block that is too short fails
    // the expectation above without being read past its end.
    std::memcpy(&header, block.data(), std::min(block.size(), sizeof header));
    return header;
}

TEST_F(PhysicsSandboxCudaTestAccessTest, ASandboxThatIsNotLoadedGivesNothing)
{
    // The sandbox has its installation but no scenario. One hook reports that with an empty
    // optional, the other with the session's own error.
    PhysicsSandbox empty = Created(Canonical(2000), Installation());
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::CaptureCandidateState(empty).has_value());
    const auto parts = PhysicsSandboxCudaTestAccess::SearchSessionParts(empty, Search());
    ASSERT_FALSE(parts);
    EXPECT_EQ(parts.Error().diagnostic, "invalid CUDA search session request");
}

TEST_F(PhysicsSandboxCudaTestAccessTest, TheCapturedStateIsTheCurrentOneAtTheCursor)
{
    PhysicsSandbox sandbox = Loaded(Canonical(2000));
    // Moves off the start, so a capture that returned the state as loaded would not pass.
    ASSERT_TRUE(sandbox.AdvanceTicks(40));
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    const auto state = std::make_unique<std::optional<sim::CudaCandidateState>>(
        PhysicsSandboxCudaTestAccess::CaptureCandidateState(sandbox));
    ASSERT_TRUE(state->has_value());
    EXPECT_EQ((*state)->candidateId, 0u);
    // The control cursor includes the countdown, so it equals the sandbox's cursor and not the
    // race tick 40.
    EXPECT_EQ((*state)->controlCursor, impl.cursor);
    EXPECT_EQ((*state)->validationSeed, impl.inputMetadata.validationSeed);
    EXPECT_EQ((*state)->body.current.position.z, ViewOf(sandbox.ReadState()).car.position.z);
}

// The session's own preparation on a CPU sandbox, with the branch at the
// cursor and the blocks the device copies would hold.
TEST_F(PhysicsSandboxCudaTestAccessTest, GivesWhatTheSessionWouldCreateItsExecutorFromOnAnyBackend)
{
    PhysicsSandbox sandbox = Loaded(Canonical(2000));
    ASSERT_TRUE(sandbox.AdvanceTicks(100));
    PhysicsSandboxInputEvents inputs = sandbox.ReadInputs().Value();
    PhysicsSandboxInputEvent late;
    // Past the 2000 ms horizon by 1 ms, so no tick of the search can use it. It must be counted as
    // late and left out of the baseline inputs.
    late.timeMs = 2001;
    late.action = PhysicsSandboxInputAction::Brake;
    late.value.kind = PhysicsSandboxInputValueKind::Switch;
    late.value.switchState = PhysicsSandboxSwitchState::Pressed;
    inputs.push_back(late);
    // Replacing the inputs leaves the sandbox where it stands, at tick 100, as the branch time of
    // 1000 ms below confirms.
    ASSERT_TRUE(sandbox.ReplaceInputs(inputs));
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);

    auto parts = PhysicsSandboxCudaTestAccess::SearchSessionParts(sandbox, Search());
    ASSERT_TRUE(parts) << parts.Error().diagnostic;
    // made and c refer to what parts holds, so parts has to stay alive and unmoved until the last
    // check.
    const PhysicsSandboxCudaSearchParts& made = parts.Value();
    const sim::CudaSearchExecutorConfiguration& c = *made.configuration;
    EXPECT_EQ(c.branchTimeMs, 1000);
    EXPECT_EQ(c.maximumBatchSize, 8u);
    // The baseline runs from the branch to the end of the evaluation at 1200 ms, which is race
    // tick 120. The cursor stands at prestartTicks + 100, so this comes to 20 ticks.
    EXPECT_EQ(c.baselineTicks.size(), impl.prestartTicks + 120 - impl.cursor);
    // The inputs are split without loss: the late one is kept by the session, and the rest go into
    // the configuration.
    EXPECT_EQ(c.baselineInputs.size(), inputs.size() - 1);
    EXPECT_EQ(c.lateInputCount, 1u);
    EXPECT_EQ(c.modifiers.size(), 1u);
    EXPECT_EQ(c.branchState.controlCursor, impl.cursor);
    EXPECT_EQ(c.branchState.candidateId, 0u);
    // There is no scene on a device here. Its content comes as plain byte blocks instead, and the
    // magic at the start of each block shows that the right kind was packed.
    EXPECT_EQ(c.deviceScene, nullptr);
    EXPECT_EQ(HeaderOf<sim::CudaPackedSceneHeader>(made.packedScene).magic, sim::CudaPackedSceneHeader::Magic);
    EXPECT_EQ(HeaderOf<sim::CudaPackedStaticConfigurationHeader>(made.packedStaticConfiguration).magic,
              sim::CudaPackedStaticConfigurationHeader::Magic);
    ASSERT_NE(made.session, nullptr);
    // The session is complete except for its executor, which would be the first part to need a
    // device.
    EXPECT_FALSE(made.session->executor.has_value());
    ASSERT_EQ(made.session->lateInputs.size(), 1u);
    EXPECT_EQ(made.session->lateInputs[0].timeMs, 2001);
    EXPECT_EQ(made.session->prestartTicks, impl.prestartTicks);

    // The session's refusals come first.
    PhysicsSandboxCudaSearchConfiguration unaligned = Search();
    // 1000 is a multiple of the tick but is the branch itself, while the first allowed mutation is
    // one tick later.
    unaligned.earliestMutationTimeMs = 1000;
    const auto refused = PhysicsSandboxCudaTestAccess::SearchSessionParts(sandbox, unaligned);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error().diagnostic, "CUDA search times are invalid or unaligned");
}

// ---- comparisons, batches, staging and reading ----

using vantorel::experimental::cuda_test::CompareInDeterministicScope;

// Zero is a valid byte offset, so the absence of a mismatch needs a value that no offset can take.
constexpr std::size_t NoMismatch = std::numeric_limits<std::size_t>::max();

// What the session answers on a loaded CPU sandbox: the build without GPU
// support refuses every hook; with it, the session has no device copies.
#if VANTOREL_WITH_CUDA
const std::string BatchAnswer = "CUDA candidate batch prerequisites are not ready";
// A batch run and a batch comparison are refused by separate checks with separate texts, so a hook
// that called the wrong one would be noticed.
const std::string BatchDifferentialAnswer = "CUDA candidate batch differential prerequisites are not ready";
const std::string TickDifferentialAnswer = "CUDA timeline tick differential prerequisites are not ready";
constexpr sim::CudaTimelineStatus BatchAnswerStatus = sim::CudaTimelineStatus::InvalidArgument;
#else
const std::string BatchAnswer = "CUDA support is not compiled into this build";
const std::string BatchDifferentialAnswer = "CUDA support is not compiled into this build";
const std::string TickDifferentialAnswer = "CUDA support is not compiled into this build";
// The status depends on the build too: no GPU support counts as a device failure, whereas with it
// a session without device copies is an invalid argument.
constexpr sim::CudaTimelineStatus BatchAnswerStatus = sim::CudaTimelineStatus::DeviceFailure;
#endif

// Holds for a comparison that was refused before it compared anything: the record is as
// constructed, apart from the diagnostic that gives the reason.
void ExpectDefaultRecord(const ReplayCudaVehiclePrefixDifferential& record, const std::string& diagnostic)
{
    EXPECT_FALSE(record.success);
    EXPECT_EQ(record.checkedBytes, 0u);
    EXPECT_EQ(record.firstMismatchByte, NoMismatch);
    EXPECT_EQ(record.cpuByte, 0u);
    EXPECT_EQ(record.gpuByte, 0u);
    EXPECT_EQ(record.diagnostic, diagnostic);
}

// The comparisons of single step pieces, each with the session's answer
// on a loaded CPU sandbox; only the vehicle prefix takes no scope.
struct StepPieceComparison {
    // Not just a label: StepPieceAnswer builds the expected diagnostic from it, so it must match
    // the wording the session uses for that step.
    const char* name;
    // Decides which answer is expected while another scope is held. A comparison that opens a
    // scope is stopped by the outer one, and the other still reaches the session.
    bool inDeterministicScope;
    // A plain function pointer is enough, because the lambdas in the table capture nothing. The
    // sandbox comes in as an argument, so the same table serves empty, loaded and moved-from ones.
    ReplayCudaVehiclePrefixDifferential (*run)(PhysicsSandbox&);
};

const StepPieceComparison StepPieceComparisons[] = {
    {"vehicle prefix", false,
     [](PhysicsSandbox& s) { return PhysicsSandboxCudaTestAccess::RunVehiclePrefix(s, 0.01f); }},
    {"vehicle force", true,
     [](PhysicsSandbox& s) { return PhysicsSandboxCudaTestAccess::RunVehicleForce(s, 0.01f); }},
    {"collision", true, [](PhysicsSandbox& s) { return PhysicsSandboxCudaTestAccess::RunCollision(s); }},
    {"physics step", true, [](PhysicsSandbox& s) { return PhysicsSandboxCudaTestAccess::RunPhysicsStep(s); }},
    {"collision substep", true,
     [](PhysicsSandbox& s) { return PhysicsSandboxCudaTestAccess::RunCollisionSubstep(s, 0.01f); }},
    {"pre-collision", true,
     [](PhysicsSandbox& s) { return PhysicsSandboxCudaTestAccess::RunPreCollision(s, 0.01f); }},
};

std::string StepPieceAnswer(const StepPieceComparison& comparison)
{
#if VANTOREL_WITH_CUDA
    // For the collision entry this gives "CUDA collision differential prerequisites are not
    // ready".
    return std::string("CUDA ") + comparison.name + " differential prerequisites are not ready";
#else
    // The answer is the same for all steps in this build, and the cast keeps the unused parameter
    // from raising a warning.
    static_cast<void>(comparison);
    return "CUDA support is not compiled into this build";
#endif
}

// Calls the hooks on a handle without a session. They must notice this before they touch the plan,
// the cursor or the session, and each reports it in the form of its return type: a refused record,
// false, zero or an empty optional.
void ExpectNothingToReach(PhysicsSandbox& sandbox)
{
    for (const StepPieceComparison& comparison : StepPieceComparisons) {
        SCOPED_TRACE(comparison.name);
        ExpectDefaultRecord(comparison.run(sandbox), "sandbox has no loaded CUDA simulation");
    }
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::StagePreCollision(sandbox));
    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunNextTimelineTick(sandbox),
                        "sandbox has no next CUDA timeline tick");
    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunCandidateBatchDifferential(sandbox, 2, 1, true),
                        "sandbox CUDA candidate batch differential request is invalid");
    // The batch itself returns another type than its comparison, so the refusal shows in a status
    // and an empty candidate list, and its text differs slightly too.
    const sim::CudaTimelineBatchResult batch = PhysicsSandboxCudaTestAccess::RunCandidateBatch(sandbox, 2, 1, true);
    EXPECT_EQ(batch.status, sim::CudaTimelineStatus::InvalidArgument);
    EXPECT_EQ(batch.diagnostic, "sandbox CUDA candidate batch request is invalid");
    EXPECT_TRUE(batch.candidates.empty());
    EXPECT_EQ(PhysicsSandboxCudaTestAccess::TimelineSize(sandbox), 0u);
    EXPECT_EQ(PhysicsSandboxCudaTestAccess::Cursor(sandbox), 0u);
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::StageNextTimelinePrefix(sandbox));
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::StageCollisionSubstep(sandbox, 0.01f));
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::CaptureCandidateState(sandbox).has_value());
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::SceneTransfer(sandbox).has_value());
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::ConfigurationTransfer(sandbox).has_value());
    EXPECT_EQ(PhysicsSandboxCudaTestAccess::Diagnostic(sandbox), "sandbox has no simulation session");
}

TEST_F(PhysicsSandboxCudaTestAccessTest, ANeverLoadedOrMovedFromSandboxHasNothingToCompare)
{
    {
        SCOPED_TRACE("never loaded");
        PhysicsSandbox empty = Created(Canonical(2000), Installation());
        ExpectNothingToReach(empty);
    }
    {
        SCOPED_TRACE("moved from");
        PhysicsSandbox sandbox = Loaded(Canonical(2000));
        PhysicsSandbox taken = std::move(sandbox);
        ExpectNothingToReach(sandbox);  // NOLINT(bugprone-use-after-move): the moved-from state is the case
        // The timeline moved along with the scenario, so the old handle's zero size is not simply
        // the size of any sandbox.
        EXPECT_GT(PhysicsSandboxCudaTestAccess::TimelineSize(taken), 0u);
    }
}

// The generic wrapper the comparisons share: a loaded sandbox's session in
// a deterministic scope.
TEST_F(PhysicsSandboxCudaTestAccessTest, AComparisonRunsInADeterministicScopeOfItsOwn)
{
    PhysicsSandbox sandbox = Loaded(Canonical(2000));
    // These two are written by the callback and looked at after the call. They show that it ran
    // inside a scope and was given the sandbox's own session, not a copy.
    bool active = false;
    ReplaySimulationSession* reached = nullptr;
    const ReplayCudaVehiclePrefixDifferential record =
        vantorel::experimental::cuda_test::CompareLoadedInDeterministicScope(
            sandbox, [&](ReplaySimulationSession& session) {
                active = dodo::simulation::DeterministicExecutionScope::IsActive();
                reached = &session;
                ReplayCudaVehiclePrefixDifferential made;
                // Values that a refused record does not have, so finding them in the result proves
                // that the wrapper passes the callback's record on unchanged.
                made.success = true;
                made.checkedBytes = 7;
                made.diagnostic = "compared";
                return made;
            });
    EXPECT_TRUE(active);
    EXPECT_EQ(reached, PhysicsSandboxAccess::Get(sandbox)->session.get());
    EXPECT_TRUE(record.success);
    EXPECT_EQ(record.checkedBytes, 7u);
    EXPECT_EQ(record.diagnostic, "compared");
    // The scope ends with the wrapper. If it stayed open, later calls could not establish theirs.
    EXPECT_FALSE(dodo::simulation::DeterministicExecutionScope::IsActive());

    PhysicsSandbox empty = Created(Canonical(2000), Installation());
    ExpectDefaultRecord(vantorel::experimental::cuda_test::CompareLoadedInDeterministicScope(
                            empty, [](ReplaySimulationSession&) { return ReplayCudaVehiclePrefixDifferential{}; }),
                        "sandbox has no loaded CUDA simulation");
    // The variant without a scope makes the same check for a loaded sandbox, so a missing session
    // gives the same answer by either route.
    ExpectDefaultRecord(vantorel::experimental::cuda_test::CompareLoaded(
                            empty, [](ReplaySimulationSession&) { return ReplayCudaVehiclePrefixDifferential{}; }),
                        "sandbox has no loaded CUDA simulation");
    // Running out of memory inside a comparison does not leave the wrapper as an exception; it
    // becomes a refused record with the text supplied by the caller.
    ExpectDefaultRecord(
        CompareInDeterministicScope([]() -> ReplayCudaVehiclePrefixDifferential { throw std::bad_alloc(); },
                                    "out of memory here"),
        "out of memory here");

    // A scope inside another is never established.
    dodo::simulation::DeterministicExecutionScope outer;
    // From here to the end of the test the outer scope is held. The calls below use a loaded
    // sandbox and valid requests, so the scope is the first thing that can stop them.
    ASSERT_TRUE(outer.Established());
    bool called = false;
    ExpectDefaultRecord(CompareInDeterministicScope([&] {
                            called = true;
                            return ReplayCudaVehiclePrefixDifferential{};
                        }),
                        "deterministic execution mode is unavailable");
    // The callback must not run when the scope is refused, since its result would then come from a
    // floating-point environment that nobody set up.
    EXPECT_FALSE(called);
    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunNextTimelineTick(sandbox),
                        "deterministic execution mode is unavailable");
    // Three ticks fit easily into the untouched 2000 ms run, so the request check passes and the
    // refusal is about the scope.
    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunCandidateBatchDifferential(sandbox, 2, 3, false),
                        "deterministic execution mode is unavailable");
    for (const StepPieceComparison& comparison : StepPieceComparisons) {
        SCOPED_TRACE(comparison.name);
        // The vehicle prefix shows the difference: it opens no scope and so gets the session's
        // answer even now.
        ExpectDefaultRecord(comparison.run(sandbox), comparison.inDeterministicScope
                                                         ? "deterministic execution mode is unavailable"
                                                         : StepPieceAnswer(comparison));
    }
}

TEST_F(PhysicsSandboxCudaTestAccessTest, TheSessionAnswersALoadedSandboxsComparisonsAndNothingMoves)
{
    PhysicsSandbox sandbox = Loaded(Canonical(2000));
    ASSERT_TRUE(sandbox.AdvanceTicks(40));
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    // Copied by value. impl refers to the live sandbox, so comparing with impl.cursor at the end
    // would compare the cursor with itself.
    const std::size_t cursor = impl.cursor;
    EXPECT_EQ(PhysicsSandboxCudaTestAccess::Cursor(sandbox), cursor);
    EXPECT_EQ(PhysicsSandboxCudaTestAccess::TimelineSize(sandbox), impl.controlPlan->Size());
    const std::vector<std::uint8_t> before = Encoding(ViewOf(sandbox.ReadState()));

    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunNextTimelineTick(sandbox), TickDifferentialAnswer);
    // The 10 ticks asked for lie within what is left after tick 40, so the answer comes from the
    // session and not from the request check.
    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunCandidateBatchDifferential(sandbox, 4, 10, true),
                        BatchDifferentialAnswer);
    const sim::CudaTimelineBatchResult batch = PhysicsSandboxCudaTestAccess::RunCandidateBatch(sandbox, 4, 10, true);
    EXPECT_EQ(batch.status, BatchAnswerStatus);
    EXPECT_EQ(batch.diagnostic, BatchAnswer);
    for (const StepPieceComparison& comparison : StepPieceComparisons) {
        SCOPED_TRACE(comparison.name);
        ExpectDefaultRecord(comparison.run(sandbox), StepPieceAnswer(comparison));
    }
    // A CPU sandbox neither stages nor uploads.
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::StagePreCollision(sandbox));
    // The same stage through the overload that takes a step length, which must refuse in the same
    // way.
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::StagePreCollision(sandbox, 0.01f));
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::StageNextTimelinePrefix(sandbox));
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::StageCollisionSubstep(sandbox, 0.01f));
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::SceneTransfer(sandbox).has_value());
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::ConfigurationTransfer(sandbox).has_value());
    // With a session present the hook passes on that session's own diagnostic, whatever the build
    // makes it say.
    EXPECT_EQ(PhysicsSandboxCudaTestAccess::Diagnostic(sandbox), impl.session->CudaInitializationDiagnostic());

    // Neither the refused comparisons nor the stages may leave a trace, in the position on the
    // timeline or in the encoded state.
    EXPECT_EQ(PhysicsSandboxCudaTestAccess::Cursor(sandbox), cursor);
    EXPECT_EQ(Encoding(ViewOf(sandbox.ReadState())), before);
}

TEST_F(PhysicsSandboxCudaTestAccessTest, ABatchTakesAtLeastOneTickAndAtMostTheTicksLeft)
{
    PhysicsSandbox sandbox = Loaded(Canonical(2000));
    ASSERT_TRUE(sandbox.AdvanceTicks(40));
    // The 2000 ms run has 200 race ticks and 40 are done, so 160 remain. The countdown is part of
    // both numbers and cancels out.
    const std::size_t left =
        PhysicsSandboxCudaTestAccess::TimelineSize(sandbox) - PhysicsSandboxCudaTestAccess::Cursor(sandbox);
    ASSERT_GT(left, 0u);
    const auto count = static_cast<u32>(left);
    // The two values just outside the valid range: no tick at all, and one more than is left
    // (161). Both the batch and its comparison must refuse them before they ask the session.
    for (const u32 invalid : {0u, count + 1}) {
        SCOPED_TRACE(invalid);
        const sim::CudaTimelineBatchResult batch =
            PhysicsSandboxCudaTestAccess::RunCandidateBatch(sandbox, 2, invalid, false);
        EXPECT_EQ(batch.status, sim::CudaTimelineStatus::InvalidArgument);
        EXPECT_EQ(batch.diagnostic, "sandbox CUDA candidate batch request is invalid");
        ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunCandidateBatchDifferential(sandbox, 2, invalid, false),
                            "sandbox CUDA candidate batch differential request is invalid");
    }
    // Exactly the remaining ticks are allowed. The answer changes to the session's own, which
    // shows that the request check let this one through.
    const sim::CudaTimelineBatchResult exact =
        PhysicsSandboxCudaTestAccess::RunCandidateBatch(sandbox, 2, count, false);
    EXPECT_EQ(exact.status, BatchAnswerStatus);
    EXPECT_EQ(exact.diagnostic, BatchAnswer);
    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunCandidateBatchDifferential(sandbox, 2, count, false),
                        BatchDifferentialAnswer);
}

TEST_F(PhysicsSandboxCudaTestAccessTest, ACursorAtThePlansEndHasNoNextTick)
{
    PhysicsSandbox sandbox = Loaded(Canonical(2000));
    // Taken before the advance. The plan keeps its size while the cursor moves, so their
    // difference is the number of ticks that brings the cursor to the end.
    const std::size_t size = PhysicsSandboxCudaTestAccess::TimelineSize(sandbox);
    const auto left = static_cast<std::uint32_t>(size - PhysicsSandboxCudaTestAccess::Cursor(sandbox));
    ASSERT_TRUE(sandbox.AdvanceTicks(left));
    ASSERT_EQ(PhysicsSandboxCudaTestAccess::Cursor(sandbox), size);
    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunNextTimelineTick(sandbox),
                        "sandbox has no next CUDA timeline tick");
    EXPECT_FALSE(PhysicsSandboxCudaTestAccess::StageNextTimelinePrefix(sandbox));
    // One tick is the smallest valid batch, and it is already too much when nothing is left.
    ExpectDefaultRecord(PhysicsSandboxCudaTestAccess::RunCandidateBatchDifferential(sandbox, 2, 1, false),
                        "sandbox CUDA candidate batch differential request is invalid");
    // Being at the end stops only what needs another tick. The present state can still be
    // captured, with a cursor equal to the plan's size, one past its last index.
    const auto state = std::make_unique<std::optional<sim::CudaCandidateState>>(
        PhysicsSandboxCudaTestAccess::CaptureCandidateState(sandbox));
    ASSERT_TRUE(state->has_value());
    EXPECT_EQ((*state)->controlCursor, size);
}

}  // namespace physics_sandbox_cuda_test_access_test

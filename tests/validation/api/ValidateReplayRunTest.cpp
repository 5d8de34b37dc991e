/*
 * Runs the public ValidateReplay call from start to finish on synthetic replays and checks the
 * report or error that comes back. The fixture builds one synthetic game and one matching replay
 * for the whole suite, and tests copy that replay before changing it. A replay is turned into
 * bytes in memory, judged against a context opened on the game's pack directory, and returned as a
 * Result. A replay that merely disagrees with the simulation still gives a report, while one that
 * cannot be simulated gives an error with category, code and stage.
 */
#include "vantorel/validation/ReplayValidation.h"

#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/validation/SimulatedGhostReplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace validate_replay_run_test {

using namespace vantorel;
using validationtest::GhostReplay;

// Only a label: the replay bytes are built in memory, and the tests check that this name comes
// back in reports and errors.
const ReplayIdentity Replay{"synthetic.Replay.Gbx"};

// The default backend is the reference one, so tests name a backend only when they compare against
// it. The first three values tie in with numbers checked below: sample 6 lies at ghost time 600 (6
// * 100), and its simulation time is 3200 (600 + 2600).
ValidationOptions Options(SimulationBackend backend = SimulationBackend::Reference)
{
    return {100, 10, 2600, backend};
}

class ValidateReplayRunTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The game has to exist before the matching
    // replay, which is made from it with the same Options() that Validate uses by default. Other
    // options here could leave the recorded ghost out of step with the later runs.
    static void SetUpTestSuite()
    {
        // release() hands ownership to the raw static pointer, so TearDownTestSuite has to delete
        // it.
        game_ = gametest::SyntheticInstalledGame::Create().release();
        GhostReplay platform;
        platform.playMode = EChallengePlayMode::Platform;
        matching_ = new GhostReplay(validationtest::MatchingGhostReplay(*game_, platform, Options()));
    }
    // Nulling the pointers after the delete keeps a second setup in the same process, as with
    // repeated test runs, from starting with dangling ones.
    static void TearDownTestSuite()
    {
        delete matching_;
        delete game_;
        matching_ = nullptr;
        game_ = nullptr;
    }

    // Gives the calling test a context of its own, so caches filled by one test cannot affect
    // another. The check on the source is an EXPECT because the ASSERT macros return void and do
    // not compile in a function that returns a value.
    ValidationContext Context() const
    {
        Result<AssetSource> source = OpenInstalledPackDirectory(game_->PacksDirectoryText());
        EXPECT_TRUE(source);
        return std::move(CreateValidationContext(std::move(source).Value())).Value();
    }

    // ValidateReplay receives a pointer and a size, not a container, so the bytes stay in a named
    // local that lives until the call has returned.
    Result<ValidationReport> Validate(ValidationContext& context, const GhostReplay& replay,
                                      const ValidationOptions& options = Options()) const
    {
        const std::vector<std::uint8_t> bytes = validationtest::GhostReplayBytes(replay);
        return ValidateReplay(context, {bytes.data(), bytes.size()}, Replay, options);
    }

    static gametest::SyntheticInstalledGame* game_;
    static GhostReplay* matching_;
};

gametest::SyntheticInstalledGame* ValidateReplayRunTest::game_ = nullptr;
GhostReplay* ValidateReplayRunTest::matching_ = nullptr;

// Stricter than ==: 0.0f and -0.0f compare as different, and a NaN matches a NaN with the same
// bits. This is what a claim of bit-identical physics needs.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ValidateReplayRunTest, AReplayThatOurRunReproducesIsValid)
{
    ValidationContext context = Context();
    const Result<ValidationReport> validated = Validate(context, *matching_);
    ASSERT_TRUE(validated) << validated.Error().diagnostic;
    const ValidationReport& report = validated.Value();
    EXPECT_EQ(report.replay.name, Replay.name);
    EXPECT_TRUE(report.valid);
    EXPECT_EQ(report.status, ValidationStatus::Valid);
    EXPECT_EQ(report.outcome, ValidationOutcome::Valid);
    // Samples lie 100 ms apart from 0, so a race of 1230 ms has them at 0 to 1200, which makes 13.
    EXPECT_EQ(report.measuredSamples, 13u);
    EXPECT_EQ(report.expectedSamples, 13u);
    EXPECT_EQ(report.comparedExactGhostStateCount, 13u);
    EXPECT_FALSE(report.firstDivergence);
    EXPECT_EQ(report.maxDeviation, 0.0f);
    EXPECT_EQ(report.metadata.mapEnvironment, MapEnvironment::Vudiriz);
    EXPECT_EQ(report.metadata.vehicleModel, VehicleModel::VudirizCar);
    EXPECT_EQ(report.metadata.playMode, PlayMode::Platform);
    EXPECT_EQ(report.metadata.expectedRaceTimeMs, 1230);
    EXPECT_EQ(report.simulation.raceCompleted, true);
    EXPECT_EQ(report.simulation.raceTimeMs, 1230);
    EXPECT_EQ(report.inputGhostMatch, InputGhostMatch::Undetermined);

    // The context's caches serve the next validation the same way.
    const Result<ValidationReport> again = Validate(context, *matching_);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again.Value().valid);
}

TEST_F(ValidateReplayRunTest, TheRecordedDriveToTheFinishValidatesAsARace)
{
    GhostReplay drive;
    drive.inputs = gametest::SyntheticDriveInputs();
    drive.raceTimeMs = gametest::SyntheticDriveRaceTimeMs;
    // Replaces the hand-filled drive with its matching version. It is made once with the reference
    // options, so the optimized backend below is judged against the same ghost.
    drive = validationtest::MatchingGhostReplay(*game_, drive, Options());
    ValidationContext context = Context();
    // Valid on the reference and on the optimized physics alike.
    for (const SimulationBackend backend : {SimulationBackend::Reference, SimulationBackend::OptimizedCpu}) {
        SCOPED_TRACE(static_cast<int>(backend));
        const Result<ValidationReport> validated = Validate(context, drive, Options(backend));
        ASSERT_TRUE(validated) << validated.Error().diagnostic;
        const ValidationReport& report = validated.Value();
        EXPECT_EQ(report.status, ValidationStatus::Valid);
        EXPECT_TRUE(report.valid);
        EXPECT_EQ(report.metadata.playMode, PlayMode::Race);
        EXPECT_EQ(report.simulation.raceCompleted, true);
        // The refined finish lies within the tick that counted it.
        ASSERT_TRUE(report.simulation.raceTimeMs.has_value());
        // With a recorded time T the result must lie in [T, T + 10): T itself passes and T + 10
        // fails.
        EXPECT_GE(*report.simulation.raceTimeMs, static_cast<s32>(gametest::SyntheticDriveRaceTimeMs));
        EXPECT_LT(*report.simulation.raceTimeMs, static_cast<s32>(gametest::SyntheticDriveRaceTimeMs + 10));
        EXPECT_FALSE(report.firstDivergence);
    }

    // The same drive claiming a finish two ticks later does not match.
    GhostReplay late = drive;
    // The claimed time, the input duration and the last event move together by 20 ms, so the
    // inputs still end with the claimed finish. The ghost positions stay as they were, which
    // leaves the race time as the reported mismatch.
    late.raceTimeMs += 20;
    late.inputs.durationMs += 20;
    late.inputs.events.back().timeMs += 20;
    const Result<ValidationReport> judged = Validate(context, late);
    ASSERT_TRUE(judged) << judged.Error().diagnostic;
    EXPECT_FALSE(judged.Value().valid);
    EXPECT_EQ(judged.Value().status, ValidationStatus::RaceTimeMismatch);
}

// Divergence is a finding, not a failure: the Result holds a report whose valid flag is false.
// Error() is for replays that could not be judged.
TEST_F(ValidateReplayRunTest, ADivergingReplayIsReportedNotFailed)
{
    GhostReplay replay = *matching_;
    // Changes one recorded sample in a copy. The shared matching_ must stay intact for the other
    // tests.
    replay.ghostPositions[6].z -= 1.0f;
    ValidationContext context = Context();
    const Result<ValidationReport> validated = Validate(context, replay);
    ASSERT_TRUE(validated) << validated.Error().diagnostic;
    const ValidationReport& report = validated.Value();
    EXPECT_FALSE(report.valid);
    EXPECT_EQ(report.status, ValidationStatus::WrongSimulation);
    EXPECT_EQ(report.outcome, ValidationOutcome::WrongSimulation);
    EXPECT_TRUE(report.wrongSimulation);
    // Samples 0 to 6 make 7 of the 13, so measuring ends with the first sample that diverges.
    EXPECT_EQ(report.measuredSamples, 7u);
    ASSERT_TRUE(report.firstDivergence);
    EXPECT_EQ(report.firstDivergence->comparisonOrdinal, 6u);
    EXPECT_EQ(report.firstDivergence->ghostTimeMs, 600u);
    EXPECT_EQ(report.firstDivergence->simulationTimeMs, 3200u);
    EXPECT_TRUE(SameBits(report.firstDivergence->targetPosition.z, replay.ghostPositions[6].z));
    // The samples before it match, so the largest deviation is at the first divergence too.
    EXPECT_EQ(report.maxDeviationTimeMs, 600u);
}

// Runs a matching and a diverging replay on both other CPU backends, so agreement is checked for
// reports with and without a divergence. Floats are compared by bits, since a small tolerance
// would hide a difference in the physics.
TEST_F(ValidateReplayRunTest, TheOtherCpuBackendsReportWhatTheReferenceReports)
{
    GhostReplay diverging = *matching_;
    diverging.ghostPositions[3].x += 0.25f;
    const std::vector<const GhostReplay*> replays = {matching_, &diverging};
    for (const SimulationBackend backend : {SimulationBackend::Batched, SimulationBackend::OptimizedCpu}) {
        for (const GhostReplay* replay : replays) {
            ValidationContext context = Context();
            const Result<ValidationReport> reference = Validate(context, *replay);
            const Result<ValidationReport> other = Validate(context, *replay, Options(backend));
            ASSERT_TRUE(reference);
            ASSERT_TRUE(other) << other.Error().diagnostic;
            const ValidationReport& a = reference.Value();
            const ValidationReport& b = other.Value();
            const int name = static_cast<int>(backend);
            EXPECT_EQ(a.valid, b.valid) << name;
            EXPECT_EQ(a.status, b.status) << name;
            EXPECT_EQ(a.outcome, b.outcome) << name;
            EXPECT_EQ(a.measuredSamples, b.measuredSamples) << name;
            EXPECT_EQ(a.comparedExactGhostStateCount, b.comparedExactGhostStateCount) << name;
            EXPECT_TRUE(SameBits(a.maxDeviation, b.maxDeviation)) << name;
            // Has to be an ASSERT: the block below reads b.firstDivergence after testing only a's,
            // so the two must agree on having one.
            ASSERT_EQ(a.firstDivergence.has_value(), b.firstDivergence.has_value()) << name;
            if (a.firstDivergence) {
                EXPECT_TRUE(SameBits(a.firstDivergence->distance, b.firstDivergence->distance)) << name;
                EXPECT_TRUE(SameBits(a.firstDivergence->writePosition.x, b.firstDivergence->writePosition.x));
                EXPECT_TRUE(SameBits(a.firstDivergence->writePosition.y, b.firstDivergence->writePosition.y));
                EXPECT_TRUE(SameBits(a.firstDivergence->writePosition.z, b.firstDivergence->writePosition.z));
            }
            EXPECT_EQ(a.simulation.raceTimeMs, b.simulation.raceTimeMs) << name;
            EXPECT_EQ(a.metadata.eventCount, b.metadata.eventCount) << name;
        }
    }
}

// The replay bytes still decode, and the failure comes when the scene is built. The error
// therefore has the Simulation category together with the earlier ChallengePreload stage, and
// callers can tell the cases apart by stage and reason.
TEST_F(ValidateReplayRunTest, AMapThatCannotBeBuiltIsAPreloadError)
{
    GhostReplay replay = *matching_;
    // The environment has no such decoration, so the map has no scene.
    replay.decoration = "Night";
    ValidationContext context = Context();
    const Result<ValidationReport> validated = Validate(context, replay);
    ASSERT_FALSE(validated);
    const ValidationError& error = validated.Error();
    EXPECT_EQ(error.category, ValidationErrorCategory::Simulation);
    EXPECT_EQ(error.code, ValidationErrorCode::ChallengePreloadFailed);
    EXPECT_EQ(error.stage, ValidationStage::ChallengePreload);
    EXPECT_EQ(error.reason, ValidationFailureReason::ChallengeSceneDefinitionFailed);
    EXPECT_EQ(error.diagnostic, "replay challenge preload failed: the map's decoration has no size that fits the map");
    EXPECT_EQ(error.replay.name, Replay.name);
}

// Passes on machines with and without a usable CUDA device. With one, the replay must be valid;
// without one, the error must be one of three CUDA codes.
TEST_F(ValidateReplayRunTest, AGpuThatCannotRunTheReplaySaysWhyInItsOwnWords)
{
    ValidationContext context = Context();
    const Result<ValidationReport> validated = Validate(context, *matching_, Options(SimulationBackend::Cuda));
    if (validated) {
        // A machine with a ready device runs it like the reference.
        EXPECT_EQ(validated.Value().status, ValidationStatus::Valid);
        return;
    }
    const ValidationError& error = validated.Error();
    EXPECT_EQ(error.category, ValidationErrorCategory::Simulation);
    EXPECT_TRUE(error.code == ValidationErrorCode::CudaUnavailable ||
                error.code == ValidationErrorCode::CudaInitializationFailed ||
                error.code == ValidationErrorCode::CudaExecutionFailed)
        << error.diagnostic;
    EXPECT_FALSE(error.diagnostic.empty());
    // The generic simulation text would hide the cause, so the device's own message has to reach
    // the caller.
    EXPECT_NE(error.diagnostic, "replay simulation failed");
    EXPECT_EQ(error.replay.name, Replay.name);
}

}  // namespace validate_replay_run_test

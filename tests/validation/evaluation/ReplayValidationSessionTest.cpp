/*
 * Runs whole validations: a replay is encoded, read back, simulated and judged, on a small
 * synthetic game shared by the suite. The tests first let the simulation drive a ghost, which then
 * matches by construction, and change one thing in the replay to see which verdict follows. Each
 * validation gets its own context and session, so the suite shares the game and no run state. The
 * closing tests cover a map that cannot be started and a configuration that cannot be used.
 */
#include "validation/evaluation/ReplayValidationSession.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "validation/api/ReplaySimulationPreparation.h"
#include "validation/api/ValidationContextImpl.h"
#include "vantorel/validation/ValidationContext.h"

#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/validation/SimulatedGhostReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace replay_validation_session_test {

using namespace vantorel::detail;
using validationtest::GhostReplay;
using S = ReplayValidationStatus;
using O = ReplayValidationOutcome;

// Asks for more samples than the short replays need, so the replay decides how many are compared.
// A control tick is 10 ms and the pre-start 2600 ms.
const vantorel::ValidationOptions Options{100, 10, 2600, vantorel::SimulationBackend::Reference};

// Compares the bytes and not the values. With == a zero and a negative zero would be equal, and a
// NaN would differ from itself; here the floats have to be the same bit for bit.
bool SameBits(const GmVec3& a, const GmVec3& b) { return std::memcmp(&a, &b, sizeof(GmVec3)) == 0; }

class ReplayValidationSessionTest : public ::testing::Test {
protected:
    // The suite owns this pointer: it is released from its smart pointer here, used by the tests
    // in between, and deleted once in TearDownTestSuite. The static helpers depend on it, so they
    // must not be called before this has run.
    static void SetUpTestSuite() { game_ = gametest::SyntheticInstalledGame::Create().release(); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }

    // A replay of the synthetic game in Platform mode, judged by its own
    // finish press, with a ghost that our run drives.
    static GhostReplay Matching(GhostReplay replay = PlatformReplay(),
                                const vantorel::ValidationOptions& options = Options)
    {
        return validationtest::MatchingGhostReplay(*game_, std::move(replay), options);
    }

    static GhostReplay PlatformReplay()
    {
        GhostReplay replay;
        replay.playMode = EChallengePlayMode::Platform;
        return replay;
    }

    // ValidateReplayFile on a fresh session, as a validation prepares it.
    static ReplayFileValidationBuild Validate(const GhostReplay& replay,
                                              const vantorel::ValidationOptions& options = Options)
    {
        const std::vector<u8> bytes = validationtest::GhostReplayBytes(replay);
        DodoFormat::ReplayFile decoded;
        EXPECT_EQ(DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &decoded),
                  DodoFormat::ReplayFileReadError::Success);
        ReplayAssetRoute route;
        EXPECT_EQ(BuildReplayAssetRoute(decoded, &route), ReplayAssetRouteResult::Success);
        vantorel::ValidationContext context =
            std::move(vantorel::CreateValidationContext(
                          std::move(vantorel::OpenInstalledPackDirectory(game_->PacksDirectoryText())).Value()))
                .Value();
        // Established before the simulation is prepared and kept until the function returns. Since
        // the prepared simulation is declared later, it is destroyed before the scope and the
        // context it was made from.
        dodo::simulation::DeterministicExecutionScope scope;
        EXPECT_TRUE(scope.Established());
        vantorel::Result<PreparedReplaySimulation> prepared = PrepareReplaySimulation(
            *ValidationContextAccess::State(context), decoded, route, options.backend, {"session test"});
        if (!prepared) {
            // ASSERT cannot be used in a function that returns a value, so the failure is recorded
            // by hand and an error build is returned. The caller's own check on the build then
            // stops the test.
            ADD_FAILURE() << prepared.Error().diagnostic;
            return ReplayFileValidationBuild::Failure(ReplayValidationExecutionResult::MissingInput);
        }
        // The backend is not part of this configuration; it was already passed to the preparation
        // above. The remaining options are handed on unchanged.
        ReplayValidationConfiguration configuration;
        configuration.requestedSamples = options.requestedSamples;
        configuration.controlTickMs = options.controlTickMs;
        configuration.validationPrestartMs = options.validationPrestartMs;
        return ValidateReplayFile(decoded, route.validationMode, *prepared.Value().session,
                                  prepared.Value().definition, configuration);
    }

    static gametest::SyntheticInstalledGame* game_;
};

gametest::SyntheticInstalledGame* ReplayValidationSessionTest::game_ = nullptr;

TEST_F(ReplayValidationSessionTest, AGhostThatOurRunDrivesIsReproducedExactly)
{
    // Driven with the same options that Validate uses. Another tick or pre-start could change the
    // simulated path, and the exact comparison below would then no longer be a fair test.
    const GhostReplay replay = Matching();
    // Through 1230 ms at 100 ms a sample.
    ASSERT_EQ(replay.ghostPositions.size(), 13u);
    const ReplayFileValidationBuild validated = Validate(replay);
    ASSERT_TRUE(validated);
    const ReplayFileValidationResult& result = validated.Value();
    EXPECT_EQ(result.validation.status, S::Valid);
    EXPECT_EQ(result.validation.outcome, O::Valid);
    EXPECT_EQ(result.validation.measuredSamples, 13u);
    EXPECT_EQ(result.validation.expectedSamples, 13u);
    // Exact agreement is stricter than a valid verdict, which tolerates deviations below a tenth
    // of a metre. That is why the first deviation and the time of the largest one must both be
    // absent.
    EXPECT_EQ(result.validation.comparedExactGhostStateCount, 13u);
    EXPECT_FALSE(result.validation.wrongSimulation);
    EXPECT_FALSE(result.validation.firstExactDeviation);
    EXPECT_FALSE(result.validation.firstDivergence);
    EXPECT_EQ(result.validation.maxDeviation, 0.0f);
    EXPECT_FALSE(result.validation.maxDeviationTimeMs);
    // A platform run ends where its inputs press the finish.
    EXPECT_EQ(result.raceOutcome.raceCompleted, true);
    EXPECT_EQ(result.raceOutcome.raceTimeMs, 1230);
    EXPECT_EQ(result.raceOutcome.respawnCount, 0u);
    EXPECT_EQ(result.metadata.sampleCount, 13u);
    EXPECT_EQ(result.metadata.expectedRaceTimeMs, 1230);
    // The options ask for 100 samples, and the request is cut to the 13 the replay has.
    EXPECT_EQ(result.metadata.requestedSamples, 13u);

    // The same inputs drive the same car: a second run gives the same bits.
    const GhostReplay again = Matching();
    for (std::size_t i = 0; i < replay.ghostPositions.size(); ++i) {
        EXPECT_TRUE(SameBits(replay.ghostPositions[i], again.ghostPositions[i])) << i;
    }
}

// Two samples of a matching ghost are moved, one below the limit and one above it. The comparison
// has to pass the first, remember it, and stop at the second.
TEST_F(ReplayValidationSessionTest, AMovedGhostSampleIsWhereTheRunDiverges)
{
    GhostReplay replay = Matching();
    // Kept before the sample is moved, because this is the position the simulation will produce
    // again and the verdict must report.
    const GmVec3 simulated = replay.ghostPositions[4];
    replay.ghostPositions[4].x += 0.5f;
    // Moves below a tenth of a metre are deviations, not divergences.
    replay.ghostPositions[2].y += 0.05f;
    const ReplayFileValidationBuild validated = Validate(replay);
    ASSERT_TRUE(validated);
    const ReplayValidationVerdict& verdict = validated.Value().validation;
    EXPECT_EQ(verdict.status, S::WrongSimulation);
    EXPECT_EQ(verdict.outcome, O::WrongSimulation);
    EXPECT_TRUE(verdict.wrongSimulation);
    // Ordinals 0 to 4 were compared, and the remaining eight samples were not, since the
    // divergence ends the comparison.
    EXPECT_EQ(verdict.measuredSamples, 5u);
    EXPECT_EQ(verdict.comparedExactGhostStateCount, 5u);
    ASSERT_TRUE(verdict.firstExactDeviation);
    EXPECT_EQ(verdict.firstExactDeviation->comparisonOrdinal, 2u);
    // The shift was added to a float coordinate and rounded there, so the distance is close to
    // 0.05 but need not equal it.
    EXPECT_NEAR(verdict.firstExactDeviation->distance, 0.05f, 1e-5f);
    ASSERT_TRUE(verdict.firstDivergence);
    EXPECT_EQ(verdict.firstDivergence->comparisonOrdinal, 4u);
    EXPECT_EQ(verdict.firstDivergence->ghostTimeMs, 400u);
    // Ordinal 4 at 100 ms a sample is 400 ms on the ghost's clock, and the pre-start brings it to
    // 2600 + 400 = 3000 ms.
    EXPECT_EQ(verdict.firstDivergence->simulationTimeMs, 3000u);
    EXPECT_NEAR(verdict.firstDivergence->distance, 0.5f, 1e-5f);
    EXPECT_TRUE(SameBits(verdict.firstDivergence->writePosition, simulated));
    EXPECT_TRUE(SameBits(verdict.firstDivergence->targetPosition, replay.ghostPositions[4]));
    EXPECT_EQ(verdict.maxDeviation, verdict.firstDivergence->distance);
    EXPECT_EQ(verdict.maxDeviationTimeMs, 400u);
}

// The ghost stays untouched, so none of these rows may diverge. What changes is what the replay
// states about the run, or how many samples are requested, and the verdict has to come from that
// alone.
TEST_F(ReplayValidationSessionTest, JudgesWhatTheReplayClaimsOfAReproducedRun)
{
    const GhostReplay matching = Matching();
    struct Case {
        const char* name;
        GhostReplay replay;
        vantorel::ValidationOptions options;
        S status;
        O outcome;
    };
    // Works on a copy, so the changes of one row do not carry over into the next.
    const auto with = [&](auto change) {
        GhostReplay replay = matching;
        change(replay);
        return replay;
    };
    vantorel::ValidationOptions fewSamples = Options;
    fewSamples.requestedSamples = 5;
    // The run finishes at 1230 ms. Recorded times of 1240 and 1220 are within the inclusive 10 ms,
    // and 1241 is not. All of them still give 13 samples, so the comparison stays complete and the
    // time is what gets judged. The last row compares 5 of 13 samples, which leaves the run
    // unjudged rather than invalid.
    const Case cases[] = {
        {"a recorded time 10 ms late", with([](GhostReplay& r) { r.raceTimeMs = 1240; }), Options, S::Valid, O::Valid},
        {"a recorded time 10 ms early", with([](GhostReplay& r) { r.raceTimeMs = 1220; }), Options, S::Valid,
         O::Valid},
        {"a recorded time 11 ms late", with([](GhostReplay& r) { r.raceTimeMs = 1241; }), Options,
         S::RaceTimeMismatch, O::Invalid},
        {"another respawn count", with([](GhostReplay& r) { r.respawnCount = 1; }), Options, S::RespawnCountMismatch,
         O::Invalid},
        {"inputs that never press the finish", with([](GhostReplay& r) { r.inputs.events.pop_back(); }), Options,
         S::ExpectingCompletedRace, O::Invalid},
        {"fewer samples asked for than the replay needs", matching, fewSamples, S::IncompleteStandaloneRun,
         O::Unavailable},
    };
    for (const Case& c : cases) {
        const ReplayFileValidationBuild validated = Validate(c.replay, c.options);
        ASSERT_TRUE(validated) << c.name;
        EXPECT_EQ(validated.Value().validation.status, c.status) << c.name;
        EXPECT_EQ(validated.Value().validation.outcome, c.outcome) << c.name;
        EXPECT_FALSE(validated.Value().validation.wrongSimulation) << c.name;
    }
}

// In a race the simulated car has to reach the finish itself, since its finish does not come from
// the recorded press. This needs inputs that really drive the car there, unlike the short platform
// replay.
TEST_F(ReplayValidationSessionTest, ARaceIsJudgedByTheRunsOwnFinish)
{
    GhostReplay drive;
    drive.inputs = gametest::SyntheticDriveInputs();
    drive.raceTimeMs = gametest::SyntheticDriveRaceTimeMs;
    drive = Matching(drive);
    // Simulated once more to learn the tick at which the finish was counted, which the ghost
    // replay itself does not carry. The same inputs give the same run, so the tick also holds for
    // the validation below.
    const validationtest::SimulatedGhost run = validationtest::SimulateGhost(*game_, drive, Options);
    ASSERT_TRUE(run.raceTimeMs.has_value());
    const ReplayFileValidationBuild validated = Validate(drive);
    ASSERT_TRUE(validated);
    EXPECT_EQ(validated.Value().validation.status, S::Valid);
    EXPECT_EQ(validated.Value().validation.measuredSamples, gametest::SyntheticDriveRaceTimeMs / 100 + 1);
    EXPECT_EQ(validated.Value().raceOutcome.raceCompleted, true);
    // The refined finish lies within the tick that counted it.
    const s32 finishTickMs = static_cast<s32>(*run.raceTimeMs);
    EXPECT_GE(validated.Value().raceOutcome.raceTimeMs, finishTickMs);
    // A control tick lasts 10 ms, so the refined time may lie up to 9 whole milliseconds past the
    // tick's time, and no further.
    EXPECT_LT(validated.Value().raceOutcome.raceTimeMs, finishTickMs + 10);
}

TEST_F(ReplayValidationSessionTest, AStuntRunIsScoredWithinAndPastItsTimeLimit)
{
    struct Case {
        const char* name;
        u32 finishMs;
    };
    // The map sets no limit, so it is 60000 ms.
    for (const Case c : {Case{"within the limit", 1230}, Case{"1500 ms over the limit", 61500}}) {
        GhostReplay replay;
        replay.playMode = EChallengePlayMode::Stunts;
        replay.inputs = replaytest::StandardInputs(c.finishMs);
        replay.raceTimeMs = c.finishMs;
        replay.stuntScore = 0;
        // Only the first samples are compared.
        vantorel::ValidationOptions options = Options;
        options.requestedSamples = 3;
        // The ghost needs its full length, 13 samples for 1230 ms and 616 for 61500 ms, or the
        // expected count would shrink with it. Simulated positions then replace the first few. The
        // rest stay at the origin, which is harmless because they are not compared.
        replay.ghostPositions.assign(c.finishMs / 100 + 1, GmVec3{0.0f, 0.0f, 0.0f});
        const std::vector<GmVec3> simulated = validationtest::SimulateGhost(*game_, replay, options).positions;
        std::copy(simulated.begin(), simulated.end(), replay.ghostPositions.begin());
        const ReplayFileValidationBuild validated = Validate(replay, options);
        ASSERT_TRUE(validated) << c.name;
        const ReplayFileValidationResult& result = validated.Value();
        // The run continues to the finish although the comparison ends after 3 samples, which is
        // how the race time and score below can still be checked.
        EXPECT_EQ(result.validation.measuredSamples, 3u) << c.name;
        EXPECT_FALSE(result.validation.wrongSimulation) << c.name;
        // A run without stunts scores nothing, before and after the penalty.
        EXPECT_EQ(result.raceOutcome.stuntsScore, 0u) << c.name;
        EXPECT_EQ(result.raceOutcome.raceCompleted, true) << c.name;
        EXPECT_EQ(result.raceOutcome.raceTimeMs, static_cast<s32>(c.finishMs)) << c.name;
        // Fewer samples compared than a full comparison needs.
        EXPECT_EQ(result.validation.status, S::IncompleteStandaloneRun) << c.name;
    }
}

// The map holds a road and a finish but nothing to start from. The replay does not go through
// Matching, because without a start there is no run that could drive a ghost.
TEST_F(ReplayValidationSessionTest, AMapWithoutAStartIsAWrongSimulationNotAnError)
{
    GhostReplay replay = PlatformReplay();
    replay.map.blocks = {{gametest::RoadBlock, {4, gametest::GroundLayer, 4}},
                         {gametest::FinishBlock, {4, gametest::GroundLayer, 5}}};
    const ReplayFileValidationBuild validated = Validate(replay);
    // The build has to succeed: callers receive a verdict for this replay and not an execution
    // error.
    ASSERT_TRUE(validated);
    const ReplayFileValidationResult& result = validated.Value();
    EXPECT_EQ(result.validation.status, S::WrongSimulation);
    EXPECT_EQ(result.validation.outcome, O::WrongSimulation);
    EXPECT_TRUE(result.validation.wrongSimulation);
    // The expected count is still reported, although no sample was measured. Here a wrong
    // simulation therefore comes without any comparison behind it.
    EXPECT_EQ(result.validation.expectedSamples, 13u);
    EXPECT_EQ(result.validation.measuredSamples, 0u);
    EXPECT_FALSE(result.raceOutcome.raceCompleted);
}

TEST_F(ReplayValidationSessionTest, AnInvalidConfigurationIsMissingInput)
{
    const std::vector<u8> bytes = validationtest::GhostReplayBytes(PlatformReplay());
    DodoFormat::ReplayFile decoded;
    ASSERT_EQ(DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &decoded),
              DodoFormat::ReplayFileReadError::Success);
    ReplaySimulationSession session(vantorel::SimulationBackend::Reference);
    // Sets the sample count and the pre-start but leaves the control tick as constructed. The
    // session is new and the definition empty, so the call has to return its error without a
    // prepared simulation.
    ReplayValidationConfiguration configuration;
    configuration.requestedSamples = 10;
    configuration.validationPrestartMs = 2600;
    const ReplayFileValidationBuild validated =
        ValidateReplayFile(decoded, ReplayValidationMode::Platform, session, {}, configuration);
    // Checked with ASSERT because the error is read next, which makes sense only for a build that
    // failed.
    ASSERT_FALSE(validated);
    EXPECT_EQ(validated.Error(), ReplayValidationExecutionResult::MissingInput);
}

}  // namespace replay_validation_session_test

/*
 * Exercises replay validation from the public entry points down to the report, without real game
 * files. The entry-point tests use a context whose provider counts requests and answers with empty
 * assets, so they can prove that a refusal came before any asset was asked for. Synthetic replay
 * files supply the input, and a test spoils one part of a request, a map or a byte buffer. The
 * report tests skip the simulation: they fill in a finished result by hand and check how it
 * combines with the replay's provenance and the route.
 */
#include "validation/api/ReplayValidationReport.h"
#include "vantorel/validation/ReplayValidation.h"

#include "format/replay/ReplayFile.h"
#include "support/replay/ChallengeWriter.h"
#include "support/replay/ReplayWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace replay_validation_test {

using namespace vantorel;
using R = ValidationFailureReason;

const ReplayIdentity Replay{"run.Replay.Gbx"};

// A context over an installation with nothing in it, counting requests.
struct CountingContext {
    // The provider inside context refers to this object's counter, so a copied or moved
    // CountingContext would go on counting in the original. Because requests is declared first, it
    // is initialised before Make binds to it.
    CountingContext() : context(Make(requests)) {}

    static ValidationContext Make(int& requests)
    {
        Result<AssetSource> source = CreateAssetSource([&requests](const AssetRequest&) {
            ++requests;
            // Empty bytes in a successful result mean that the asset is absent, so the
            // installation looks empty but not broken.
            return Result<AssetBytes>::Success({});
        });
        // Both Value() calls rely on creation having succeeded, which holds for a non-empty
        // provider and a source that has not been moved from.
        return std::move(CreateValidationContext(std::move(source).Value())).Value();
    }

    int requests = 0;
    ValidationContext context;
};

ValidationOptions Options(SimulationBackend backend = SimulationBackend::Reference)
{
    // The three numbers are those the request cases below set to zero one at a time; a zero in any
    // of them makes the request incomplete.
    return {10, 10, 2600, backend};
}

TEST(ValidateReplay, RefusesAnIncompleteRequestBeforeAskingForAnyAsset)
{
    const std::vector<std::uint8_t> bytes = replaytest::BuildReplayFile(replaytest::StandardReplay());
    const ByteView view{bytes.data(), bytes.size()};
    struct Case {
        const char* name;
        ByteView bytes;
        ReplayIdentity identity;
        ValidationOptions options;
    };
    // Each case spoils a single part and leaves the rest usable, so the refusal can be traced to
    // that part. The first has a valid pointer with size 0, the second a size of 5 behind a null
    // pointer.
    const Case cases[] = {
        {"no bytes", {bytes.data(), 0}, Replay, Options()},
        {"a null pointer with a size", {nullptr, 5}, Replay, Options()},
        {"no name", view, {}, Options()},
        {"no samples", view, Replay, {0, 10, 2600, SimulationBackend::Reference}},
        {"no tick", view, Replay, {10, 0, 2600, SimulationBackend::Reference}},
        {"no pre-start", view, Replay, {10, 10, 0, SimulationBackend::Reference}},
        {"an unknown backend", view, Replay, Options(static_cast<SimulationBackend>(5))},
    };
    for (const Case& c : cases) {
        // A new context for each case starts the count at zero, so a request made in one case
        // cannot hide in another.
        CountingContext counting;
        const Result<ValidationReport> report = ValidateReplay(counting.context, c.bytes, c.identity, c.options);
        ASSERT_FALSE(report) << c.name;
        EXPECT_EQ(report.Error().reason, R::InvalidValidationRequest) << c.name;
        EXPECT_EQ(report.Error().diagnostic, "invalid replay validation request") << c.name;
        EXPECT_EQ(ValidationErrorExitCode(report.Error()), 64) << c.name;
        EXPECT_EQ(counting.requests, 0) << c.name;
    }

    CountingContext counting;
    // Moves the context away so that counting.context is the moved-from one. The request itself is
    // complete, which leaves the context as the only cause, and the error still names the replay.
    ValidationContext kept = std::move(counting.context);
    const Result<ValidationReport> refused = ValidateReplay(counting.context, view, Replay, Options());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error().reason, R::InvalidValidationContext);
    EXPECT_EQ(refused.Error().replay.name, Replay.name);
}

TEST(ValidateReplay, AGpuRunOffItsCertifiedPairsFailsBeforeAnyAssetIsRequested)
{
    replaytest::ReplaySpec spec = replaytest::StandardReplay();
    replaytest::ChallengeSpec challenge = replaytest::StandardChallenge();
    // Only the decoration's collection changes. The error below still names Vudiriz/VudirizCar, so
    // the reported pair is not taken from this field.
    challenge.decoration.collection = "Speed";
    // The map is embedded in the replay's first body chunk, so the chunk must be replaced before
    // the replay file is built.
    spec.body[0] = replaytest::MapChunk(replaytest::BuildChallengeFile(challenge));
    const std::vector<std::uint8_t> bytes = replaytest::BuildReplayFile(spec);
    CountingContext counting;
    const Result<ValidationReport> report =
        ValidateReplay(counting.context, {bytes.data(), bytes.size()}, Replay, Options(SimulationBackend::Cuda));
    ASSERT_FALSE(report);
    EXPECT_EQ(report.Error().reason, R::CudaUnsupportedSimulationScope);
    EXPECT_EQ(report.Error().relatedAsset, "Vudiriz/VudirizCar");
    EXPECT_EQ(counting.requests, 0);
}

TEST(ValidateReplay, ATruncatedReplayIsADecodingError)
{
    std::vector<std::uint8_t> bytes = replaytest::BuildReplayFile(replaytest::StandardReplay());
    // Keeps just the first 40 bytes, so the request is complete and the failure comes from
    // decoding.
    bytes.resize(40);
    CountingContext counting;
    const Result<ValidationReport> report = ValidateReplay(counting.context, {bytes.data(), bytes.size()}, Replay, Options());
    ASSERT_FALSE(report);
    EXPECT_EQ(report.Error().stage, ValidationStage::ReplayDecoding);
    // The cut may be reported as a replay fault or as another category; the test accepts both but
    // ties the exit code to it, 2 for Replay and 5 otherwise.
    EXPECT_EQ(ValidationErrorExitCode(report.Error()), report.Error().category == ValidationErrorCategory::Replay ? 2 : 5);
    EXPECT_FALSE(report.Error().diagnostic.empty());
}

TEST(ValidateReplayBatch, ReportsEachRequestApart)
{
    const std::vector<std::uint8_t> bytes = replaytest::BuildReplayFile(replaytest::StandardReplay());
    CountingContext counting;
    // An empty batch fails as a whole, and the error carries no replay name because there is no
    // request to take one from.
    const Result<ReplayBatchReport> empty = ValidateReplayBatch(counting.context, {}, Options());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.Error().diagnostic, "invalid replay batch request");
    EXPECT_TRUE(empty.Error().replay.name.empty());

    // The second request has no name. The batch still succeeds and keeps one result per request in
    // the given order, so a bad request does not hide the outcome of its neighbour.
    const Result<ReplayBatchReport> batch = ValidateReplayBatch(
        counting.context, {{{bytes.data(), bytes.size()}, Replay}, {{bytes.data(), bytes.size()}, {}}},
        Options(SimulationBackend::Batched));
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch.Value().attempts.size(), 2u);
    // The first reaches the installation, which has no key catalog.
    ASSERT_FALSE(batch.Value().attempts[0]);
    EXPECT_EQ(batch.Value().attempts[0].Error().reason, R::PacklistMissing);
    ASSERT_FALSE(batch.Value().attempts[1]);
    EXPECT_EQ(batch.Value().attempts[1].Error().reason, R::InvalidValidationRequest);
}

// Builds a decoded replay directly from its parts, so provenance and stunt score can be chosen
// without writing a file.
DodoFormat::ReplayFile ReplayOf(DodoFormat::ReplayInputProvenance provenance, std::optional<std::uint32_t> stunts)
{
    DodoFormat::ReplayInputMetadata metadata;
    metadata.stuntScore = stunts;
    DodoFormat::ReplayInputTimeline timeline;
    // EXPECT is used because GoogleTest's ASSERT macros need a function returning void; a failure
    // is recorded, but the helper still returns a replay.
    EXPECT_EQ(DodoFormat::ReplayInputTimeline::Create(metadata, {}, {}, &timeline, provenance),
              DodoFormat::ReplayInputTimelineCreateResult::Success);
    return DodoFormat::ReplayFile(std::move(timeline), {}, {}, {}, {}, {}, {}, true);
}

// The environment and car are fixed to Speed and DesertCar, two different names, so swapped or
// guessed metadata would show in the report.
detail::ReplayAssetRoute RouteFor(EChallengePlayMode playMode)
{
    detail::ReplayAssetRoute route;
    EXPECT_EQ(detail::BuildReplayAssetRoute(DodoFormat::ReplayMapEnvironment::Speed,
                                            DodoFormat::ReplayVehicleModel::DesertCar, playMode, &route),
              detail::ReplayAssetRouteResult::Success);
    return route;
}

TEST(ToPublicReport, AScriptedReplayIsNeverValid)
{
    using Status = detail::ReplayValidationStatus;
    struct Case {
        const char* name;
        DodoFormat::ReplayInputProvenance provenance;
        Status status;
        std::uint32_t measured;
        ValidationStatus publicStatus;
        bool valid;
        InputGhostMatch match;
    };
    const auto scripted = DodoFormat::ReplayInputProvenance::Scripted;
    const auto unmarked = DodoFormat::ReplayInputProvenance::Unmarked;
    // A scripted replay turns Valid into ScriptedReplay but leaves WrongSimulation as it is. Its
    // ghost match needs the full sample count: 5 of 5 is a Match, 4 of 5 is Undetermined, and a
    // divergence is a Mismatch. An unmarked replay stays Undetermined even at 5 of 5, and the
    // unknown status 40 becomes ObservationError.
    const Case cases[] = {
        {"a matching unmarked replay", unmarked, Status::Valid, 5, ValidationStatus::Valid, true,
         InputGhostMatch::Undetermined},
        {"a matching scripted replay", scripted, Status::Valid, 5, ValidationStatus::ScriptedReplay, false,
         InputGhostMatch::Match},
        {"a scripted replay cut short", scripted, Status::Valid, 4, ValidationStatus::ScriptedReplay, false,
         InputGhostMatch::Undetermined},
        {"a diverging scripted replay", scripted, Status::WrongSimulation, 3, ValidationStatus::WrongSimulation, false,
         InputGhostMatch::Mismatch},
        {"an unknown status", unmarked, static_cast<Status>(40), 5, ValidationStatus::ObservationError, false,
         InputGhostMatch::Undetermined},
    };
    for (const Case& c : cases) {
        detail::ReplayFileValidationResult result;
        result.validation.status = c.status;
        result.validation.expectedSamples = 5;
        result.validation.measuredSamples = c.measured;
        // The flag and the status are separate fields of the result, so both are set to agree, as
        // the report is checked for each.
        result.validation.wrongSimulation = c.status == Status::WrongSimulation;
        const ValidationReport report =
            detail::ToPublicReport(Replay, result, ReplayOf(c.provenance, 7), RouteFor(EChallengePlayMode::Race));
        EXPECT_EQ(report.status, c.publicStatus) << c.name;
        EXPECT_EQ(report.valid, c.valid) << c.name;
        EXPECT_EQ(report.inputGhostMatch, c.match) << c.name;
        EXPECT_EQ(report.wrongSimulation, c.status == Status::WrongSimulation) << c.name;
        EXPECT_EQ(report.metadata.mapEnvironment, MapEnvironment::Speed);
        EXPECT_EQ(report.metadata.vehicleModel, VehicleModel::DesertCar);
        EXPECT_EQ(report.metadata.playMode, PlayMode::Race);
        // The replay does carry a stunt score of 7, but it must not appear in the report of a Race
        // route.
        EXPECT_FALSE(report.metadata.expectedStuntsScore) << c.name;
    }
    // The same score of 7 is reported once the route's play mode is Stunts. The result is left at
    // its defaults because only the metadata is checked.
    const ValidationReport stunts = detail::ToPublicReport(Replay, {}, ReplayOf(unmarked, 7),
                                                           RouteFor(EChallengePlayMode::Stunts));
    EXPECT_EQ(stunts.metadata.expectedStuntsScore, 7u);
    EXPECT_EQ(stunts.metadata.playMode, PlayMode::Stunts);
}

}  // namespace replay_validation_test

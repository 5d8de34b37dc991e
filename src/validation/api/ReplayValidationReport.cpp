/*
 * Turns an internal validation result into the public report, both for replays that were simulated
 * and for those classified without a run. The verdict, the metadata and the race outcome are
 * copied field by field. The provenance check is the place that judges instead of copying: a
 * scripted replay is not accepted as valid, however well its input matches the ghost. It
 * overwrites fields set earlier, so it must stay after the verdict is copied.
 */
#include "validation/api/ReplayValidationReport.h"

#include "format/replay/ReplayFile.h"
#include "validation/api/PublicValues.h"

#include <optional>

namespace vantorel::detail {

namespace replay_validation_report_detail {

// An absent deviation stays absent, so a caller can tell no divergence from one with a distance of
// 0. Fields are copied by hand, and a new one stays at its default until it is added here.
std::optional<ValidationDeviation> ToPublic(const std::optional<ReplayValidationDeviation>& deviation)
{
    if (!deviation) {
        return std::nullopt;
    }
    ValidationDeviation converted;
    converted.comparisonOrdinal = deviation->comparisonOrdinal;
    converted.ghostTimeMs = deviation->ghostTimeMs;
    converted.simulationTimeMs = deviation->simulationTimeMs;
    converted.distance = deviation->distance;
    converted.simulatedPosition = ToPublicVector(deviation->simulatedPosition);
    converted.writePosition = ToPublicVector(deviation->writePosition);
    converted.targetPosition = ToPublicVector(deviation->targetPosition);
    return converted;
}

}  // namespace replay_validation_report_detail

ValidationReport ToPublicReport(const ReplayIdentity& identity, const ReplayFileValidationResult& result,
                                const DodoFormat::ReplayFile& replay, const ReplayAssetRoute& route)
{
    using namespace replay_validation_report_detail;
    const ReplayValidationVerdict& verdict = result.validation;
    ValidationReport report;
    report.replay = identity;
    // ValidPrefix does not count: the flag needs the full Valid status.
    report.valid = verdict.status == ReplayValidationStatus::Valid;
    report.status = ToPublicEnum(verdict.status, ReplayValidationStatus::InputUnavailable, ValidationStatus::ObservationError);
    report.outcome = ToPublicEnum(verdict.outcome, ReplayValidationOutcome::Error, ValidationOutcome::Error);
    report.measuredSamples = verdict.measuredSamples;
    report.expectedSamples = verdict.expectedSamples;
    report.comparedExactGhostStateCount = verdict.comparedExactGhostStateCount;
    report.wrongSimulation = verdict.wrongSimulation;
    report.firstDivergence = ToPublic(verdict.firstDivergence);
    report.firstExactDeviation = ToPublic(verdict.firstExactDeviation);
    report.maxDeviation = verdict.maxDeviation;
    report.maxDeviationTimeMs = verdict.maxDeviationTimeMs;
    report.maxDeviationDistance = verdict.maxDeviationDistance;
    // Without an observation error in the verdict, the public field keeps its default.
    if (verdict.observationError) {
        report.observationError = ToPublicEnum(*verdict.observationError, ReplayObservationError::ReplayMetadataUnavailable,
                                            ObservationError::ReplayMetadataUnavailable);
    }

    const DodoFormat::ReplayInputTimeline& timeline = replay.InputTimeline();
    report.metadata.replayProvenance =
        ToPublicEnum(timeline.Provenance(), DodoFormat::ReplayInputProvenance::Scripted, ReplayProvenance::Unmarked);
    if (report.metadata.replayProvenance == ReplayProvenance::Scripted) {
        // Reads the verdict and not the report, whose status may be rewritten below. Match needs a
        // complete comparison: 100 measured of 100 expected gives Match, while 60 of 100 leaves
        // the field at its default, and so does 0 of 0, where nothing was compared.
        if (verdict.status == ReplayValidationStatus::WrongSimulation) {
            report.inputGhostMatch = InputGhostMatch::Mismatch;
        } else if (report.expectedSamples > 0 && report.measuredSamples == report.expectedSamples) {
            report.inputGhostMatch = InputGhostMatch::Match;
        }
        // Just the two accepting statuses are rewritten. A scripted replay that failed for another
        // reason, such as WrongSimulation, keeps its status and flags, so the report still names
        // the cause.
        if (verdict.status == ReplayValidationStatus::Valid || verdict.status == ReplayValidationStatus::ValidPrefix) {
            report.valid = false;
            report.status = ValidationStatus::ScriptedReplay;
            report.outcome = ValidationOutcome::Invalid;
            report.wrongSimulation = false;
        }
    }

    report.metadata.mapEnvironment =
        ToPublicEnum(route.mapEnvironment, DodoFormat::ReplayMapEnvironment::Vudiriz, MapEnvironment::Unknown);
    report.metadata.vehicleModel =
        ToPublicEnum(route.vehicleModel, DodoFormat::ReplayVehicleModel::VudirizCar, VehicleModel::Unknown);
    report.metadata.playMode = ToPublicEnum(route.playMode, EChallengePlayMode::Stunts, PlayMode::Race);
    // Depends on the validation mode and not on the play mode copied above; in other modes the
    // field keeps its default. This score is the one stored with the replay's inputs, while
    // simulation.stuntsScore below comes from the race outcome.
    if (route.validationMode == ReplayValidationMode::Stunts) {
        report.metadata.expectedStuntsScore = timeline.Metadata().stuntScore;
    }
    // The expected and requested counts here come from the metadata, whereas
    // report.expectedSamples was taken from the verdict; nothing in this function makes the two
    // expected counts equal.
    const ReplayValidationMetadata& metadata = result.metadata;
    report.metadata.sampleCount = metadata.sampleCount;
    report.metadata.samplePeriodMs = metadata.samplePeriodMs;
    report.metadata.encodedGhostSampleByteCount = metadata.encodedGhostSampleByteCount;
    report.metadata.encodedGhostStateByteCount = metadata.encodedGhostStateByteCount;
    report.metadata.inputDurationMs = metadata.inputDurationMs;
    report.metadata.expectedRaceTimeMs = metadata.expectedRaceTimeMs;
    report.metadata.expectedRespawns = metadata.expectedRespawns;
    report.metadata.requestedSamples = metadata.requestedSamples;
    report.metadata.expectedSamples = metadata.expectedSamples;
    report.metadata.actionCount = metadata.actionCount;
    report.metadata.eventCount = metadata.eventCount;

    // Copied even for a replay that was classified without a run, in which case the values are
    // whatever the classification left in the result.
    const ReplayRaceOutcome& race = result.raceOutcome;
    report.simulation.raceCompleted = race.raceCompleted;
    report.simulation.raceTimeMs = race.raceTimeMs;
    report.simulation.raceTime = race.raceTime;
    report.simulation.stuntsScore = race.stuntsScore;
    report.simulation.respawnCount = race.respawnCount;
    return report;
}

}  // namespace vantorel::detail

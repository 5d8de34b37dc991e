#include "validation/api/ReplayValidationReport.h"

#include "format/replay/ReplayFile.h"

#include <optional>

namespace vantorel::detail {

namespace replay_validation_report_detail {

// Out-of-range values become the fallback.
template <typename Public, typename Internal>
Public Converted(Internal value, Internal last, Public fallback)
{
    const auto number = static_cast<unsigned long long>(value);
    return number <= static_cast<unsigned long long>(last) ? static_cast<Public>(number) : fallback;
}

Vector3 ToVector(const GmVec3& vector)
{
    return {vector.x, vector.y, vector.z};
}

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
    converted.simulatedPosition = ToVector(deviation->simulatedPosition);
    converted.writePosition = ToVector(deviation->writePosition);
    converted.targetPosition = ToVector(deviation->targetPosition);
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
    report.valid = verdict.status == ReplayValidationStatus::Valid;
    report.status = Converted(verdict.status, ReplayValidationStatus::InputUnavailable, ValidationStatus::ObservationError);
    report.outcome = Converted(verdict.outcome, ReplayValidationOutcome::Error, ValidationOutcome::Error);
    report.measuredSamples = verdict.measuredSamples;
    report.expectedSamples = verdict.expectedSamples;
    report.comparedExactGhostStateCount = verdict.comparedExactGhostStateCount;
    report.wrongSimulation = verdict.wrongSimulation;
    report.firstDivergence = ToPublic(verdict.firstDivergence);
    report.firstExactDeviation = ToPublic(verdict.firstExactDeviation);
    report.maxDeviation = verdict.maxDeviation;
    report.maxDeviationTimeMs = verdict.maxDeviationTimeMs;
    report.maxDeviationDistance = verdict.maxDeviationDistance;
    if (verdict.observationError) {
        report.observationError = Converted(*verdict.observationError, ReplayObservationError::ReplayMetadataUnavailable,
                                            ObservationError::ReplayMetadataUnavailable);
    }

    const DodoFormat::ReplayInputTimeline& timeline = replay.InputTimeline();
    report.metadata.replayProvenance =
        Converted(timeline.Provenance(), DodoFormat::ReplayInputProvenance::Scripted, ReplayProvenance::Unmarked);
    if (report.metadata.replayProvenance == ReplayProvenance::Scripted) {
        if (verdict.status == ReplayValidationStatus::WrongSimulation) {
            report.inputGhostMatch = InputGhostMatch::Mismatch;
        } else if (report.expectedSamples > 0 && report.measuredSamples == report.expectedSamples) {
            report.inputGhostMatch = InputGhostMatch::Match;
        }
        if (verdict.status == ReplayValidationStatus::Valid || verdict.status == ReplayValidationStatus::ValidPrefix) {
            report.valid = false;
            report.status = ValidationStatus::ScriptedReplay;
            report.outcome = ValidationOutcome::Invalid;
            report.wrongSimulation = false;
        }
    }

    report.metadata.mapEnvironment =
        Converted(route.mapEnvironment, DodoFormat::ReplayMapEnvironment::Vudiriz, MapEnvironment::Unknown);
    report.metadata.vehicleModel =
        Converted(route.vehicleModel, DodoFormat::ReplayVehicleModel::VudirizCar, VehicleModel::Unknown);
    report.metadata.playMode = Converted(route.playMode, EChallengePlayMode::Stunts, PlayMode::Race);
    if (route.validationMode == ReplayValidationMode::Stunts) {
        report.metadata.expectedStuntsScore = timeline.Metadata().stuntScore;
    }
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

    const ReplayRaceOutcome& race = result.raceOutcome;
    report.simulation.raceCompleted = race.raceCompleted;
    report.simulation.raceTimeMs = race.raceTimeMs;
    report.simulation.raceTime = race.raceTime;
    report.simulation.stuntsScore = race.stuntsScore;
    report.simulation.respawnCount = race.respawnCount;
    return report;
}

}  // namespace vantorel::detail

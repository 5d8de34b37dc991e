#pragma once

#include "engine/core/Types.h"
#include "validation/evaluation/ReplayEvaluation.h"

#include <cmath>
#include <optional>
#include <vector>

namespace vantorel::detail {

// Compares the run's observations with the ghost, in order, into the
// verdict, and answers the observed finish time on the race clock. An
// observation holds simulatedPosition and writePosition, an optional
// comparison {targetPosition, distance} with the ghost and an optional
// finishTickMs (the runtime's trajectory observations). The comparison
// ends at the first non-finite distance or the first divergence.
template <typename Observation>
std::optional<s32> CompareReplayObservations(const std::vector<Observation>& observations,
                                             const ReplayEvaluationRequest& request, ReplayValidationVerdict& verdict)
{
    const u32 prestartMs = request.validationPrestartMs;
    std::optional<s32> observedFinishMs;
    for (const Observation& observation : observations) {
        if (observation.finishTickMs && *observation.finishTickMs >= prestartMs) {
            observedFinishMs = static_cast<s32>(*observation.finishTickMs - prestartMs);
            break;
        }
    }
    u32 ordinal = 0;
    for (const Observation& observation : observations) {
        if (!observation.comparison) {
            continue;
        }
        ++verdict.measuredSamples;
        ReplayValidationDeviation deviation;
        deviation.comparisonOrdinal = ordinal;
        deviation.ghostTimeMs = ordinal * request.ghostSamplePeriodMs;
        deviation.simulationTimeMs = prestartMs + deviation.ghostTimeMs;
        deviation.distance = observation.comparison->distance;
        deviation.simulatedPosition = observation.simulatedPosition;
        deviation.writePosition = observation.writePosition;
        deviation.targetPosition = observation.comparison->targetPosition;
        ++ordinal;
        if (!std::isfinite(deviation.distance)) {
            verdict.status = ReplayValidationStatus::ObservationError;
            verdict.outcome = ReplayValidationOutcome::Error;
            verdict.observationError = ReplayObservationError::NonFiniteDistance;
            deviation.distance = 0.0f;
            verdict.firstDivergence = deviation;
            break;
        }
        ++verdict.comparedExactGhostStateCount;
        if (deviation.distance > 0.0f && !verdict.firstExactDeviation) {
            verdict.firstExactDeviation = deviation;
        }
        if (deviation.distance > verdict.maxDeviation) {
            verdict.maxDeviation = deviation.distance;
            verdict.maxDeviationDistance = deviation.distance;
            verdict.maxDeviationTimeMs = deviation.ghostTimeMs;
        }
        if (deviation.distance >= ReplayDivergenceDistance) {
            verdict.status = ReplayValidationStatus::WrongSimulation;
            verdict.outcome = ReplayValidationOutcome::WrongSimulation;
            verdict.wrongSimulation = true;
            verdict.firstDivergence = deviation;
            break;
        }
    }
    return observedFinishMs;
}

}  // namespace vantorel::detail

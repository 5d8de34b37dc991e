#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/search_arithmetic/TargetScores.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// A candidate scored at its evaluation ticks as the CPU search scores a run:
// every tick's measure against the best so far, a strictly better one
// replacing it, so the first tick of the best measure stands. The
// candidates' samples then meet in SampleBefore, which orders them as the
// CPU search's commits do.
namespace vantorel::simulation::gpu_kernels {

// Velocity and stunt points look for the largest score, the others for the smallest.
VANTOREL_HOST_DEVICE inline bool MaximisesScore(CudaSearchEvaluatorKind kind)
{
    return kind == CudaSearchEvaluatorKind::Velocity || kind == CudaSearchEvaluatorKind::StuntPoints;
}

// The targets the kernels score: all six.
VANTOREL_HOST_DEVICE inline bool ScoredOnDevice(CudaSearchEvaluatorKind kind)
{
    return static_cast<u32>(kind) <= static_cast<u32>(CudaSearchEvaluatorKind::FinishTime);
}

// What the targets read of one tick, as the state view gives it: the car
// widened to double, the race's completion, finish estimate and stunt points.
struct ScoredTick {
    // Race time.
    u64 timeMs = 0;
    ScorePoint position;
    ScorePoint velocity;
    ScoreRotation rotation;
    bool raceCompleted = false;
    bool hasFinishTime = false;
    // Race time; only with hasFinishTime.
    u64 finishLowerBoundNs = 0;
    u64 finishUpperBoundNs = 0;
    u64 finishEstimatedNs = 0;
    // 0 without stunts.
    u32 stuntsScore = 0;
};

// A bound of a finish estimate moved from the simulation clock onto the
// race clock, which starts after the pre-start: 0 for a bound before it.
VANTOREL_HOST_DEVICE inline u64 RaceClockFinishNs(u64 simulationNs, u32 prestartDurationMs)
{
    const u64 prestartNs = static_cast<u64>(prestartDurationMs) * 1000000u;
    return simulationNs > prestartNs ? simulationNs - prestartNs : 0;
}

// What the targets read of a candidate's state at a tick of the given race
// time, as the sandbox's state view gives it; the stunt points come from
// the stunt record where the candidate has one, else they are 0.
VANTOREL_HOST_DEVICE inline ScoredTick ScoredTickOf(const CudaCandidatePhysicsState& state, u64 raceTimeMs,
                                                    u32 prestartDurationMs, u32 stuntsScore = 0)
{
    ScoredTick tick;
    tick.timeMs = raceTimeMs;
    const auto& body = state.body.current;
    tick.position = {static_cast<double>(body.position.x), static_cast<double>(body.position.y),
                     static_cast<double>(body.position.z)};
    tick.velocity = {static_cast<double>(body.linearSpeed.x), static_cast<double>(body.linearSpeed.y),
                     static_cast<double>(body.linearSpeed.z)};
    tick.rotation = {static_cast<double>(body.rotationQuat.x), static_cast<double>(body.rotationQuat.y),
                     static_cast<double>(body.rotationQuat.z), static_cast<double>(body.rotationQuat.w)};
    tick.raceCompleted = state.race.progress.raceCompleted;
    tick.hasFinishTime = state.finishTime.present != 0;
    if (tick.hasFinishTime) {
        tick.finishLowerBoundNs = RaceClockFinishNs(state.finishTime.value.lowerBoundNs, prestartDurationMs);
        tick.finishUpperBoundNs = RaceClockFinishNs(state.finishTime.value.upperBoundNs, prestartDurationMs);
        tick.finishEstimatedNs = RaceClockFinishNs(state.finishTime.value.estimatedNs, prestartDurationMs);
    }
    tick.stuntsScore = stuntsScore;
    return tick;
}

VANTOREL_HOST_DEVICE inline ScoredTick ScoredTickOf(const CudaCandidateState& state, u64 raceTimeMs,
                                                    u32 prestartDurationMs)
{
    return ScoredTickOf(static_cast<const CudaCandidatePhysicsState&>(state), raceTimeMs, prestartDurationMs,
                        state.stuntsEnabled != 0 ? state.stunts.stuntsScore : 0);
}

namespace candidate_scoring_detail {

VANTOREL_HOST_DEVICE inline bool Finite(double x)
{
    return x - x == 0.0;
}

}  // namespace candidate_scoring_detail

class CandidateScoring {
public:
    VANTOREL_HOST_DEVICE explicit CandidateScoring(const CudaSearchEvaluatorConfiguration& evaluator)
        : kind_(evaluator.kind),
          velocity_{(evaluator.optionFlags & 1u) != 0,
                    (evaluator.optionFlags & 2u) != 0,
                    {evaluator.values[0], evaluator.values[1], evaluator.values[2]},
                    evaluator.values[3]},
          point_{evaluator.values[0], evaluator.values[1], evaluator.values[2]},
          pose_{{evaluator.values[0], evaluator.values[1], evaluator.values[2]},
                {evaluator.values[3], evaluator.values[4], evaluator.values[5], evaluator.values[6]},
                evaluator.values[7]},
          entry_(ScoreBox{{evaluator.values[0], evaluator.values[1], evaluator.values[2]},
                          {evaluator.values[3], evaluator.values[4], evaluator.values[5]}})
    {
    }

    // One evaluation tick, with the tick before it (the first evaluation
    // tick's previous one is the tick before the evaluation starts).
    // A tick the condition program refuses is not measured; the ticks after
    // the one that completes the race are not scored at all.
    VANTOREL_HOST_DEVICE void Observe(u32 evaluationTick, const ScoredTick& previous, const ScoredTick& current,
                                      bool conditionHolds = true)
    {
        if (raceCompleted_) {
            return;
        }
        raceCompleted_ = current.raceCompleted;
        if (!conditionHolds) {
            return;
        }
        const TickMeasure measure = Measure(previous, current);
        if (!measure.present) {
            return;
        }
        const double timeMs = kind_ == CudaSearchEvaluatorKind::VolumeEntry ? measure.value
                              : kind_ == CudaSearchEvaluatorKind::FinishTime ? FinishTimeMs(measure.value)
                                                                             : static_cast<double>(current.timeMs);
        if (!candidate_scoring_detail::Finite(measure.value) || !candidate_scoring_detail::Finite(timeMs)) {
            nonFinite_ = true;
            return;
        }
        const bool better = MaximisesScore(kind_) ? measure.value > best_.score : measure.value < best_.score;
        if (!best_.valid || better) {
            best_.valid = true;
            best_.preciseFinish = kind_ == CudaSearchEvaluatorKind::FinishTime;
            best_.score = measure.value;
            best_.timeMs = timeMs;
            best_.evaluationTick = evaluationTick;
            if (kind_ == CudaSearchEvaluatorKind::Pose) {
                const PoseError error = pose_.Error(current.position, current.rotation);
                best_.detail0 = error.position;
                best_.detail1 = error.rotation;
            }
        }
    }

    // The best tick: valid, score, time and evaluation tick, and for the pose
    // its position and rotation errors; the caller fills in who the
    // candidate is.
    VANTOREL_HOST_DEVICE const cuda_search_detail::DeviceSample& Best() const { return best_; }
    // A measure was not finite: the CPU search stops there with an error.
    VANTOREL_HOST_DEVICE bool SawNonFiniteMeasure() const { return nonFinite_; }

private:
    VANTOREL_HOST_DEVICE TickMeasure Measure(const ScoredTick& previous, const ScoredTick& current)
    {
        switch (kind_) {
        case CudaSearchEvaluatorKind::Velocity:
            return velocity_(current.velocity);
        case CudaSearchEvaluatorKind::Point:
            return {true, ScoreDistance(current.position, point_)};
        case CudaSearchEvaluatorKind::Pose:
            return pose_(current.position, current.rotation);
        case CudaSearchEvaluatorKind::VolumeEntry:
            return entry_.Observe(true, previous.position, previous.timeMs, current.position, current.timeMs);
        case CudaSearchEvaluatorKind::StuntPoints:
            return {true, StuntPointsScore(current.stuntsScore)};
        case CudaSearchEvaluatorKind::FinishTime:
            return finish_.Observe(current.raceCompleted, current.hasFinishTime, current.finishLowerBoundNs,
                                   current.finishUpperBoundNs, current.finishEstimatedNs);
        default:
            return {};
        }
    }

    CudaSearchEvaluatorKind kind_;
    VelocityMeasure velocity_;
    ScorePoint point_;
    PoseMeasure pose_;
    RegionEntry<ScoreBox> entry_;
    FinishTimeMeasure finish_;
    cuda_search_detail::DeviceSample best_;
    bool nonFinite_ = false;
    bool raceCompleted_ = false;
};

// Whether sample a goes before sample b: a scored sample before one
// without a score; a strictly better score; at an equal score fewer input
// events; then the smaller order key (the earlier candidate, which the CPU
// search would have committed first). A strict total order on distinct
// order keys, so any reduction order picks the same winner.
VANTOREL_HOST_DEVICE inline bool SampleBefore(bool maximise, const cuda_search_detail::DeviceSample& a,
                                              const cuda_search_detail::DeviceSample& b)
{
    if (a.valid != b.valid) {
        return a.valid;
    }
    if (a.valid && a.score != b.score) {
        return maximise ? a.score > b.score : a.score < b.score;
    }
    if (a.valid && a.inputCount != b.inputCount) {
        return a.inputCount < b.inputCount;
    }
    return a.orderKey < b.orderKey;
}

}  // namespace vantorel::simulation::gpu_kernels

namespace vantorel::simulation::cuda_search_detail {

// The winner reduction's operator: the earlier of two samples in the
// search's order, for a target that maximises or minimises.
struct BetterSample {
    bool maximise = false;

    VANTOREL_HOST_DEVICE DeviceSample operator()(const DeviceSample& a, const DeviceSample& b) const
    {
        return gpu_kernels::SampleBefore(maximise, a, b) ? a : b;
    }
};

}  // namespace vantorel::simulation::cuda_search_detail

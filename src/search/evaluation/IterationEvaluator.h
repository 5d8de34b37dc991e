#pragma once

#include "vantorel/experimental/PhysicsSandboxStateView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

using StateView = vantorel::experimental::PhysicsSandboxStateView;

// The tick times at which a target looks at the car, both inclusive. The
// search engine, not the target, rejects a plan that starts before the
// mutation boundary, ends past the horizon or leaves the tick grid.
struct EvaluationPlan {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
};

// One observation: the target's measure, when it was made (fractional for
// the entry-time targets) and a one-line description.
struct IterationScore {
    double score = 0.0;
    double timeMs = 0.0;
    std::string description;
};

// Scores one candidate run, tick by tick; used by one thread. Sessions may
// keep state: the entry-time and finish targets report only once.
class IterationEvaluationSession {
public:
    virtual ~IterationEvaluationSession() = default;
    // An empty result means nothing to report at this tick, not an error.
    // A session may leave the description to Describe, which the engine
    // calls only for a score it keeps.
    virtual std::optional<IterationScore> Evaluate(const std::optional<StateView>& previous,
                                                   const StateView& current) = 0;
    // Completes the description of a score this session returned.
    virtual void Describe(IterationScore& /*score*/) const {}
};

// An evaluation target. Immutable once built, so one instance serves every
// worker thread; each worker makes its own sessions.
class IterationEvaluator {
public:
    virtual ~IterationEvaluator() = default;
    virtual EvaluationPlan Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                                std::uint32_t tickDurationMs) const = 0;
    virtual std::unique_ptr<IterationEvaluationSession> CreateSession() const = 0;
    // Strict, on the score alone; the engine breaks ties on input count.
    virtual bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const = 0;
};

}  // namespace quenwick

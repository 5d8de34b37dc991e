#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/mutation/InputMutator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A mutator and a target whose behaviour each test writes down, for the
// tests of the search loop itself.
namespace quenwick::test {

class ScriptedMutator final : public InputMutator {
public:
    using Mutation = std::function<InputMutation(const InputMutationContext&)>;

    ScriptedMutator(std::int64_t earliestMs, Mutation mutation) : earliestMs_(earliestMs), mutation_(std::move(mutation))
    {
    }

    InputMutation Mutate(const InputMutationContext& context) override { return mutation_(context); }
    std::int64_t EarliestMutationTimeMs() const override { return earliestMs_; }
    // Start and end are the same instant, whatever times the scripted function really edits.
    MutationTimeWindow MutationWindow() const override { return {earliestMs_, earliestMs_}; }

private:
    std::int64_t earliestMs_;
    Mutation mutation_;
};

// Scores each tick with the function, higher being better.
class ScriptedEvaluator final : public IterationEvaluator {
public:
    using Score = std::function<std::optional<IterationScore>(const StateView& current)>;

    ScriptedEvaluator(EvaluationPlan plan, Score score) : plan_(plan), score_(std::move(score)) {}

    // The arguments are ignored, so a plan that does not fit the run reaches the loop as written.
    EvaluationPlan Plan(std::uint32_t, std::int64_t, std::uint32_t) const override { return plan_; }
    std::unique_ptr<IterationEvaluationSession> CreateSession() const override
    {
        return std::make_unique<Session>(score_);
    }
    bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const override
    {
        // Strictly greater, so equal scores are no improvement in either direction and the loop
        // has to settle the tie.
        return candidate.score > incumbent.score;
    }

private:
    class Session final : public IterationEvaluationSession {
    public:
        explicit Session(const Score& score) : score_(score) {}
        std::optional<IterationScore> Evaluate(const std::optional<StateView>&, const StateView& current) override
        {
            return score_(current);
        }

    private:
        // Refers to the evaluator's own function, so a session must not outlive the evaluator that
        // created it.
        const Score& score_;
    };

    EvaluationPlan plan_;
    Score score_;
};

inline IterationScore ScoreOf(double score, const StateView& view)
{
    return {score, static_cast<double>(view.timeMs), "scripted"};
}

}  // namespace quenwick::test

#pragma once

#include "search/SearchGame.h"
#include "search/SearchTestSupport.h"
#include "search/algorithms/BasicBruteForceSearch.h"
#include "search/condition/CompileConditionScript.h"
#include "search/gpu/CudaSearchConfiguration.h"
#include "search/gpu/SandboxCudaSearchDevice.h"
#include "search/mutation/CompositeInputMutator.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"
#include "search/run/AdvanceSandbox.h"
#include "search/run/PlanEvaluation.h"
#include "search/run/SearchSandboxOptions.h"
#include "support/cuda_search/HostSearchExecutor.h"
#include "validation/api/sandbox/PhysicsSandboxCudaTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One search on the synthetic game's turning circuit, set up for the CPU
// search and for the GPU search's kernels run on the host device over the
// same sandbox: the CPU's pipeline, target and condition from the request,
// their GPU forms, and the sandbox standing at the branch.
namespace quenwick::test {

// Bit-for-bit equality of two doubles, which also tells -0 from 0.
inline bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A component with its registration's defaults, some replaced.
inline SearchComponentConfiguration MutatorPass(const char* id,
                                                std::initializer_list<std::pair<const char*, const char*>> changes)
{
    return {id, With(FindInputMutator(id)->defaultSettings, changes)};
}

inline SearchComponentConfiguration Target(const char* id,
                                           std::initializer_list<std::pair<const char*, const char*>> changes)
{
    return {id, With(FindEvaluationTarget(id)->defaultSettings, changes)};
}

// What the CPU search makes of one candidate evaluated alone from the branch.
struct CpuCandidate {
    // The baseline, or a candidate that changes something.
    bool evaluated = false;
    std::uint64_t mutationCount = 0;
    // The candidate's whole list.
    std::uint64_t inputCount = 0;
    std::uint64_t evaluatorCalls = 0;
    std::optional<IterationScore> score;
    std::uint32_t evaluationTick = 0;
    StateView view;
};

class HostKernelSearch {
public:
    // The edit, when given, changes the loaded inputs before the search branches.
    using InputEdit = std::function<InputEventList(InputEventList)>;

    explicit HostKernelSearch(SearchRequest request, const InputEdit& edit = {})
        : request_(std::move(request)),
          mutator_(Pipeline(request_)),
          evaluator_(CreateFromRegistration(*FindEvaluationTarget(request_.evaluationTarget.id),
                                            request_.evaluationTarget.settings, kSearchTickMs)),
          gpuEvaluator_(BuildCudaEvaluatorTarget(request_.evaluationTarget, kSearchTickMs)),
          sandbox_(LoadedSandbox(request_))
    {
        if (edit) {
            sandbox_.ReplaceInputs(edit(sandbox_.ReadInputs().Value())).Value();
        }
        const std::int64_t horizon = request_.simulationHorizonMs;
        earliestMs_ = std::min(mutator_->EarliestMutationTimeMs(), horizon);
        plan_ = evaluator_->Plan(request_.simulationHorizonMs, earliestMs_, kSearchTickMs);
        AdvanceSandboxTo(sandbox_, 0, static_cast<std::uint64_t>(earliestMs_ - kSearchTickMs), kSearchTickMs, nullptr);
        baseline_ = sandbox_.ReadInputs().Value();
        branch_.emplace(sandbox_.CaptureState().Value());
    }

    const EvaluationPlan& Plan() const { return plan_; }
    std::int64_t EarliestMs() const { return earliestMs_; }
    const InputEventList& Baseline() const { return baseline_; }
    const vantorel::experimental::PhysicsSandboxState& Branch() const { return *branch_; }
    const IterationEvaluator& Evaluator() const { return *evaluator_; }
    const vantorel::experimental::PhysicsSandboxCudaEvaluator& GpuEvaluator() const { return gpuEvaluator_; }
    bool FinishTime() const
    {
        return std::holds_alternative<vantorel::experimental::PhysicsSandboxCudaFinishTimeEvaluator>(gpuEvaluator_);
    }

    // The GPU session's configuration, as the search's GPU loop makes it.
    CudaSearchSessionConfiguration SessionConfiguration(std::uint32_t batchSize, bool legacy = false) const
    {
        CudaSearchSessionConfiguration configuration;
        configuration.maximumBatchSize = batchSize;
        configuration.earliestMutationTimeMs = earliestMs_;
        configuration.evaluationStartTimeMs = plan_.startMs;
        configuration.evaluationEndTimeMs = plan_.endMs;
        configuration.modifiers = BuildCudaModifierConfigurations(request_.modifierPasses, kSearchTickMs);
        configuration.evaluator = gpuEvaluator_;
        if (const ConditionProgram* condition = Condition()) {
            configuration.conditionProgram = condition;
            configuration.condition = CudaSearchConditionTimes{};
        }
        configuration.useSessionSpecialization = false;
        configuration.useLegacyMutationPipelineForTesting = legacy;
        configuration.captureBestState = true;
        return configuration;
    }

    // The executor the session would make, on the host device, from the branch.
    cudasearchtest::HostSearchExecutor Executor(cudasearchtest::HostKernelSearchDevice& device,
                                                std::uint32_t batchSize, bool legacy = false)
    {
        RestoreBranch();
        return cudasearchtest::CreateHostSearchExecutor(
            device, sandbox_, ToSandboxCudaSearchConfiguration(SessionConfiguration(batchSize, legacy)));
    }

    // The search's device seam over sessions whose executors run on the
    // host device, each branching from wherever the sandbox stands.
    CudaSearchDevice SearchDevice(cudasearchtest::HostKernelSearchDevice& device)
    {
        using Created = CudaSessionOutcome<std::unique_ptr<CudaSearchSession>>;
        CudaSearchDevice seam;
        seam.createSession = [this, &device](const CudaSearchSessionConfiguration& configuration) {
            auto created = cudasearchtest::CreateHostSearchSession(device, sandbox_,
                                                                   ToSandboxCudaSearchConfiguration(configuration));
            if (!created) {
                return Created::Failure(created.Error().diagnostic);
            }
            return Created::Success(WrapSandboxCudaSearchSession(std::move(created).Value()));
        };
        seam.queryLimits = [] { return CudaCalibrationSafetyLimits{}; };
        return seam;
    }

    // The GPU loop's settings: a fixed batch size, the request's pipeline and target.
    CudaSearchSettings GpuSettings(std::uint32_t batchSize) const
    {
        return {batchSize, false, false, BuildCudaModifierConfigurations(request_.modifierPasses, kSearchTickMs),
                gpuEvaluator_};
    }

    // The baseline (no id) or the candidate of an id, installed and scored
    // as the CPU search does, with a best record of its own.
    CpuCandidate Evaluate(std::optional<std::uint64_t> id)
    {
        RestoreBranch();
        CpuCandidate candidate;
        candidate.inputCount = baseline_.size();
        if (id) {
            InputMutationContext mutation;
            mutation.baseEvents = &baseline_;
            mutation.iterationIndex = *id;
            mutation.tickDurationMs = kSearchTickMs;
            mutation.mutableBoundaryMs = earliestMs_;
            mutation.acceptsWindow = true;
            InputMutation mutated = mutator_->Mutate(mutation);
            candidate.mutationCount = mutated.mutationCount;
            if (mutated.mutationCount == 0) {
                return candidate;
            }
            candidate.inputCount = Install(mutated);
        }
        candidate.evaluated = true;
        SearchBestCandidate best;
        SearchRunTally tally;
        const SearchExecutionContext context = Context(nullptr);
        PlanEvaluation evaluation(context, plan_, earliestMs_ - kSearchTickMs, best, tally);
        evaluation.EvaluateCandidateAtPlan(id.has_value(), id, candidate.mutationCount, candidate.inputCount);
        candidate.evaluatorCalls = tally.evaluationCount;
        candidate.score = best.score;
        candidate.view = best.view;
        if (best.score) {
            candidate.evaluationTick =
                static_cast<std::uint32_t>((static_cast<std::int64_t>(best.view.timeMs) - plan_.startMs) / kSearchTickMs);
        }
        return candidate;
    }

    // The CPU search from the branch over the ids 0 to iterations - 1.
    SearchResult CpuSearch(std::uint64_t iterations, bool autoPromoteBest = false)
    {
        RestoreBranch();
        const SearchRunControl control = Limited(iterations);
        return BasicBruteForceSearch(BasicBruteForceSettings{autoPromoteBest}).Run(Context(&control));
    }

    // The GPU record of a CPU best: its state encoded where it was captured.
    std::optional<vantorel::simulation::CudaCandidateState> EncodedState(
        const vantorel::experimental::PhysicsSandboxState& state)
    {
        sandbox_.RestoreState(state).Value();
        return vantorel::experimental::cuda_test::PhysicsSandboxCudaTestAccess::CaptureCandidateState(sandbox_);
    }

    void RestoreBranch() { sandbox_.RestoreState(*branch_).Value(); }

    SearchExecutionContext Context(const SearchRunControl* control)
    {
        return SearchExecutionContext{sandbox_,
                                      kSearchTickMs,
                                      *mutator_,
                                      *evaluator_,
                                      control,
                                      request_.simulationHorizonMs,
                                      Condition(),
                                      0.0,
                                      {},
                                      {}};
    }

private:
    const ConditionProgram* Condition() const
    {
        return request_.conditionProgram ? &*request_.conditionProgram : nullptr;
    }

    static std::unique_ptr<InputMutator> Pipeline(const SearchRequest& request)
    {
        std::vector<std::unique_ptr<InputMutator>> passes;
        for (const SearchComponentConfiguration& pass : request.modifierPasses) {
            passes.push_back(CreateMutatorFromRegistration(*FindInputMutator(pass.id), pass.settings, kSearchTickMs));
        }
        return std::make_unique<CompositeInputMutator>(std::move(passes));
    }

    // As the search installs a candidate; answers its input count.
    std::uint64_t Install(InputMutation& mutation)
    {
        const std::int64_t horizon = request_.simulationHorizonMs;
        if (!mutation.window) {
            const std::uint64_t size = mutation.events.size();
            sandbox_.ReplaceInputs(std::move(mutation.events)).Value();
            return size;
        }
        InputEventWindow& window = *mutation.window;
        const std::uint64_t size = AppliedInputWindowSize(baseline_, window);
        for (InputEvent& event : window.events) {
            event.timeMs = static_cast<std::int32_t>(std::min<std::int64_t>(event.timeMs, horizon));
        }
        sandbox_.ReplaceInputWindow(std::min(window.minimumTimeMs, horizon), std::min(window.maximumTimeMs, horizon),
                                    std::move(window.events))
            .Value();
        return size;
    }

    SearchRequest request_;
    std::unique_ptr<InputMutator> mutator_;
    std::unique_ptr<IterationEvaluator> evaluator_;
    vantorel::experimental::PhysicsSandboxCudaEvaluator gpuEvaluator_;
    vantorel::experimental::PhysicsSandbox sandbox_;
    std::int64_t earliestMs_ = 0;
    EvaluationPlan plan_;
    InputEventList baseline_;
    std::optional<vantorel::experimental::PhysicsSandboxState> branch_;
};

// A condition program as the application compiles the script.
inline ConditionProgram CompiledCondition(std::string_view script)
{
    ConditionScriptCompilation compiled = CompileConditionScript(script, {});
    EXPECT_FALSE(compiled.error) << *compiled.error;
    return compiled.condition.value_or(ConditionProgram{});
}

}  // namespace quenwick::test

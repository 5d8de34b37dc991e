/*
 * Adapts the physics sandbox's GPU search session to the search's own session interface, so the
 * search deals only in its own types. The device built at the end makes sessions on demand: a
 * configuration is converted field by field, the sandbox creates its session from it, and the
 * result is wrapped in an object that owns it. Calls on the wrapper go straight to the owned
 * session, and their results pass through one conversion from the sandbox's result type to the
 * search's outcome.
 */
#include "search/gpu/SandboxCudaSearchDevice.h"

#include "search/gpu/QueryCudaCalibrationLimits.h"

#include <utility>

namespace quenwick {

namespace sandbox_cuda_search_device_detail {

namespace vx = vantorel::experimental;

// Takes the result as an rvalue because the value or the error is moved out of it, so the caller's
// result is spent afterwards. The test must come first, since just one of the two is present.
template<typename T>
CudaSessionOutcome<T> Outcome(vx::PhysicsSandboxResult<T>&& result)
{
    if (result) {
        return CudaSessionOutcome<T>::Success(std::move(result).Value());
    }
    // The second argument of Failure is true for a failed allocation and false for every other
    // error code, so a caller can tell lack of memory from other failures without knowing the
    // sandbox's codes.
    const vx::PhysicsSandboxError error = std::move(result).Error();
    return CudaSessionOutcome<T>::Failure(error.diagnostic, error.code == vx::PhysicsSandboxErrorCode::AllocationFailed);
}

// The search's seam over the sandbox's own session.
class SandboxSession final : public CudaSearchSession {
public:
    explicit SandboxSession(vx::PhysicsSandboxCudaSearchSession session) : session_(std::move(session)) {}

    CudaSessionOutcome<CudaSearchBatch> EvaluateBaseline(const CudaCancellationProbe& probe) override
    {
        return Outcome(session_.EvaluateBaseline(probe));
    }
    CudaSessionOutcome<CudaSearchBatch> RunBatch(std::uint64_t firstCandidateId, std::uint32_t candidateCount,
                                                 const CudaCancellationProbe& probe) override
    {
        return Outcome(session_.RunBatch(firstCandidateId, candidateCount, probe));
    }
    CudaSessionOutcome<std::uint32_t> ReserveBatchCapacity(std::uint32_t candidateCount) override
    {
        return Outcome(session_.ReserveBatchCapacity(candidateCount));
    }
    CudaSessionOutcome<bool> UpdateConditionTimes(double lastImprovementTimeSeconds,
                                                  double lastRestartTimeSeconds) override
    {
        return Outcome(session_.UpdateConditionTimes(lastImprovementTimeSeconds, lastRestartTimeSeconds));
    }

private:
    vx::PhysicsSandboxCudaSearchSession session_;
};

}  // namespace sandbox_cuda_search_device_detail

std::unique_ptr<CudaSearchSession> WrapSandboxCudaSearchSession(
    vantorel::experimental::PhysicsSandboxCudaSearchSession session)
{
    return std::make_unique<sandbox_cuda_search_device_detail::SandboxSession>(std::move(session));
}

vantorel::experimental::PhysicsSandboxCudaSearchConfiguration ToSandboxCudaSearchConfiguration(
    const CudaSearchSessionConfiguration& configuration)
{
    namespace vx = vantorel::experimental;
    // A field not copied here keeps the sandbox type's default without any error, so a setting
    // added to the search's configuration needs its own line.
    vx::PhysicsSandboxCudaSearchConfiguration converted;
    converted.maximumBatchSize = configuration.maximumBatchSize;
    converted.earliestMutationTimeMs = configuration.earliestMutationTimeMs;
    converted.evaluationStartTimeMs = configuration.evaluationStartTimeMs;
    converted.evaluationEndTimeMs = configuration.evaluationEndTimeMs;
    converted.modifiers = configuration.modifiers;
    converted.evaluator = configuration.evaluator;
    // Without a program the converted condition stays unset, and times given in the configuration
    // are ignored.
    if (configuration.conditionProgram != nullptr) {
        vx::PhysicsSandboxCudaCondition condition;
        for (const ConditionInstruction& instruction : configuration.conditionProgram->instructions) {
            condition.instructions.push_back(
                {instruction.opcode, instruction.value, instruction.x, instruction.y, instruction.z});
        }
        // A program without times still gets a condition, filled from a default-constructed times
        // record.
        const CudaSearchConditionTimes times = configuration.condition.value_or(CudaSearchConditionTimes{});
        condition.lastImprovementTimeSeconds = times.lastImprovementTimeSeconds;
        condition.lastRestartTimeSeconds = times.lastRestartTimeSeconds;
        converted.condition = std::move(condition);
    }
    converted.useSessionSpecialization = configuration.useSessionSpecialization;
    converted.useLegacyMutationPipelineForTesting = configuration.useLegacyMutationPipelineForTesting;
    converted.captureBestState = configuration.captureBestState;
    converted.incumbent = configuration.incumbent;
    return converted;
}

CudaSearchDevice SandboxCudaSearchDevice(vantorel::experimental::PhysicsSandbox& sandbox)
{
    // The three members are given by position: the session factory, the calibration limits query
    // and the clock. The factory holds the sandbox by reference and converts the configuration
    // anew on each call.
    return {[&sandbox](const CudaSearchSessionConfiguration& configuration)
                -> CudaSessionOutcome<std::unique_ptr<CudaSearchSession>> {
                auto created = vantorel::experimental::CreatePhysicsSandboxCudaSearchSession(
                    sandbox, ToSandboxCudaSearchConfiguration(configuration));
                if (!created) {
                    // Outcome does not fit here, because a successful value must first be wrapped
                    // as the interface type before it can be returned.
                    return CudaSessionOutcome<std::unique_ptr<CudaSearchSession>>::Failure(created.Error().diagnostic);
                }
                return CudaSessionOutcome<std::unique_ptr<CudaSearchSession>>::Success(
                    WrapSandboxCudaSearchSession(std::move(created).Value()));
            },
            QueryCudaCalibrationLimits, MonotonicNowNs};
}

}  // namespace quenwick

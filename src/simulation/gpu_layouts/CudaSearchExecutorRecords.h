#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/search_arithmetic/ConditionValueCodes.h"
#include "simulation/search_arithmetic/MutationRecords.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::simulation {

// The kernels specialised for one session; built by the GPU execution.
class CudaSessionModule;

// The mutators' records, as the search arithmetic defines them.
using CudaSearchModifierKind = MutationModifierKind;
using CudaSearchWindow = MutationWindow;
using CudaSearchChannel = MutationChannel;
using CudaSearchModifierConfiguration = MutationModifier;
using CudaSearchInputEvent = SearchInputEvent;

// The numbers of these enumerations cross to the device as they are.
enum class CudaSearchEvaluatorKind : u32 {
    Velocity = 0,
    Point = 1,
    Pose = 2,
    VolumeEntry = 3,
    StuntPoints = 4,
    FinishTime = 5,
};

enum class CudaSearchConditionOpcode : u32 {
    Constant = 0,
    ConstantVector = 1,
    Scalar = 2,
    Vector = 3,
    Add = 4,
    Subtract = 5,
    Multiply = 6,
    Divide = 7,
    KilometersPerHour = 8,
    Degrees = 9,
    Distance = 10,
    Greater = 11,
    Less = 12,
    GreaterOrEqual = 13,
    LessOrEqual = 14,
    Equal = 15,
    LogicalAnd = 16,
};

// The state quantities a condition reads, as the search arithmetic numbers them.
using CudaSearchConditionValue = ConditionValueCode;

inline constexpr u32 CudaSearchEvaluatorValueCount = 10;

struct CudaSearchEvaluatorConfiguration {
    CudaSearchEvaluatorKind kind = CudaSearchEvaluatorKind::FinishTime;
    u32 optionFlags = 0;
    double values[CudaSearchEvaluatorValueCount]{};
};

struct CudaSearchConditionInstruction {
    CudaSearchConditionOpcode opcode = CudaSearchConditionOpcode::Constant;
    CudaSearchConditionValue value = CudaSearchConditionValue::Speed;
    // The constant or constant vector of the constant opcodes.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct CudaSearchConditionConfiguration {
    std::vector<CudaSearchConditionInstruction> instructions;
    double lastImprovementTimeSeconds = 0.0;
    double lastRestartTimeSeconds = 0.0;
};

// A best found earlier, handed in as the starting incumbent.
struct CudaSearchIncumbent {
    bool mutation = false;
    u64 candidateId = 0;
    u32 mutationCount = 0;
    u32 evaluationTick = 0;
    double score = 0.0;
    double timeMs = 0.0;
    double detail0 = 0.0;
    double detail1 = 0.0;
    bool preciseFinish = false;
};

struct CudaSearchExecutorConfiguration {
    const void* deviceScene = nullptr;
    const void* deviceStaticConfiguration = nullptr;
    CudaCandidateState branchState;
    // From the branch point to the end of evaluation.
    std::vector<CudaControlTick> baselineTicks;
    std::vector<CudaSearchInputEvent> baselineInputs;
    // The inputs the caller keeps after the baseline inputs (past the
    // horizon): a candidate's changes are counted over its whole list, as
    // the CPU search counts them, and a window that changes its length moves them.
    u32 lateInputCount = 0;
    // Applied in list order.
    std::vector<CudaSearchModifierConfiguration> modifiers;
    // One run of taper weights per smooth-steering modifier.
    std::vector<double> smoothWeights;
    CudaSearchEvaluatorConfiguration evaluator;
    std::optional<CudaSearchConditionConfiguration> condition;
    // The initial batch capacity.
    u32 maximumBatchSize = 1;
    u32 tickDurationMs = 10;
    u32 prestartDurationMs = 0;
    s64 branchTimeMs = 0;
    s64 evaluationStartTimeMs = 0;
    s64 evaluationEndTimeMs = 0;
    // The most input events a candidate can have after all modifiers.
    std::size_t maximumEventCount = 0;
    bool useLegacyMutationPipelineForTesting = false;
    bool captureBestState = true;
    std::optional<CudaSearchIncumbent> incumbent;
    std::shared_ptr<const CudaSessionModule> sessionSpecialization;
};

enum class CudaSearchStatus : u32 {
    Success = 0,
    InvalidArgument = 1,
    UnsupportedConfiguration = 2,
    CapacityExceeded = 3,
    Cancelled = 4,
    DeviceFailure = 5,
    UnsupportedPhysicsTransition = 6,
};

// "success", "invalid_argument", ...; "unknown" outside the table.
const char* CudaSearchStatusName(CudaSearchStatus status) noexcept;

struct CudaSearchBest {
    // False while there is no best.
    bool valid = false;
    bool mutation = false;
    bool stateCaptured = false;
    u64 candidateId = 0;
    u32 mutationCount = 0;
    u32 evaluationTick = 0;
    double score = 0.0;
    double timeMs = 0.0;
    double detail0 = 0.0;
    double detail1 = 0.0;
    // Meaningful only when stateCaptured.
    CudaCandidateState state;
    // The best candidate's complete input list.
    std::vector<CudaSearchInputEvent> inputs;
};

// The result of the baseline or of one batch.
struct CudaSearchBatchExecution {
    CudaSearchStatus status = CudaSearchStatus::InvalidArgument;
    u64 firstCandidateId = 0;
    u32 candidateCount = 0;
    u32 evaluatedCandidateCount = 0;
    u64 evaluatorCalls = 0;
    u64 totalMutationCount = 0;
    // Candidate-best samples that strictly improved the incumbent, in
    // logical candidate order.
    u64 mutationImprovementCount = 0;
    bool bestChanged = false;
    CudaSearchBest best;
    u64 residentDeviceBytes = 0;
    u64 mutationDeviceBytes = 0;
    u64 candidateInputDeviceBytes = 0;
    u64 mutationScratchDeviceBytes = 0;
    u64 winnerSelectionDeviceBytes = 0;
    u64 hostToDeviceBytes = 0;
    u64 deviceToHostBytes = 0;
    double kernelMilliseconds = 0.0;
    double scoreInitializationKernelMilliseconds = 0.0;
    double mutationKernelMilliseconds = 0.0;
    double simulationKernelMilliseconds = 0.0;
    double finishRefinementKernelMilliseconds = 0.0;
    double winnerKernelMilliseconds = 0.0;
    double winnerReductionKernelMilliseconds = 0.0;
    double winnerStateCaptureKernelMilliseconds = 0.0;
    double finalizationKernelMilliseconds = 0.0;
    u32 simulationThreadsPerBlock = 0;
    u32 simulationRegistersPerThread = 0;
    u64 simulationLocalBytesPerThread = 0;
    u32 simulationActiveBlocksPerMultiprocessor = 0;
    double simulationTheoreticalOccupancy = 0.0;
    std::string diagnostic;
};

}  // namespace vantorel::simulation

#pragma once

#include <cstdint>
#include <variant>
#include <vector>

// How a GPU search mutates and scores candidates, in plain records: one
// alternative per mutator and per target the device knows.
namespace vantorel::experimental {

// Race times a modifier may change, and its random seed.
struct PhysicsSandboxCudaModifierWindow {
    std::int64_t minimumTimeMs = 0;
    std::int64_t maximumTimeMs = 0;
    std::uint32_t seed = 0;
};

struct PhysicsSandboxCudaRandomSteeringModifier {
    PhysicsSandboxCudaModifierWindow window;
};

// Analog values are in [-65536, 65536].
struct PhysicsSandboxCudaExistingEventModifier {
    PhysicsSandboxCudaModifierWindow window;
    std::uint32_t minimumCount = 0;
    std::uint32_t maximumCount = 0;
    std::int64_t maximumTimeShiftMs = 0;
    bool absoluteSteering = false;
    std::int32_t steeringDeltaMinimum = 0;
    std::int32_t steeringDeltaMaximum = 0;
    std::int32_t steeringAbsoluteMinimum = 0;
    std::int32_t steeringAbsoluteMaximum = 0;
    bool toggleAccelerate = false;
    bool toggleBrake = false;
};

struct PhysicsSandboxCudaSmoothSteeringModifier {
    PhysicsSandboxCudaModifierWindow window;
    std::uint32_t deformationCount = 0;
    std::int64_t radiusMs = 0;
    std::int32_t amplitudeMinimum = 0;
    std::int32_t amplitudeMaximum = 0;
};

struct PhysicsSandboxCudaInsertionChannel {
    bool enabled = false;
    std::uint32_t minimumCount = 0;
    std::uint32_t maximumCount = 0;
    std::int64_t maximumHoldMs = 0;
};

struct PhysicsSandboxCudaInputInsertionModifier {
    PhysicsSandboxCudaModifierWindow window;
    PhysicsSandboxCudaInsertionChannel steering;
    PhysicsSandboxCudaInsertionChannel accelerate;
    PhysicsSandboxCudaInsertionChannel brake;
    bool steeringOffset = false;
    std::int32_t steeringAbsoluteMinimum = 0;
    std::int32_t steeringAbsoluteMaximum = 0;
    std::int32_t steeringOffsetMinimum = 0;
    std::int32_t steeringOffsetMaximum = 0;
};

struct PhysicsSandboxCudaDeletionChannel {
    bool enabled = false;
    std::uint32_t maximumCount = 0;
};

struct PhysicsSandboxCudaInputDeletionModifier {
    PhysicsSandboxCudaModifierWindow window;
    PhysicsSandboxCudaDeletionChannel steering;
    PhysicsSandboxCudaDeletionChannel accelerate;
    PhysicsSandboxCudaDeletionChannel brake;
};

// The alternative's index is the device's modifier kind.
using PhysicsSandboxCudaModifier =
    std::variant<PhysicsSandboxCudaRandomSteeringModifier, PhysicsSandboxCudaExistingEventModifier,
                 PhysicsSandboxCudaSmoothSteeringModifier, PhysicsSandboxCudaInputInsertionModifier,
                 PhysicsSandboxCudaInputDeletionModifier>;

struct PhysicsSandboxCudaVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct PhysicsSandboxCudaVelocityEvaluator {
    bool projected = false;
    bool alignmentEnabled = false;
    // Unit length, or zero.
    PhysicsSandboxCudaVector direction;
    double minimumAlignment = 0.0;
};

struct PhysicsSandboxCudaPointEvaluator {
    PhysicsSandboxCudaVector target;
};

struct PhysicsSandboxCudaPoseEvaluator {
    PhysicsSandboxCudaVector targetPosition;
    double targetRotationX = 0.0;
    double targetRotationY = 0.0;
    double targetRotationZ = 0.0;
    double targetRotationW = 1.0;
    double rotationWeight = 0.0;
};

struct PhysicsSandboxCudaVolumeEntryEvaluator {
    PhysicsSandboxCudaVector minimum;
    PhysicsSandboxCudaVector maximum;
};

struct PhysicsSandboxCudaStuntPointsEvaluator {};
struct PhysicsSandboxCudaFinishTimeEvaluator {};

// The alternative's index is the device's evaluator kind.
using PhysicsSandboxCudaEvaluator =
    std::variant<PhysicsSandboxCudaVelocityEvaluator, PhysicsSandboxCudaPointEvaluator, PhysicsSandboxCudaPoseEvaluator,
                 PhysicsSandboxCudaVolumeEntryEvaluator, PhysicsSandboxCudaStuntPointsEvaluator,
                 PhysicsSandboxCudaFinishTimeEvaluator>;

}  // namespace vantorel::experimental

#include <optional>

namespace vantorel::experimental {

// One step of a compiled condition program; the numbers are the device's
// condition opcodes and values.
struct PhysicsSandboxCudaConditionInstruction {
    std::uint32_t opcode = 0;
    std::uint32_t value = 14;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct PhysicsSandboxCudaCondition {
    std::vector<PhysicsSandboxCudaConditionInstruction> instructions;
    double lastImprovementTimeSeconds = 0.0;
    double lastRestartTimeSeconds = 0.0;
};

// A best found earlier that the search starts from instead of a baseline.
struct PhysicsSandboxCudaIncumbent {
    bool mutation = false;
    // Present for a mutation.
    std::optional<std::uint64_t> candidateId;
    std::uint64_t mutationCount = 0;
    std::uint32_t evaluationTick = 0;
    double score = 0.0;
    double timeMs = 0.0;
    double detail0 = 0.0;
    double detail1 = 0.0;
    bool preciseFinish = false;
};

// A GPU search from the sandbox's current position, in race times.
struct PhysicsSandboxCudaSearchConfiguration {
    std::uint32_t maximumBatchSize = 1;
    // The sandbox's race time plus one tick.
    std::int64_t earliestMutationTimeMs = 0;
    // Tick-aligned, inside the simulation horizon.
    std::int64_t evaluationStartTimeMs = 0;
    std::int64_t evaluationEndTimeMs = 0;
    std::vector<PhysicsSandboxCudaModifier> modifiers;
    PhysicsSandboxCudaEvaluator evaluator = PhysicsSandboxCudaFinishTimeEvaluator{};
    std::optional<PhysicsSandboxCudaCondition> condition;
    bool useSessionSpecialization = false;
    bool useLegacyMutationPipelineForTesting = false;
    bool captureBestState = true;
    std::optional<PhysicsSandboxCudaIncumbent> incumbent;
};

}  // namespace vantorel::experimental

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

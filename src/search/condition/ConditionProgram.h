#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A compiled condition script: a flat postfix program for a small stack
// machine. Its codes and layout are those of the GPU search's condition
// records, so a program converts to them field by field.
namespace quenwick {

enum class CudaSearchConditionOpcode : std::uint32_t {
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

// The state quantities a load reads. Codes up to PreviousAngularVelocity are vectors.
enum class CudaSearchConditionValue : std::uint32_t {
    Position = 0,
    PreviousPosition = 1,
    Velocity = 2,
    PreviousVelocity = 3,
    LocalVelocity = 4,
    PreviousLocalVelocity = 5,
    AngularVelocity = 6,
    PreviousAngularVelocity = 7,
    Yaw = 8,
    Pitch = 9,
    Roll = 10,
    PreviousYaw = 11,
    PreviousPitch = 12,
    PreviousRoll = 13,
    Speed = 14,
    PreviousSpeed = 15,
    LocalSpeed = 16,
    PreviousLocalSpeed = 17,
    FreeWheeling = 18,
    LateralContact = 19,
    Sliding = 20,
    Gear = 21,
    Rpm = 22,
    TurningRate = 23,
    TurboType = 24,
    TurboBoostFactor = 25,
    WheelGroundContact0 = 26,
    WheelGroundContact1 = 27,
    WheelGroundContact2 = 28,
    WheelGroundContact3 = 29,
    WheelSliding0 = 30,
    WheelSliding1 = 31,
    WheelSliding2 = 32,
    WheelSliding3 = 33,
    WheelSurface0 = 34,
    WheelSurface1 = 35,
    WheelSurface2 = 36,
    WheelSurface3 = 37,
    Iterations = 38,
    LastImprovementTime = 39,
    LastRestartTime = 40,
    CurrentTime = 41,
    CheckpointCount = 42,
};

constexpr bool IsConditionVectorValue(std::uint32_t value) noexcept
{
    return value <= static_cast<std::uint32_t>(CudaSearchConditionValue::PreviousAngularVelocity);
}

// Raw codes, not enumerations: a program read from elsewhere may hold any
// code, and evaluation refuses the unknown ones.
struct ConditionInstruction {
    std::uint32_t opcode = 0;
    // The value code of a load; constants carry 0 and operators Speed, the
    // GPU records' default.
    std::uint32_t value = 0;
    // A constant, or the component (1 to 3) of a scalar load of a vector.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend bool operator==(const ConditionInstruction&, const ConditionInstruction&) = default;
};
static_assert(sizeof(ConditionInstruction) == 32);

constexpr ConditionInstruction ConditionConstant(double x) noexcept
{
    return {static_cast<std::uint32_t>(CudaSearchConditionOpcode::Constant), 0, x, 0.0, 0.0};
}

constexpr ConditionInstruction ConditionConstantVector(double x, double y, double z) noexcept
{
    return {static_cast<std::uint32_t>(CudaSearchConditionOpcode::ConstantVector), 0, x, y, z};
}

// A scalar value, or with component 1 to 3, that component of a vector value.
constexpr ConditionInstruction ConditionScalarLoad(CudaSearchConditionValue value, double component = 0.0) noexcept
{
    return {static_cast<std::uint32_t>(CudaSearchConditionOpcode::Scalar), static_cast<std::uint32_t>(value),
            component, 0.0, 0.0};
}

constexpr ConditionInstruction ConditionVectorLoad(CudaSearchConditionValue value) noexcept
{
    return {static_cast<std::uint32_t>(CudaSearchConditionOpcode::Vector), static_cast<std::uint32_t>(value), 0.0,
            0.0, 0.0};
}

// Arithmetic, conversions, comparisons and LogicalAnd.
constexpr ConditionInstruction ConditionOperation(CudaSearchConditionOpcode opcode) noexcept
{
    return {static_cast<std::uint32_t>(opcode), static_cast<std::uint32_t>(CudaSearchConditionValue::Speed), 0.0,
            0.0, 0.0};
}

inline constexpr std::size_t kMaximumConditionInstructions = 256;

struct ConditionProgram {
    // 1 to kMaximumConditionInstructions entries, in postfix order.
    std::vector<ConditionInstruction> instructions;
    // Carried to the GPU search; the CPU evaluation reads its context instead.
    double lastImprovementTimeSeconds = 0.0;
    double lastRestartTimeSeconds = 0.0;

    friend bool operator==(const ConditionProgram&, const ConditionProgram&) = default;
};

}  // namespace quenwick

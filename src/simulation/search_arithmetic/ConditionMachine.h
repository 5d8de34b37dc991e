#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/DoubleSqrt.h"

// The stack machine of a compiled condition program, for the CPU search and
// the GPU's scoring alike: the same program gates a tick the same way on
// both as long as the values it loads are the same.
namespace vantorel::simulation::gpu_kernels {

struct ConditionVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

namespace condition_machine_detail {

// The opcodes by number, as compiled programs carry them.
enum Opcode : u32 {
    Constant = 0,
    ConstantVector,
    Scalar,
    Vector,
    Add,
    Subtract,
    Multiply,
    Divide,
    KilometersPerHour,
    Degrees,
    Distance,
    Greater,
    Less,
    GreaterOrEqual,
    LessOrEqual,
    Equal,
    LogicalAnd,
    OpcodeCount,
};

inline constexpr u32 MaximumStackValues = 32;
inline constexpr double KilometersPerHourPerMeterPerSecond = 3.6;
inline constexpr double DegreesPerRadian = 57.29577951308232;

// The values each opcode takes from the stack, checked before it runs.
VANTOREL_HOST_DEVICE inline u32 OperandCount(u32 opcode)
{
    if (opcode <= Vector) {
        return 0;
    }
    return opcode == KilometersPerHour || opcode == Degrees ? 1 : 2;
}

// A scalar uses x only; arithmetic and comparisons read a vector's x too.
struct StackValue {
    double x;
    double y;
    double z;
    bool isVector;
};

VANTOREL_HOST_DEVICE inline StackValue ScalarValue(double x)
{
    return {x, 0.0, 0.0, false};
}

VANTOREL_HOST_DEVICE inline StackValue VectorValue(const ConditionVector& v)
{
    return {v.x, v.y, v.z, true};
}

VANTOREL_HOST_DEVICE inline StackValue Truth(bool holds)
{
    return ScalarValue(holds ? 1.0 : 0.0);
}

// The first, second or third component, picked by x truncated toward zero;
// any other x (NaN included) picks nothing and reads 0.
VANTOREL_HOST_DEVICE inline double Component(const ConditionVector& v, double selector)
{
    if (selector >= 1.0 && selector < 2.0) {
        return v.x;
    }
    if (selector >= 2.0 && selector < 3.0) {
        return v.y;
    }
    if (selector >= 3.0 && selector < 4.0) {
        return v.z;
    }
    return 0.0;
}

}  // namespace condition_machine_detail

// Whether the program holds. Instruction: opcode, value (numbers or
// enumerations), x, y, z. Values: bool IsVector(u32 value),
// double Scalar(u32 value), ConditionVector Vector(u32 value). A malformed
// program (an unknown opcode, too few operands, a full stack, a conversion
// of a vector) gives false.
template <typename Instruction, typename Values>
VANTOREL_HOST_DEVICE bool RunConditionProgram(const Instruction* instructions, u32 count, const Values& values)
{
    using namespace condition_machine_detail;
    StackValue stack[MaximumStackValues];
    u32 size = 0;
    for (u32 i = 0; i < count; ++i) {
        const Instruction& instruction = instructions[i];
        const auto opcode = static_cast<u32>(instruction.opcode);
        if (opcode >= OpcodeCount || size < OperandCount(opcode)) {
            return false;
        }
        if (opcode <= Vector) {
            if (size == MaximumStackValues) {
                return false;
            }
            StackValue& slot = stack[size++];
            const auto value = static_cast<u32>(instruction.value);
            if (opcode == Constant) {
                slot = ScalarValue(instruction.x);
            } else if (opcode == ConstantVector) {
                slot = VectorValue({instruction.x, instruction.y, instruction.z});
            } else if (!values.IsVector(value)) {
                slot = ScalarValue(values.Scalar(value));
            } else if (opcode == Scalar) {
                slot = ScalarValue(Component(values.Vector(value), instruction.x));
            } else {
                slot = VectorValue(values.Vector(value));
            }
            continue;
        }
        if (opcode == condition_machine_detail::KilometersPerHour || opcode == Degrees) {
            StackValue& top = stack[size - 1];
            if (top.isVector) {
                return false;
            }
            // Qualified: the curves' KilometersPerHour is a function of the enclosing namespace.
            const bool speed = opcode == condition_machine_detail::KilometersPerHour;
            top.x = (speed ? KilometersPerHourPerMeterPerSecond : DegreesPerRadian) * top.x;
            continue;
        }
        // A reference: the slot it names is not written again before the next push.
        const StackValue& right = stack[--size];
        StackValue& left = stack[size - 1];
        switch (opcode) {
        case Add: left.x = left.x + right.x; break;
        case Subtract: left.x = left.x - right.x; break;
        case Multiply: left.x = left.x * right.x; break;
        case Divide: left.x = right.x == 0.0 ? 0.0 : left.x / right.x; break;
        case Distance: {
            const double dx = left.x - right.x;
            const double dy = left.y - right.y;
            const double dz = left.z - right.z;
            left = ScalarValue(binary32_detail::DoubleSqrt((dx * dx + dy * dy) + dz * dz));
            break;
        }
        case Greater: left = Truth(left.x > right.x); break;
        case Less: left = Truth(left.x < right.x); break;
        case GreaterOrEqual: left = Truth(left.x >= right.x); break;
        case LessOrEqual: left = Truth(left.x <= right.x); break;
        case Equal: left = Truth(left.x == right.x); break;
        // NaN is not zero, so it counts as true here.
        default: left = Truth(left.x != 0.0 && right.x != 0.0); break;
        }
    }
    return size == 1 && !stack[0].isVector && stack[0].x != 0.0;
}

}  // namespace vantorel::simulation::gpu_kernels

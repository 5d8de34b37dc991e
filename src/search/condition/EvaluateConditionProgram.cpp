#include "search/condition/EvaluateConditionProgram.h"

#include "search/condition/ConditionStateValues.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace quenwick {

namespace evaluate_condition_program_detail {

using Op = CudaSearchConditionOpcode;

constexpr std::size_t kMaximumStackValues = 32;
constexpr double kKilometersPerHourPerMeterPerSecond = 3.6;
constexpr double kDegreesPerRadian = 57.29577951308232;

// The values each opcode takes from the stack, checked once before it runs.
constexpr std::array<std::size_t, 17> kOperandCounts = {
    0, 0, 0, 0,     // constants and loads
    2, 2, 2, 2,     // arithmetic
    1, 1,           // conversions
    2,              // distance
    2, 2, 2, 2, 2,  // comparisons
    2,              // LogicalAnd
};

// A scalar uses x only; arithmetic and comparisons read a vector's x too.
// No member initialisers: the stack is not cleared on every call.
struct StackValue {
    double x;
    double y;
    double z;
    bool isVector;
};

StackValue Scalar(double x) { return {x, 0.0, 0.0, false}; }

StackValue Vector(const ConditionVector& vector) { return {vector.x, vector.y, vector.z, true}; }

StackValue Truth(bool holds) { return Scalar(holds ? 1.0 : 0.0); }

// The first, second or third component, picked by x truncated toward zero;
// any other x (NaN included) picks nothing and reads 0.
double Component(const ConditionVector& vector, double selector)
{
    if (selector >= 1.0 && selector < 2.0) {
        return vector.x;
    }
    if (selector >= 2.0 && selector < 3.0) {
        return vector.y;
    }
    if (selector >= 3.0 && selector < 4.0) {
        return vector.z;
    }
    return 0.0;
}

// Writes into the stack slot itself: a returned value would pass through memory.
void Load(const ConditionInstruction& instruction,
          const vantorel::experimental::PhysicsSandboxStateView& previous,
          const vantorel::experimental::PhysicsSandboxStateView& current,
          const ConditionEvaluationContext& context,
          StackValue& slot)
{
    if (!IsConditionVectorValue(instruction.value)) {
        slot = Scalar(ReadConditionScalar(instruction.value, previous, current, context));
        return;
    }
    const ConditionVector vector = ReadConditionVector(instruction.value, previous, current);
    if (instruction.opcode == static_cast<std::uint32_t>(Op::Scalar)) {
        slot = Scalar(Component(vector, instruction.x));
    } else {
        slot = Vector(vector);
    }
}

// Callers check the size before they pop or read the top.
class Stack {
public:
    std::size_t Size() const { return size_; }
    StackValue& Top() { return values_[size_ - 1]; }
    // Valid until the next Grow; a reference, since most operators read only x.
    const StackValue& Pop() { return values_[--size_]; }

    // The next free slot, or null when the stack is full.
    StackValue* Grow() { return size_ == values_.size() ? nullptr : &values_[size_++]; }

private:
    std::array<StackValue, kMaximumStackValues> values_;
    std::size_t size_ = 0;
};

}  // namespace evaluate_condition_program_detail

bool EvaluateConditionProgram(const ConditionProgram& program,
                              const vantorel::experimental::PhysicsSandboxStateView& previous,
                              const vantorel::experimental::PhysicsSandboxStateView& current,
                              const ConditionEvaluationContext& context) noexcept
{
    using namespace evaluate_condition_program_detail;
    Stack stack;
    for (const ConditionInstruction& instruction : program.instructions) {
        if (instruction.opcode >= kOperandCounts.size() || stack.Size() < kOperandCounts[instruction.opcode]) {
            return false;
        }
        const auto opcode = static_cast<Op>(instruction.opcode);
        switch (opcode) {
        case Op::Constant:
        case Op::ConstantVector:
        case Op::Scalar:
        case Op::Vector: {
            StackValue* slot = stack.Grow();
            if (slot == nullptr) {
                return false;
            }
            if (opcode == Op::Constant) {
                *slot = Scalar(instruction.x);
            } else if (opcode == Op::ConstantVector) {
                *slot = Vector({instruction.x, instruction.y, instruction.z});
            } else {
                Load(instruction, previous, current, context, *slot);
            }
            break;
        }
        case Op::KilometersPerHour:
        case Op::Degrees: {
            StackValue& top = stack.Top();
            if (top.isVector) {
                return false;
            }
            top.x = (opcode == Op::KilometersPerHour ? kKilometersPerHourPerMeterPerSecond : kDegreesPerRadian) * top.x;
            break;
        }
        case Op::Add: {
            const StackValue& right = stack.Pop();
            stack.Top().x = stack.Top().x + right.x;
            break;
        }
        case Op::Subtract: {
            const StackValue& right = stack.Pop();
            stack.Top().x = stack.Top().x - right.x;
            break;
        }
        case Op::Multiply: {
            const StackValue& right = stack.Pop();
            stack.Top().x = stack.Top().x * right.x;
            break;
        }
        case Op::Divide: {
            const StackValue& right = stack.Pop();
            StackValue& left = stack.Top();
            left.x = right.x == 0.0 ? 0.0 : left.x / right.x;
            break;
        }
        case Op::Distance: {
            const StackValue& right = stack.Pop();
            StackValue& left = stack.Top();
            const double dx = left.x - right.x;
            const double dy = left.y - right.y;
            const double dz = left.z - right.z;
            left = Scalar(std::sqrt((dx * dx + dy * dy) + dz * dz));
            break;
        }
        case Op::Greater: {
            const StackValue& right = stack.Pop();
            stack.Top() = Truth(stack.Top().x > right.x);
            break;
        }
        case Op::Less: {
            const StackValue& right = stack.Pop();
            stack.Top() = Truth(stack.Top().x < right.x);
            break;
        }
        case Op::GreaterOrEqual: {
            const StackValue& right = stack.Pop();
            stack.Top() = Truth(stack.Top().x >= right.x);
            break;
        }
        case Op::LessOrEqual: {
            const StackValue& right = stack.Pop();
            stack.Top() = Truth(stack.Top().x <= right.x);
            break;
        }
        case Op::Equal: {
            const StackValue& right = stack.Pop();
            stack.Top() = Truth(stack.Top().x == right.x);
            break;
        }
        case Op::LogicalAnd: {
            // NaN is not zero, so it counts as true here.
            const StackValue& right = stack.Pop();
            stack.Top() = Truth(stack.Top().x != 0.0 && right.x != 0.0);
            break;
        }
        }
    }
    return stack.Size() == 1 && !stack.Top().isVector && stack.Top().x != 0.0;
}

}  // namespace quenwick

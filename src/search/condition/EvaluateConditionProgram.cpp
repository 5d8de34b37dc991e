#include "search/condition/EvaluateConditionProgram.h"

#include "search/condition/ConditionStateValues.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace quenwick {

namespace evaluate_condition_program_detail {

constexpr std::size_t kMaximumStackValues = 32;
constexpr double kKilometersPerHourPerMeterPerSecond = 3.6;
constexpr double kDegreesPerRadian = 57.29577951308232;

// A scalar uses x only; arithmetic and comparisons read a vector's x too.
struct StackValue {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool isVector = false;
};

StackValue Scalar(double x) { return {x, 0.0, 0.0, false}; }

StackValue Vector(const ConditionVector& vector) { return {vector.x, vector.y, vector.z, true}; }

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

class Stack {
public:
    bool Push(const StackValue& value)
    {
        if (size_ == values_.size()) {
            return false;
        }
        values_[size_++] = value;
        return true;
    }

    // The top, or null on an empty stack.
    StackValue* Top() { return size_ == 0 ? nullptr : &values_[size_ - 1]; }

    // Pops the right operand into `right` and answers the left one, left on
    // the stack for the result; null with fewer than two values.
    StackValue* PopOperands(StackValue& right)
    {
        if (size_ < 2) {
            return nullptr;
        }
        right = values_[--size_];
        return &values_[size_ - 1];
    }

    std::size_t Size() const { return size_; }

private:
    std::array<StackValue, kMaximumStackValues> values_;
    std::size_t size_ = 0;
};

double Compare(CudaSearchConditionOpcode opcode, double left, double right)
{
    using Op = CudaSearchConditionOpcode;
    bool holds = false;
    switch (opcode) {
    case Op::Greater: holds = left > right; break;
    case Op::Less: holds = left < right; break;
    case Op::GreaterOrEqual: holds = left >= right; break;
    case Op::LessOrEqual: holds = left <= right; break;
    default: holds = left == right; break;
    }
    return holds ? 1.0 : 0.0;
}

// Applies a binary instruction to the left operand in place.
void Combine(CudaSearchConditionOpcode opcode, StackValue& left, const StackValue& right)
{
    using Op = CudaSearchConditionOpcode;
    switch (opcode) {
    case Op::Add: left.x = left.x + right.x; break;
    case Op::Subtract: left.x = left.x - right.x; break;
    case Op::Multiply: left.x = left.x * right.x; break;
    case Op::Divide: left.x = right.x == 0.0 ? 0.0 : left.x / right.x; break;
    case Op::Distance: {
        const double dx = left.x - right.x;
        const double dy = left.y - right.y;
        const double dz = left.z - right.z;
        left = Scalar(std::sqrt((dx * dx + dy * dy) + dz * dz));
        break;
    }
    case Op::LogicalAnd: left = Scalar(left.x != 0.0 && right.x != 0.0 ? 1.0 : 0.0); break;
    default: left = Scalar(Compare(opcode, left.x, right.x)); break;
    }
}

}  // namespace evaluate_condition_program_detail

bool EvaluateConditionProgram(const ConditionProgram& program,
                              const vantorel::experimental::PhysicsSandboxStateView& previous,
                              const vantorel::experimental::PhysicsSandboxStateView& current,
                              const ConditionEvaluationContext& context) noexcept
{
    using namespace evaluate_condition_program_detail;
    using Op = CudaSearchConditionOpcode;
    Stack stack;
    for (const ConditionInstruction& instruction : program.instructions) {
        const auto opcode = static_cast<Op>(instruction.opcode);
        switch (opcode) {
        case Op::Constant:
            if (!stack.Push(Scalar(instruction.x))) {
                return false;
            }
            break;
        case Op::ConstantVector:
            if (!stack.Push(Vector({instruction.x, instruction.y, instruction.z}))) {
                return false;
            }
            break;
        case Op::Scalar:
        case Op::Vector: {
            StackValue loaded;
            if (!IsConditionVectorValue(instruction.value)) {
                loaded = Scalar(ReadConditionScalar(instruction.value, previous, current, context));
            } else if (opcode == Op::Scalar) {
                loaded = Scalar(Component(ReadConditionVector(instruction.value, previous, current), instruction.x));
            } else {
                loaded = Vector(ReadConditionVector(instruction.value, previous, current));
            }
            if (!stack.Push(loaded)) {
                return false;
            }
            break;
        }
        case Op::KilometersPerHour:
        case Op::Degrees: {
            StackValue* top = stack.Top();
            if (top == nullptr || top->isVector) {
                return false;
            }
            top->x = (opcode == Op::KilometersPerHour ? kKilometersPerHourPerMeterPerSecond : kDegreesPerRadian) * top->x;
            break;
        }
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Distance:
        case Op::Greater:
        case Op::Less:
        case Op::GreaterOrEqual:
        case Op::LessOrEqual:
        case Op::Equal:
        case Op::LogicalAnd: {
            StackValue right;
            StackValue* left = stack.PopOperands(right);
            if (left == nullptr) {
                return false;
            }
            Combine(opcode, *left, right);
            break;
        }
        default: return false;
        }
    }
    const StackValue* result = stack.Top();
    return stack.Size() == 1 && !result->isVector && result->x != 0.0;
}

}  // namespace quenwick

#pragma once

#include "search/condition/ConditionProgram.h"

#include <optional>
#include <string_view>

// The names a condition script reads the car and the search by, resolved at
// compile time. Every lookup takes the name in lower case.
namespace quenwick {

// A scalar variable; a component (1 to 3) picks one coordinate of a vector value.
struct ConditionScalarVariable {
    CudaSearchConditionValue value = CudaSearchConditionValue::Speed;
    double component = 0.0;
};

// "car.speed", "car.wheels.backleft.surface", or a component such as "car.vel.yaw".
std::optional<ConditionScalarVariable> FindConditionScalarVariable(std::string_view name);

// The vector operands of distance: "car.pos", "car.prev.velocity", ...
std::optional<CudaSearchConditionValue> FindConditionVectorVariable(std::string_view name);

}  // namespace quenwick

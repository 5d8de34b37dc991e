#pragma once

#include "search/condition/ConditionProgram.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Condition scripts restrict which runs the search may score: one comparison
// per line, every line must hold.
//
//     kmh(car.speed) >= 200
//     distance(car.pos, var(bf_target_point)) < 3
//     time_since(last_improvement.time) > 60
namespace quenwick {

// A value the caller names for `var(...)`, fixed into the program as a constant.
struct ConditionExternalValue {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool isVector = false;
};

// Keyed by lower-case name.
using ConditionExternalValues = std::unordered_map<std::string, ConditionExternalValue>;

// A program and no error; neither (the script has no non-blank line); or an
// error and no program.
struct ConditionScriptCompilation {
    std::optional<ConditionProgram> condition;
    std::optional<std::string> error;
};

inline constexpr std::string_view kConditionInstructionLimitMessage =
    "Condition script exceeds the 256-instruction limit";

// Errors read "Condition line <n>: <message> at column <c>", the column
// 1-based in the raw line; the instruction limit's message stands alone.
// Throws only std::bad_alloc.
ConditionScriptCompilation CompileConditionScript(std::string_view script, const ConditionExternalValues& externals);

}  // namespace quenwick

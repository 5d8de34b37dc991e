#pragma once

#include "search/condition/CompileConditionScript.h"
#include "search/condition/ConditionProgram.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenwick {

// Counts every instruction but keeps only the first `capacity`: a script
// that passes the limit fails as a whole, so a huge line costs no memory.
class ConditionInstructionSink {
public:
    explicit ConditionInstructionSink(std::size_t capacity) : capacity_(capacity) {}

    void Emit(const ConditionInstruction& instruction);
    std::size_t Count() const noexcept { return count_; }
    std::vector<ConditionInstruction> Take() { return std::move(instructions_); }

private:
    std::size_t capacity_;
    std::size_t count_ = 0;
    std::vector<ConditionInstruction> instructions_;
};

struct ConditionLineError {
    std::string message;
    // 1-based in the raw line; one past its end when the line ran out.
    std::size_t column = 0;
};

// The C library's white-space class, without its locale.
constexpr bool IsConditionSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Parentheses and calls deeper than this fail the line instead of the stack.
inline constexpr std::size_t kMaximumConditionNesting = 64;

// Compiles one comparison into the sink. `line` is the raw line, carriage
// return included; its terminating NUL bounds the number reader.
std::optional<ConditionLineError> CompileConditionLine(const std::string& line,
                                                       const ConditionExternalValues& externals,
                                                       ConditionInstructionSink& sink);

}  // namespace quenwick

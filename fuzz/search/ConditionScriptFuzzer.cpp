/*
 * Compiles arbitrary text as a condition script and checks the outcome against rules the harness
 * works out by itself. An error text is parsed back and its position compared with the script,
 * while a program is walked instruction by instruction to track its stack depth and then evaluated
 * on pairs of car states. The script is compiled a second time with a newline appended, and both
 * outcomes must agree.
 */
#include "search/condition/CompileConditionScript.h"
#include "search/condition/EvaluateConditionProgram.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Any text compiles to a well-formed program, to nothing (blank text only),
// or to one error that names an existing line and a column within it; every
// program evaluates on any pair of ticks.
namespace {

using namespace quenwick;
using vantorel::experimental::PhysicsSandboxStateView;
using Op = CudaSearchConditionOpcode;

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The table is a function-local static, so both compilations of a script see the same names and
// values.
const ConditionExternalValues& Externals()
{
    static const ConditionExternalValues externals = {
        {"bf_target_point", {1.0, 2.0, 3.0, true}},
        {"limit", {7.0, 0.0, 0.0, false}},
    };
    return externals;
}

// Empty lines are kept and the result has at least one entry: "a\n" gives "a" and "". A carriage
// return stays part of its line. The views point into the text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', begin);
        lines.push_back(text.substr(begin, feed == text.npos ? text.npos : feed - begin));
        if (feed == text.npos) {
            return lines;
        }
        begin = feed + 1;
    }
}

// Reads at most 18 digits, which a 64-bit size_t can hold without overflow. It leaves the position
// behind the last digit read, so any surplus digit makes the caller's next check fail.
std::size_t ReadDecimal(std::string_view text, std::size_t& at)
{
    const std::size_t start = at;
    std::size_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 18) {
        value = value * 10 + static_cast<std::size_t>(text[at++] - '0');
    }
    Require(at > start);
    return value;
}

// "Condition line <n>: <message> at column <c>", n and c inside the script.
void CheckError(std::string_view script, std::string_view error)
{
    // This message carries no line or column, so there is nothing further to parse.
    if (error == kConditionInstructionLimitMessage) {
        return;
    }
    constexpr std::string_view prefix = "Condition line ";
    Require(error.starts_with(prefix));
    std::size_t at = prefix.size();
    const std::size_t line = ReadDecimal(error, at);
    Require(error.substr(at, 2) == ": ");
    // Searching from the end finds the last marker, so the same words inside the message itself
    // would not confuse the split.
    const std::size_t marker = error.rfind(" at column ");
    Require(marker != error.npos && marker > at + 2);
    at = marker + std::string_view(" at column ").size();
    const std::size_t column = ReadDecimal(error, at);
    Require(at == error.size());

    const std::vector<std::string_view> lines = Lines(script);
    Require(line >= 1 && line <= lines.size());
    // The column may lie one past the text, for an error at the end of a line: "abc" accepts 1 to
    // 4, and an empty line accepts 1.
    Require(column >= 1 && column <= lines[line - 1].size() + 1);
}

// The range test depends on the enum keeping the comparisons and LogicalAnd next to each other,
// from Greater on.
bool IsComparisonOrAnd(std::uint32_t opcode)
{
    return opcode >= static_cast<std::uint32_t>(Op::Greater) && opcode <= static_cast<std::uint32_t>(Op::LogicalAnd);
}

// A compiled program leaves exactly one value and never pops an empty stack.
void CheckProgram(const ConditionProgram& program)
{
    Require(!program.instructions.empty() && program.instructions.size() <= kMaximumConditionInstructions);
    std::size_t depth = 0;
    for (const ConditionInstruction& instruction : program.instructions) {
        const auto opcode = static_cast<Op>(instruction.opcode);
        Require(instruction.opcode <= static_cast<std::uint32_t>(Op::LogicalAnd));
        Require(instruction.value <= static_cast<std::uint32_t>(CudaSearchConditionValue::CheckpointCount));
        // Opcodes up to Vector push one value, the two conversions replace the top one, and the
        // rest take two and leave one. For "car.speed > 10" the depth goes 1, 2, 1. A new opcode
        // must land in the right group of the enum.
        if (opcode <= Op::Vector) {
            ++depth;
        } else if (opcode == Op::KilometersPerHour || opcode == Op::Degrees) {
            Require(depth >= 1);
        } else {
            Require(depth >= 2);
            --depth;
        }
    }
    // Ending on a comparison or an and makes the one value left a truth value, not a bare number.
    Require(depth == 1 && IsComparisonOrAnd(program.instructions.back().opcode));
}

std::vector<PhysicsSandboxStateView> Views()
{
    // The first view keeps its defaults, the second holds ordinary driving values, and the third
    // holds NaN and infinity. The two rotation components of the second have squares summing to
    // about 1.0003, slightly more than a unit rotation.
    std::vector<PhysicsSandboxStateView> views(3);
    views[1].car.position = {10.0f, 0.5f, 5.0f};
    views[1].car.linearSpeed = {55.6f, -1.0f, 3.0f};
    views[1].car.rotationY = 0.7072f;
    views[1].car.rotationW = 0.7072f;
    views[1].car.gear = 3;
    views[1].checkpointsCollected = 2;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    views[2].car.linearSpeed = {nan, 0.0f, 0.0f};
    views[2].car.rotationX = nan;
    views[2].car.rpm = std::numeric_limits<float>::infinity();
    return views;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    const ConditionScriptCompilation compiled = CompileConditionScript(script, Externals());
    Require(!(compiled.condition && compiled.error));

    // The set of blank characters is spelled out, so the test does not depend on the locale as
    // std::isspace does. An empty script counts as blank, since all_of is true on an empty range.
    const bool blank = std::all_of(script.begin(), script.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
    Require(blank == (!compiled.condition && !compiled.error));

    // A trailing blank line changes nothing.
    const ConditionScriptCompilation extended = CompileConditionScript(script + "\n", Externals());
    // Comparing the error text as well means that the extra line may not move a reported position.
    Require(extended.condition == compiled.condition && extended.error == compiled.error);

    if (compiled.error) {
        CheckError(script, *compiled.error);
        return 0;
    }
    if (!compiled.condition) {
        return 0;
    }
    CheckProgram(*compiled.condition);
    static const std::vector<PhysicsSandboxStateView> views = Views();
    const ConditionEvaluationContext context{7, 1.0, 2.0, 100.0};
    // Three views give nine pairs, including each view with itself. The results are discarded; the
    // point is that evaluation returns.
    for (const PhysicsSandboxStateView& previous : views) {
        for (const PhysicsSandboxStateView& current : views) {
            static_cast<void>(EvaluateConditionProgram(*compiled.condition, previous, current, context));
        }
    }
    return 0;
}

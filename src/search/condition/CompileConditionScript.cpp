/*
 * Compiles a script line by line into one postfix program, with all lines writing to the same
 * instruction sink. Blank lines add nothing but still count for the line numbers in errors. The
 * first bad line or an overfull sink ends the work without a program.
 */
#include "search/condition/CompileConditionScript.h"

#include "search/condition/ConditionLineCompiler.h"

#include <algorithm>
#include <cstddef>

namespace quenwick {

namespace compile_condition_script_detail {

bool IsBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), IsConditionSpace);
}

std::string LineErrorText(std::size_t lineNumber, const ConditionLineError& error)
{
    return "Condition line " + std::to_string(lineNumber) + ": " + error.message + " at column " +
           std::to_string(error.column);
}

}  // namespace compile_condition_script_detail

ConditionScriptCompilation CompileConditionScript(std::string_view script, const ConditionExternalValues& externals)
{
    using namespace compile_condition_script_detail;
    ConditionInstructionSink sink(kMaximumConditionInstructions);
    std::size_t compiledLines = 0;
    std::size_t lineNumber = 0;
    std::size_t begin = 0;
    // The bound is inclusive for the text after the last newline: with "a\n", begin becomes 2, the
    // size, for an empty second line, and then 3, which ends the loop.
    while (begin <= script.size()) {
        ++lineNumber;
        // An empty line at once: a script may be millions of them.
        if (begin < script.size() && script[begin] == '\n') {
            ++begin;
            continue;
        }
        const std::size_t feed = std::min(script.find('\n', begin), script.size());
        const std::string_view raw = script.substr(begin, feed - begin);
        begin = feed + 1;
        if (IsBlank(raw)) {
            continue;
        }
        // A copy, so that the number reader stops at the line's end.
        const std::string line(raw);
        if (const std::optional<ConditionLineError> error = CompileConditionLine(line, externals, sink)) {
            return {std::nullopt, LineErrorText(lineNumber, *error)};
        }
        // Lines A, B and C become A B And C And, which leaves a single result.
        if (++compiledLines > 1) {
            sink.Emit(ConditionOperation(CudaSearchConditionOpcode::LogicalAnd));
        }
        // Count() runs on past the sink's capacity, so an overflow shows here although the surplus
        // was dropped.
        if (sink.Count() > kMaximumConditionInstructions) {
            return {std::nullopt, std::string(kConditionInstructionLimitMessage)};
        }
    }
    if (compiledLines == 0) {
        return {};
    }
    return {ConditionProgram{sink.Take()}, std::nullopt};
}

}  // namespace quenwick

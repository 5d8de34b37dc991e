/*
 * Runs script text through parse and merge, then tests the result with a round trip: the merged
 * events are formatted as a script, read again and must come out equal. Both passes go through
 * ReadAndMerge, so its checks also cover the generated text. An error ends the run quietly on the
 * first pass but is a failure on the second.
 */
#include "inputs/InputEvents.h"
#include "inputs/events/InputEventList.h"
#include "inputs/script/DebuggerInputScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Any text either fails on one line or reads into events that merge into a
// canonical list; that list, written and read back, merges into itself.
namespace {

using namespace quenwick;

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

DebuggerInputMergeResult ReadAndMerge(std::string_view text)
{
    // Both passes merge into the same base list, a single pressed race-running event, so their
    // results can be compared directly.
    InputEvent raceRunning;
    raceRunning.action = InputAction::RaceRunning;
    raceRunning.value.kind = InputValueKind::Switch;
    raceRunning.value.switchState = SwitchState::Pressed;

    const DebuggerInputScriptParseResult parsed = ParseDebuggerInputScript(text);
    if (parsed.error) {
        Require(parsed.error->starts_with("Line ") && parsed.events.empty());
        return {{}, parsed.error};
    }
    for (const DebuggerInputScriptEvent& event : parsed.events) {
        // Times must lie on the same 10 ms step that the merge is given, and line numbers start at
        // 1.
        Require(event.timeMs % 10 == 0 && event.line >= 1);
        Require(IsAnalogInputValid(event.analog));
    }
    return MergeDebuggerInputScript({raceRunning}, parsed.events, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DebuggerInputMergeResult merged = ReadAndMerge(text);
    if (merged.error) {
        return 0;
    }
    Require(IsNormalizedInputEventList(merged.events, 10));

    const std::string written = FormatDebuggerInputScript(merged.events);
    const DebuggerInputMergeResult again = ReadAndMerge(written);
    Require(!again.error && again.events == merged.events);
    return 0;
}

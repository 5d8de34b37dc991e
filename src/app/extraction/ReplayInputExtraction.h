#pragma once

#include <string>
#include <string_view>

namespace quenwick::app {

// The inputs a replay recorded, as input-script text: the replay is loaded
// on the reference physics with its own timeline. Both paths are UTF-8.
// Throws std::runtime_error "<step> failed[: <diagnostic>]" for a failed
// library step; the formatter's std::invalid_argument passes through. Any
// thread.
std::string ExtractReplayInputScript(std::string_view packsDirectory, std::string_view replayPath);

}  // namespace quenwick::app

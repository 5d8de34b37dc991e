#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <string_view>

namespace solidtest {

inline constexpr u32 CarTuningClass = 0x0A029000u;
inline constexpr u32 WheelSettingsClass = 0x0A039000u;

// Chunk 0x0A02E000 of a car tuning: its name, whose first four bytes
// enter the cipher when it has that many.
void WriteTuningName(StaticSolidFileWriter& writer, std::string_view name);
// Chunk 0x0A039006: the group count later wheel chunks of the stream use.
void WriteWheelGroupCount(StaticSolidFileWriter& writer, u32 groupCount);
// Chunk 0x0A039010: one entry of four named words and 4 bytes per group.
void WriteWheelGroupEntries(StaticSolidFileWriter& writer, u32 groupCount);

}  // namespace solidtest

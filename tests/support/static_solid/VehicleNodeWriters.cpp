/*
 * Writes chunks of car tunings and wheel settings, marking the cipher feed that a tuning's name
 * causes.
 */
#include "support/static_solid/VehicleNodeWriters.h"

#include "format/archive/LittleEndian.h"

namespace solidtest {

namespace vehicle_node_writers_detail {

constexpr u32 kTuningNameChunk = 0x0A02E000u;
constexpr std::size_t kFedNameBytes = 4;

}  // namespace vehicle_node_writers_detail

void WriteTuningName(StaticSolidFileWriter& writer, std::string_view name)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(vehicle_node_writers_detail::kTuningNameChunk).Id(name).NoNode().U32(0);
    // A shorter name makes no feed, which also keeps the load within the name. The first character
    // becomes the low byte: "ABCD" feeds 0x44434241.
    if (name.size() >= vehicle_node_writers_detail::kFedNameBytes) {
        body.MarkFeed(DodoFormat::LoadLittleEndianU32(reinterpret_cast<const u8*>(name.data())));
    }
}

void WriteWheelGroupCount(StaticSolidFileWriter& writer, u32 groupCount)
{
    writer.Body().U32(WheelSettingsClass + 0x06).U32(groupCount);
}

void WriteWheelGroupEntries(StaticSolidFileWriter& writer, u32 groupCount)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(WheelSettingsClass + 0x10);
    // The chunk stores no count, so groupCount must equal the one given to WriteWheelGroupCount.
    for (u32 group = 0; group < groupCount; ++group) {
        for (u32 pair = 0; pair < 4; ++pair) {
            body.Id("Wheel").U32(pair);
        }
        body.U32(group);
    }
}

}  // namespace solidtest

/*
 * Writes the chunks of key tracks and of the key values that refer to them; the track count given
 * to WriteKeyBlock must match that of the source, because the block does not store it.
 */
#include "support/static_solid/TrackNodeWriters.h"

#include <string>

namespace solidtest {

namespace track_node_writers_detail {

constexpr u32 kKeyBytes = 28;

}  // namespace track_node_writers_detail

void WriteKeyTracks(StaticSolidFileWriter& writer, u32 trackCount)
{
    writer.Body().U32(KeyTracksClass + 0x02).U32(trackCount);
    for (u32 i = 0; i < trackCount; ++i) {
        writer.Body().Id("Track" + std::to_string(i));
    }
}

void WriteKeySource(StaticSolidFileWriter& writer, const NodeRefWriter& source)
{
    writer.Body().U32(KeyValuesClass);
    source(writer);
}

void WriteKeyBlock(StaticSolidFileWriter& writer, u32 keyCount, u32 trackCount)
{
    writer.Body().U32(KeyValuesClass + 0x01).U32(keyCount);
    // Two keys of three tracks take 168 bytes; the filler counts up and wraps after 255.
    for (u32 i = 0; i < keyCount * trackCount * track_node_writers_detail::kKeyBytes; ++i) {
        writer.Body().U8(static_cast<u8>(i));
    }
}

}  // namespace solidtest

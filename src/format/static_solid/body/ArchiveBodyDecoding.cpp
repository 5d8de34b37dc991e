#include "format/static_solid/body/ArchiveBodyDecoding.h"

#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/PackEntryBodyRange.h"

#include <zlib.h>

#include <array>

namespace DodoFormat {

bool InflateArchivePayload(const u8* payload, u32 payloadSize, u32 expectedSize, ArchiveBodyBuffer& out)
{
    if (!out.Assign(nullptr, 0)) {
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        out.Reset();
        return false;
    }
    stream.next_in = const_cast<Bytef*>(payload);  // zlib never writes through next_in
    stream.avail_in = payloadSize;
    std::array<u8, 16384> piece{};
    int result = Z_OK;
    bool complete = false;
    while (result == Z_OK) {
        stream.next_out = piece.data();
        stream.avail_out = static_cast<uInt>(piece.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const u32 produced = static_cast<u32>(piece.size() - stream.avail_out);
        if ((result != Z_OK && result != Z_STREAM_END) || !out.Append(piece.data(), produced, expectedSize)) {
            break;
        }
        if (result == Z_STREAM_END) {
            complete = stream.total_out == expectedSize && stream.avail_in == 0;
        } else if (produced == 0 && stream.avail_in == 0) {
            break;  // the stream stops short of its end
        }
    }
    inflateEnd(&stream);
    if (!complete) {
        out.Reset();
    }
    return complete;
}

bool DecodeArchiveBody(const u8* /*packKey*/, const PackEntryBodyRange& range, ArchiveMemorySpan stored,
                       ArchiveBodyBuffer* out)
{
    if (!stored.HasData() || out == nullptr) {
        return false;
    }
    out->Reset();
    const u32 payload = range.PayloadSize();
    if (stored.size < range.storedSize || stored.size < payload || !range.HasDecodableSize()) {
        return false;
    }
    if (range.compressed) {
        return InflateArchivePayload(stored.data, payload, range.uncompressedSize, *out);
    }
    return out->Assign(stored.data, payload);
}

}  // namespace DodoFormat

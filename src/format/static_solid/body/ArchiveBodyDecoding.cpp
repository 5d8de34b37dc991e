/*
 * Decodes a body that is wholly in memory and not enciphered, by copying or inflating it into the
 * caller's buffer.
 */
#include "format/static_solid/body/ArchiveBodyDecoding.h"

#include "format/pack/PackInflate.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/PackEntryBodyRange.h"

#include <utility>
#include <vector>

namespace DodoFormat {

bool InflateArchivePayload(const u8* payload, u32 payloadSize, u32 expectedSize, ArchiveBodyBuffer& out)
{
    std::vector<u8> inflated;
    // Inflating into a separate vector means out receives only a complete result, and receives it
    // by move.
    if (!InflateExactly(payload, payloadSize, expectedSize, inflated)) {
        out.Reset();
        return false;
    }
    out.Adopt(std::move(inflated));
    return true;
}

bool DecodeArchiveBody(const u8* /*packKey*/, const PackEntryBodyRange& range, ArchiveMemorySpan stored,
                       ArchiveBodyBuffer* out)
{
    if (!stored.HasData() || out == nullptr) {
        return false;
    }
    out->Reset();
    const u32 payload = range.PayloadSize();
    // Both sizes are checked against the bytes at hand before decoding, so neither path reads past
    // the end of stored.
    if (stored.size < range.storedSize || stored.size < payload || !range.HasDecodableSize()) {
        return false;
    }
    if (range.compressed) {
        return InflateArchivePayload(stored.data, payload, range.uncompressedSize, *out);
    }
    return out->Assign(stored.data, payload);
}

}  // namespace DodoFormat

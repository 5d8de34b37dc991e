#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/body/ArchiveMemorySpan.h"

namespace DodoFormat {

class ArchiveBodyBuffer;
struct PackEntryBodyRange;

// Decodes the body of an entry stored in the clear in one go: the payload
// copied, or inflated to exactly the declared size with all of it consumed.
// The key is not used (such entries are not enciphered); it is taken so the
// call reads like the encrypted path.
bool DecodeArchiveBody(const u8* packKey, const PackEntryBodyRange& range, ArchiveMemorySpan stored,
                       ArchiveBodyBuffer* out);

// Inflates a whole zlib stream into out, which must come out exactly
// expectedSize bytes long with the stream ended and every input byte used.
// The output grows with the data, never past expectedSize.
bool InflateArchivePayload(const u8* payload, u32 payloadSize, u32 expectedSize, ArchiveBodyBuffer& out);

}  // namespace DodoFormat

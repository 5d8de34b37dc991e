#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/body/ArchiveMemorySpan.h"

namespace DodoFormat {

class ArchiveBodyBuffer;
class StaticSolidArchive;
class StaticSolidModelList;
struct ArchiveParseSummary;
struct PackEntryBodyRange;

// Parses a decoded body as the root node of archive node archiveNodeIndex.
// Strict root classes must end exactly at the body's end; the others may
// leave bytes after the root node, which are stepped over.
bool ParseDecodedNode(const PackEntryBodyRange& node, const u8* body, u32 size, StaticSolidArchive* archive,
                      StaticSolidModelList* modelList, u32 archiveNodeIndex, ArchiveParseSummary* summary);

// Deciphers (and inflates) an encrypted body while parsing it, since the
// cipher takes in the classes of the nodes as they are entered. On success
// bodyOut holds the whole decoded body. Without an archive nothing is
// recorded: the body is only decoded.
bool DecodeAndParseNode(const u8* packKey, const PackEntryBodyRange& node, ArchiveMemorySpan stored,
                        StaticSolidArchive* archive, StaticSolidModelList* modelList, u32 archiveNodeIndex,
                        ArchiveBodyBuffer* bodyOut, ArchiveParseSummary* summary);

// Deciphers an encrypted body up to the end of its reference table.
bool DecodeNodeHeader(const u8* packKey, const PackEntryBodyRange& node, ArchiveMemorySpan stored,
                      ArchiveBodyBuffer* bodyOut);

// The head of the stored body names the class the pack entry declares.
bool CheckNodeClass(const u8* packKey, const PackEntryBodyRange& node, ArchiveMemorySpan stored);

}  // namespace DodoFormat

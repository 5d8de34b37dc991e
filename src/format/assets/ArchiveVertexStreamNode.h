#pragma once

#include "engine/core/Types.h"
#include "format/archive/CSystemArchiveNod.h"
#include "format/archive/ids/PlugIds.h"
#include "format/assets/ArchivedVertexDeclaration.h"
#include "format/assets/ArchivedVertexStreamContent.h"

#include <vector>

class CMwNod;
class CPlugVertexStream;

namespace DodoFormat {

// The archived form of vertex streams. One path serves both directions: the
// archive's mode decides whether it reads or writes, field by field in the
// same order.
inline constexpr u32 ArchivedVertexStreamClassId = PlugIds::VertexStream::ClassId;

// The node archive's node transfer: one node reference. Failures mark the
// archive failed; on reading the node comes back null then.
void ArchiveVertexStreamNode(CSystemArchiveNod& archive, CMwNod*& node, CSystemArchiveNod::NodeTable& nodeTable);
// Chunk identifier, chunk data and end marker.
bool ArchiveVertexStreamBody(CSystemArchiveNod& archive, CPlugVertexStream& stream);
bool ArchiveVertexStreamChunk(CSystemArchiveNod& archive, CPlugVertexStream& stream);

// The conversions between a stream and its archived records. Each answers
// false when its checks fail and leaves the stream untouched then.
bool CaptureArchivedVertexStreamContent(const CPlugVertexStream& stream, ArchivedVertexStreamContent& out);
bool EncodeArchivedVertexDeclarations(const ArchivedVertexStreamContent& content,
                                      std::vector<ArchivedVertexDeclaration>& out);
bool DecodeArchivedVertexDeclarations(const std::vector<ArchivedVertexDeclaration>& records, u32 vertexCount,
                                      ArchivedVertexStreamContent& out);
bool ApplyArchivedVertexStreamContent(const ArchivedVertexStreamContent& content, CPlugVertexStream& stream);

}  // namespace DodoFormat

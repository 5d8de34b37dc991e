/*
 * Transfers vertex streams between a node archive and memory, in the direction the archive's mode
 * gives. A node reference is an index into the node table; at its first appearance the class id
 * and a body with one chunk follow. The chunk holds either a reference to a model stream, which
 * can nest another node, or the stream's own declarations and vertex data. Inner functions mostly
 * report a refusal by returning false, and ReadNode and WriteNode turn that into a failed archive.
 */
#include "format/assets/ArchiveVertexStreamNode.h"

#include "engine/rendering/CPlugVertexStream.h"
#include "format/archive/CSystemArchiveNod.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/LittleEndian.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>

namespace DodoFormat {

namespace archive_vertex_stream_detail {

constexpr u32 kNoNode = 0xFFFFFFFFu;
// Bounds how far an index read from a file can grow the node table: at most 1,048,576 entries.
constexpr u32 kNodeIndexLimit = 0x100000u;
constexpr u32 kEndMarker = GbxChunkMarkers::End;
constexpr u32 kMaxVertexCount = 0x10000000u;
constexpr u32 kMaxDeclarations = 22;
// Bits 0, 1 and 3 are used, so a stream with all three flags writes 0xB. Other bits are ignored on
// reading.
constexpr u32 kFlagStatic = 1u << 0;
constexpr u32 kFlagDirty = 1u << 1;
constexpr u32 kFlagDirtyVision = 1u << 3;
// Models nest inside the chunk of the stream that uses them; a file could
// otherwise nest them deep enough to exhaust the stack.
constexpr u32 kMaxModelNesting = 256;
// Blocks are read piecewise so that a count in a truncated file cannot
// make us allocate far more than the file holds.
constexpr u32 kReadPiece = 1u << 16;

// Counts the open node transfers of this thread, so archives on different threads do not add to
// each other's depth.
thread_local u32 nodeNesting = 0;

// The constructor counts its own level before TooDeep() is asked, so 256 nested nodes pass and the
// 257th is refused. The destructor takes the level back on early returns and exceptions too.
class NestingScope {
public:
    NestingScope() { ++nodeNesting; }
    ~NestingScope() { --nodeNesting; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
    bool TooDeep() const { return nodeNesting > kMaxModelNesting; }
};

// A raw word: four bytes as they are, in either direction.
void TransferRawWord(CSystemArchiveNod& archive, u32& word)
{
    // Low byte first: 0x0000000B is stored as 0B 00 00 00. When loading, these initial bytes are
    // overwritten by the transfer and the word is put together again below.
    u8 bytes[4] = {static_cast<u8>(word), static_cast<u8>(word >> 8), static_cast<u8>(word >> 16),
                   static_cast<u8>(word >> 24)};
    archive.TransferBytes(bytes, 4);
    if (!archive.IsStoring()) {
        word = LoadLittleEndianU32(bytes);
    }
}

void TransferU16(CSystemArchiveNod& archive, u16& value)
{
    archive.TransferNat16Array(&value, 1);
}

// Grows the block only as the archive keeps delivering: 150,000 bytes arrive as 65,536, 65,536 and
// 18,928. A size of 0 transfers nothing and leaves the block empty.
bool ReadBlock(CSystemArchiveNod& archive, std::vector<u8>& block, u32 size)
{
    block.clear();
    while (block.size() < size && archive.IsOk()) {
        const u32 piece = std::min<u32>(kReadPiece, size - static_cast<u32>(block.size()));
        const std::size_t at = block.size();
        block.resize(at + piece);
        archive.TransferBytes(block.data() + at, piece);
    }
    return archive.IsOk();
}

bool WriteChunk(CSystemArchiveNod& archive, CPlugVertexStream& stream)
{
    ArchivedVertexStreamContent content;
    if (!CaptureArchivedVertexStreamContent(stream, content)) {
        return false;
    }
    u32 vertexCount = content.vertexCount;
    u32 flags = (content.isStatic ? kFlagStatic : 0u) | (content.dirty ? kFlagDirty : 0u)
        | (content.dirtyVision ? kFlagDirtyVision : 0u);
    archive.TransferNat32(vertexCount);
    TransferRawWord(archive, flags);
    CMwNod* model = content.model.Get();
    archive.TransferNode(model);
    // A stream with a model ends here, without a declaration count. ReadChunk makes the same
    // choice from the model reference, so both must change together.
    if (content.model) {
        return archive.IsOk();
    }
    std::vector<ArchivedVertexDeclaration> records;
    if (!archive.IsOk() || !EncodeArchivedVertexDeclarations(content, records)) {
        return false;
    }
    u32 count = static_cast<u32>(records.size());
    archive.TransferNat32(count);
    for (ArchivedVertexDeclaration& record : records) {
        u32 word = PackArchivedVertexDeclarationWord(record);
        TransferRawWord(archive, word);
        // A record carries either its own data or a source and offset, never both. The packed word
        // before it must let the reader tell which one follows.
        if (record.hasData) {
            archive.TransferBytes(record.data.data(), static_cast<u32>(record.data.size()));
        } else {
            TransferU16(archive, record.source);
            TransferU16(archive, record.offset);
        }
    }
    return archive.IsOk();
}

bool ReadChunk(CSystemArchiveNod& archive, CPlugVertexStream& stream)
{
    ArchivedVertexStreamContent content;
    u32 vertexCount = 0;
    u32 flags = 0;
    archive.TransferNat32(vertexCount);
    TransferRawWord(archive, flags);
    CMwNod* model = nullptr;
    archive.TransferNode(model);
    if (!archive.IsOk()) {
        return false;
    }
    content.vertexCount = vertexCount;
    content.isStatic = (flags & kFlagStatic) != 0;
    content.dirty = (flags & kFlagDirty) != 0;
    content.dirtyVision = (flags & kFlagDirtyVision) != 0;
    if (model != nullptr) {
        // The node transfer returns a general node, so the type is checked before the reference is
        // kept as a model.
        auto* modelStream = dynamic_cast<CPlugVertexStream*>(model);
        if (modelStream == nullptr) {
            archive.MarkFailed();
            return false;
        }
        content.model.MwSetNod(modelStream);
        return ApplyArchivedVertexStreamContent(content, stream);
    }
    if (vertexCount > kMaxVertexCount) {
        return false;
    }
    u32 count = 0;
    archive.TransferNat32(count);
    if (!archive.IsOk() || count > kMaxDeclarations) {
        return false;
    }
    std::vector<ArchivedVertexDeclaration> records(count);
    for (ArchivedVertexDeclaration& record : records) {
        u32 word = 0;
        TransferRawWord(archive, word);
        if (!archive.IsOk() || !UnpackArchivedVertexDeclarationWord(word, record)) {
            return false;
        }
        if (record.hasData) {
            // Keeps the 32-bit product below from wrapping. With stride 32 the largest count
            // allowed is 134,217,727; one more would give 2^32, which wraps to 0 and would read no
            // data, though that count is under kMaxVertexCount.
            if (record.stride != 0 && vertexCount > 0xFFFFFFFFu / record.stride) {
                return false;
            }
            if (!ReadBlock(archive, record.data, vertexCount * record.stride)) {
                return false;
            }
        } else {
            TransferU16(archive, record.source);
            TransferU16(archive, record.offset);
        }
    }
    // The source and offset transfers above are not checked one by one, so the archive is tested
    // again before the records are decoded.
    if (!archive.IsOk() || !DecodeArchivedVertexDeclarations(records, vertexCount, content)) {
        return false;
    }
    return ApplyArchivedVertexStreamContent(content, stream);
}

// A null reference leaves node null without failing the archive. A filled table slot is shared
// without reading more; an empty slot means that the class id and body come next.
void ReadNode(CSystemArchiveNod& archive, CMwNod*& node, CSystemArchiveNod::NodeTable& table)
{
    node = nullptr;
    u32 index = 0;
    archive.TransferNat32(index);
    if (!archive.IsOk() || index == kNoNode) {
        return;
    }
    if (index >= kNodeIndexLimit) {
        archive.MarkFailed();
        return;
    }
    if (index < table.size() && table[index]) {
        node = table[index].Get();
        return;
    }
    u32 classId = 0;
    archive.TransferNat32(classId);
    if (!archive.IsOk() || classId != ArchivedVertexStreamClassId) {
        archive.MarkFailed();
        return;
    }
    auto stream = MakeMwNod<CPlugVertexStream>();
    // Indices may arrive out of order: index 5 in an empty table makes six slots, and 0 to 4 stay
    // empty until they are read. The table's reference also keeps the stream alive after the local
    // one goes out of scope, since node is a plain pointer.
    if (table.size() <= index) {
        table.resize(static_cast<std::size_t>(index) + 1);
    }
    // Set before the body is read, so a model reference inside it can name
    // this stream; applying refuses that as a cycle.
    table[index] = CMwNodRef<CMwNod>(stream.Get());
    node = stream.Get();
    if (!ArchiveVertexStreamBody(archive, *stream)) {
        archive.MarkFailed();
        node = nullptr;
        table[index].Clear();
    }
}

void WriteNode(CSystemArchiveNod& archive, CMwNod* node, CSystemArchiveNod::NodeTable& table)
{
    u32 index = kNoNode;
    if (node == nullptr) {
        archive.TransferNat32(index);
        return;
    }
    // A node already in the table is written as its index alone. Starting from an empty table, two
    // streams get 0 and 1, and a second use of the first writes just 0.
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const CMwNodRef<CMwNod>& entry) { return entry.Get() == node; });
    if (found != table.end()) {
        index = static_cast<u32>(found - table.begin());
        archive.TransferNat32(index);
        return;
    }
    auto* stream = dynamic_cast<CPlugVertexStream*>(node);
    if (stream == nullptr || table.size() >= kNodeIndexLimit) {
        archive.MarkFailed();
        return;
    }
    index = static_cast<u32>(table.size());
    // Entered before the body is written, so nested models take the following indices and a
    // reference back to this node writes its index instead of recursing.
    table.emplace_back(node);
    u32 classId = ArchivedVertexStreamClassId;
    archive.TransferNat32(index);
    archive.TransferNat32(classId);
    if (!ArchiveVertexStreamBody(archive, *stream)) {
        archive.MarkFailed();
    }
}

}  // namespace archive_vertex_stream_detail

void ArchiveVertexStreamNode(CSystemArchiveNod& archive, CMwNod*& node, CSystemArchiveNod::NodeTable& nodeTable)
{
    using namespace archive_vertex_stream_detail;
    if (!archive.IsOk()) {
        if (!archive.IsStoring()) {
            node = nullptr;
        }
        return;
    }
    const NestingScope nesting;
    if (nesting.TooDeep()) {
        if (!archive.IsStoring()) {
            node = nullptr;
        }
        archive.MarkFailed();
        return;
    }
    if (archive.IsStoring()) {
        WriteNode(archive, node, nodeTable);
    } else {
        ReadNode(archive, node, nodeTable);
    }
}

bool ArchiveVertexStreamBody(CSystemArchiveNod& archive, CPlugVertexStream& stream)
{
    // Preset to the expected value: storing writes it and passes the check below, while loading
    // overwrites it with what the file holds. The end marker works the same way.
    u32 chunkId = ArchivedVertexStreamClassId;
    archive.TransferNat32(chunkId);
    if (!archive.IsOk() || chunkId != ArchivedVertexStreamClassId) {
        return false;
    }
    if (!ArchiveVertexStreamChunk(archive, stream)) {
        return false;
    }
    u32 marker = archive_vertex_stream_detail::kEndMarker;
    archive.TransferNat32(marker);
    return archive.IsOk() && marker == archive_vertex_stream_detail::kEndMarker;
}

bool ArchiveVertexStreamChunk(CSystemArchiveNod& archive, CPlugVertexStream& stream)
{
    // Growing vectors for a large count can throw; both exceptions become false, so they do not
    // leave through the archive's node transfer.
    try {
        return archive.IsStoring() ? archive_vertex_stream_detail::WriteChunk(archive, stream)
                                   : archive_vertex_stream_detail::ReadChunk(archive, stream);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace DodoFormat

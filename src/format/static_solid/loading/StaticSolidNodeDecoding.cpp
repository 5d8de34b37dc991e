/*
 * Turns a pack entry's bytes into a parsed archive node, either from a body decoded beforehand or
 * by deciphering it while the parser runs. In both cases a StaticSolidArchiveStream is opened on
 * the source, reads the root node or just the header, and the place where the reader stopped is
 * then checked. Deciphered bytes gather in a local buffer that is moved to the caller only on
 * success. The class check needs no more than the head of an encrypted body.
 */
#include "format/static_solid/loading/StaticSolidNodeDecoding.h"

#include "format/archive/CClassicBufferCrypted.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/body/ArchiveBodyDecoding.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"
#include "format/static_solid/stream/StaticSolidArchiveStream.h"

#include <memory>

namespace DodoFormat {

namespace static_solid_node_decoding_detail {

constexpr u32 kCipherDataOffset = 8;

// After the root node: a strict class must have used the whole body, any
// other class has the rest stepped over.
bool FinishRootNode(ArchiveBodyReader& reader, u32 rootClassId, u32 size)
{
    // This test must come before the subtraction below, which is unsigned: position 110 in a body
    // of 100 would wrap round to a huge skip.
    if (reader.Position() > size) {
        return false;
    }
    if (!IsStrictArchiveClass(rootClassId) && !reader.Skip(size - reader.Position())) {
        return false;
    }
    // With a body of 100 and the root node ending at 90, a strict class fails here, while another
    // class has skipped the last 10 bytes and passes.
    return reader.Position() == size && !reader.HasError();
}

std::unique_ptr<CClassicBufferCrypted> OpenCipheredSource(const u8* packKey, const PackEntryBodyRange& node,
                                                          ArchiveMemorySpan stored)
{
    // The stored span may be longer than the entry but not shorter, and only storedSize bytes of
    // it go to the cipher source. Unencrypted entries are refused, so callers must send those
    // another way.
    if (packKey == nullptr || !stored.HasData() || !node.encrypted || node.uncompressedSize == 0
        || stored.size < node.storedSize) {
        return nullptr;
    }
    std::unique_ptr<CClassicBufferCrypted> source =
        CClassicBufferCrypted::CreateFromMemory(stored.data, node.storedSize, kCipherDataOffset, packKey);
    if (source == nullptr || source->HasFailed()) {
        return nullptr;
    }
    return source;
}

}  // namespace static_solid_node_decoding_detail

bool ParseDecodedNode(const PackEntryBodyRange& node, const u8* body, u32 size, StaticSolidArchive* archive,
                      StaticSolidModelList* modelList, u32 archiveNodeIndex, ArchiveParseSummary* summary)
{
    using namespace static_solid_node_decoding_detail;
    // The body must have exactly the size its entry declares. A refusal here leaves the summary as
    // the caller passed it, because it is reset only afterwards.
    if (body == nullptr || archive == nullptr || size != node.uncompressedSize) {
        return false;
    }
    if (summary != nullptr) {
        *summary = ArchiveParseSummary{};
    }
    StaticSolidArchiveStream stream;
    if (!stream.Open(&node, body, size, archive, modelList, archiveNodeIndex)) {
        return false;
    }
    u32 rootClassId = 0;
    const bool parsed = stream.ParseRoot(size, rootClassId) && FinishRootNode(stream.Reader(), rootClassId, size);
    // The summary is copied for a failed parse as well, so the caller can see what the stream
    // recorded before it stopped.
    if (summary != nullptr) {
        stream.CopySummary(*summary);
    }
    return parsed;
}

bool DecodeAndParseNode(const u8* packKey, const PackEntryBodyRange& node, ArchiveMemorySpan stored,
                        StaticSolidArchive* archive, StaticSolidModelList* modelList, u32 archiveNodeIndex,
                        ArchiveBodyBuffer* bodyOut, ArchiveParseSummary* summary)
{
    using namespace static_solid_node_decoding_detail;
    // Both outputs are reset before the inputs are tested, so a failed call leaves no body or
    // summary from an earlier one.
    if (bodyOut != nullptr) {
        bodyOut->Reset();
    }
    if (summary != nullptr) {
        *summary = ArchiveParseSummary{};
    }
    if (bodyOut == nullptr) {
        return false;
    }
    const std::unique_ptr<CClassicBufferCrypted> source = OpenCipheredSource(packKey, node, stored);
    if (source == nullptr) {
        return false;
    }
    // The source and this buffer are declared before the stream opened on them, so they are
    // destroyed after it.
    ArchiveBodyBuffer decoded;
    StaticSolidArchiveStream stream;
    if (!stream.Open(&node, source.get(), &decoded, archive, modelList, archiveNodeIndex)) {
        return false;
    }
    ArchiveBodyReader& reader = stream.Reader();
    u32 rootClassId = 0;
    // Ending the root node at the right position is not enough. The count of decoded bytes must
    // match too, so an entry declaring 500 bytes is refused if 512 were decoded, and the source
    // must have ended cleanly. The buffer is shrunk only after these checks hold.
    const bool parsed = stream.ParseRoot(node.uncompressedSize, rootClassId)
        && FinishRootNode(reader, rootClassId, node.uncompressedSize)
        && reader.DecodedCount() == node.uncompressedSize && reader.IsCleanEnd()
        && decoded.Shrink(reader.DecodedCount());
    if (summary != nullptr) {
        stream.CopySummary(*summary);
    }
    if (parsed) {
        bodyOut->MoveFrom(decoded);
    }
    return parsed;
}

bool DecodeNodeHeader(const u8* packKey, const PackEntryBodyRange& node, ArchiveMemorySpan stored,
                      ArchiveBodyBuffer* bodyOut)
{
    using namespace static_solid_node_decoding_detail;
    if (bodyOut == nullptr) {
        return false;
    }
    bodyOut->Reset();
    const std::unique_ptr<CClassicBufferCrypted> source = OpenCipheredSource(packKey, node, stored);
    if (source == nullptr) {
        return false;
    }
    ArchiveBodyBuffer decoded;
    StaticSolidArchiveStream stream;
    StaticSolidArchiveHeader header;
    // No archive, model list or node index is needed to read the header. The buffer is cut to what
    // had been decoded by then, so bodyOut may hold less than the whole body.
    if (!stream.Open(&node, source.get(), &decoded, nullptr, nullptr, InvalidEngineIndex)
        || !stream.ReadHeader(node.uncompressedSize, header) || !decoded.Shrink(stream.Reader().DecodedCount())) {
        return false;
    }
    bodyOut->MoveFrom(decoded);
    return true;
}

bool CheckNodeClass(const u8* packKey, const PackEntryBodyRange& node, ArchiveMemorySpan stored)
{
    ArchiveBodyBuffer decoded;
    // DecodeNodeHeader fails for unencrypted entries, so those go through DecodeArchiveBody.
    const bool ok = node.encrypted ? DecodeNodeHeader(packKey, node, stored, &decoded)
                                   : DecodeArchiveBody(packKey, node, stored, &decoded);
    if (!ok || !decoded.IsValid()) {
        return false;
    }
    u32 classId = 0;
    GbxReferenceTable table;
    // The parsed table is dropped; only the class id is compared. A body whose table cannot be
    // parsed therefore fails even if its class would match.
    return ParseGbxReferenceTable(decoded.Data(), decoded.Size(), classId, table) && classId == node.classId;
}

}  // namespace DodoFormat

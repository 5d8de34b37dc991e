#pragma once

#include "engine/core/Types.h"
#include "format/archive/PackNameList.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/body/ArchiveFeedbackQueue.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/stream/ArchiveFamilyState.h"
#include "format/static_solid/stream/ArchiveMwIdTable.h"
#include "format/static_solid/stream/ArchiveNodeRefTable.h"
#include "format/static_solid/stream/ArchiveParseReport.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

class CClassicBufferCrypted;

namespace DodoFormat {

class ArchiveBodyBuffer;
class StaticSolidArchive;
class StaticSolidModelList;
struct ArchiveChunkContext;
struct PackEntryBodyRange;

// The head and reference table of a static-solid file.
struct StaticSolidArchiveHeader {
    static constexpr u32 MaxNodeCount = 0x100000u;
    static constexpr u32 MaxFolderCount = 65536u;
    static constexpr u32 MaxFolderDepth = 32;
    // Nodes stored inline inside nodes; deeper nesting is refused rather
    // than left to the stack.
    static constexpr u32 MaxNodeDepth = 256;
    static constexpr u32 FolderNameCapacity = 64;

    u16 version = 0;
    u32 classId = 0;
    u32 nodeCount = 0;
    u32 externalCount = 0;
    u32 ancestorLevel = 0;
};

// Reads one static-solid GBX file: the head, the reference table, the root
// node and, recursively, every node stored inline where a reference points
// to it. Each chunk goes to the reader of its class's family, whose records
// land in the archive's pools. For an encrypted body the cipher takes in
// the parent class of every node as the node is entered, so the body is
// deciphered as it is parsed. One stream reads one body.
class StaticSolidArchiveStream final : public CGameCtnReplayStaticSolidArchiveNodeRefReader,
                                       public CGameCtnReplayStaticSolidArchiveFeedbackSink,
                                       public CGameCtnReplayStaticSolidArchiveEmbeddedNodeParser,
                                       public CGameCtnReplayStaticSolidArchiveNodeParser {
public:
    // readers: the family readers chunks are handed to.
    explicit StaticSolidArchiveStream(const ArchiveFamilyReaderTable& readers = StaticSolidFamilyReaders());
    StaticSolidArchiveStream(const StaticSolidArchiveStream&) = delete;
    StaticSolidArchiveStream& operator=(const StaticSolidArchiveStream&) = delete;

    // A decoded body, read in place. archive and modelList may be null;
    // archiveNodeIndex is the node whose records this body writes.
    bool Open(const PackEntryBodyRange* range, const u8* bytes, u32 size, StaticSolidArchive* archive,
              StaticSolidModelList* modelList, u32 archiveNodeIndex);
    // A stored body read through its decrypting source into output.
    bool Open(const PackEntryBodyRange* range, CClassicBufferCrypted* source, ArchiveBodyBuffer* output,
              StaticSolidArchive* archive, StaticSolidModelList* modelList, u32 archiveNodeIndex);

    bool ReadHeader(u32 bodySize, StaticSolidArchiveHeader& header);
    // The head, then the root node.
    bool ParseRoot(u32 bodySize, u32& classId);

    using CGameCtnReplayStaticSolidArchiveNodeRefReader::ReadNodeRef;
    bool ReadNodeRef(u32& index) override;
    bool ReadNodeRef(u32& index, u32& parsedInline) override;
    bool ReadParsedNodeRef(u32& index) override;
    bool Feed(u32 classId, bool referenced) override;
    bool ParseEmbeddedNode(u32 classId) override;
    bool ParseNode(u32 nodeIndex, u32 classId, bool referenced, bool feed) override;

    ArchiveBodyReader& Reader() { return reader_; }
    const ArchiveNodeRefTable& NodeRefs() const { return nodeRefs_; }
    const PackNameList& Folders() const { return folders_; }
    ArchiveMwIdTable& IdTable() { return idTable_; }
    const ArchiveParseReport& Report() const { return report_; }
    u32 NodeCount() const { return nodeCount_; }
    u32 CurrentNodeIndex() const { return currentNodeIndex_; }
    u32 CurrentClassId() const { return currentClassId_; }
    ArchiveChunkContext ChunkContext();
    void CopySummary(ArchiveParseSummary& summary) const;

private:
    void PrepareForBody(StaticSolidArchive* archive, StaticSolidModelList* modelList, u32 archiveNodeIndex);
    bool ReadFolderLevel(FixedName32& names, u32 depth);
    bool ReadExternalReference(const StaticSolidArchiveHeader& header);
    // A node index: none, one within the node count, or refused (above it,
    // or the bytes ran out).
    enum class NodeIndex { None, Node, Refused };
    NodeIndex ReadNodeIndex(u32& index);
    bool FeedParent(u32 classId, bool referenced);
    bool RegisterNode(u32 nodeIndex, u32 classId);
    struct ChunkListRules {
        // The class of the enclosing node; 0 for none.
        u32 outerClassId = 0;
        bool failUnlisted = false;
        bool remapLegacyIds = false;
    };
    bool ReadChunkList(u32 classId, const ChunkListRules& rules);
    // A node's body read one level deeper; refused at MaxNodeDepth.
    template <typename ReadBody>
    bool ReadNestedBody(u32 classId, ReadBody&& read);
    // Steps over a chunk the class does not list when it carries a "SKIP"
    // header: skipped, ended (no marker: the node ends there) or failed.
    enum class UnlistedChunk { Skipped, Ended, Failed };
    UnlistedChunk SkipUnlistedChunk();
    bool Dispatch(u32 classId, u32 chunkId);
    bool StartsChunk(u32 classId, u32 outerClassId);
    bool Fail(u32 classId, u32 chunkId);
    bool ReadBitmapSourceBody();
    bool SkipCountedArray(u32 maxCount, u32 width);

    const ArchiveFamilyReaderTable& familyReaders_;
    ArchiveBodyReader reader_;
    StaticSolidArchive* archive_ = nullptr;
    StaticSolidModelList* modelList_ = nullptr;
    u32 archiveNodeIndex_ = InvalidEngineIndex;
    ArchiveMwIdTable idTable_;
    ArchiveFamilyState familyState_;
    u32 currentNodeIndex_ = InvalidEngineIndex;
    u32 currentClassId_ = 0;
    u32 nodeCount_ = 0;
    u32 nodeDepth_ = 0;
    PackNameList folders_;
    ArchiveNodeRefTable nodeRefs_;
    ArchiveFeedbackQueue feedbackQueue_;
    ArchiveParseReport report_;
};

}  // namespace DodoFormat

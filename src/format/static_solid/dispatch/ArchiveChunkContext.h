#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidArchiveObjectPools.h"

class CGameCtnReplayStaticSolidArchiveEmbeddedNodeParser;
class CGameCtnReplayStaticSolidArchiveFeedbackSink;
class CGameCtnReplayStaticSolidArchiveNodeParser;
class CGameCtnReplayStaticSolidArchiveNodeRefReader;

namespace DodoFormat {

class PackNameList;
class ArchiveBodyReader;
class ArchiveFeedbackQueue;
class ArchiveMwIdTable;
class ArchiveNodeRefTable;
class ArchiveParseReport;
class StaticSolidModelList;
struct ArchiveFamilyState;

// Everything a family reader may use while it reads one chunk, borrowed
// from the stream for the call. archive and modelList are null when a body
// is read without them; archiveNodeIndex is then none.
struct ArchiveChunkContext {
    ArchiveBodyReader* reader = nullptr;
    ArchiveMwIdTable* idTable = nullptr;
    ArchiveFeedbackQueue* feedbackQueue = nullptr;
    ArchiveParseReport* report = nullptr;
    ArchiveNodeRefTable* nodeRefs = nullptr;
    ArchiveFamilyState* familyState = nullptr;
    const PackNameList* folders = nullptr;
    StaticSolidArchive* archive = nullptr;
    StaticSolidModelList* modelList = nullptr;
    u32 archiveNodeIndex = InvalidEngineIndex;
    u32 currentNodeIndex = InvalidEngineIndex;
    CGameCtnReplayStaticSolidArchiveNodeRefReader* nodeRefReader = nullptr;
    CGameCtnReplayStaticSolidArchiveFeedbackSink* feedbackSink = nullptr;
    CGameCtnReplayStaticSolidArchiveEmbeddedNodeParser* embeddedNodeParser = nullptr;
    CGameCtnReplayStaticSolidArchiveNodeParser* nodeParser = nullptr;

    // Where this chunk's records go.
    ArchivePoolWriter PoolWriter() const
    {
        return {archive != nullptr ? &archive->Pools() : nullptr, archiveNodeIndex};
    }
};

}  // namespace DodoFormat

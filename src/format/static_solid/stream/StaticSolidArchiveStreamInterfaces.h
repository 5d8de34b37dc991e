#pragma once

#include "engine/core/Types.h"

// What the archive stream offers the class readers while they read a chunk.

// Node references: a u32 index; a node stored inline is parsed where its
// reference stands.
class CGameCtnReplayStaticSolidArchiveNodeRefReader {
public:
    virtual ~CGameCtnReplayStaticSolidArchiveNodeRefReader() = default;
    virtual bool ReadNodeRef(u32& index) = 0;
    // parsedInline: 1 when the index names a node of this body, 0 for none
    // or an external file.
    virtual bool ReadNodeRef(u32& index, u32& parsedInline)
    {
        parsedInline = 0;
        return ReadNodeRef(index);
    }
    // True only for none or an external file reference.
    virtual bool ReadParsedNodeRef(u32& /*index*/) { return false; }
};

// Class ids fed into the body's cipher state.
class CGameCtnReplayStaticSolidArchiveFeedbackSink {
public:
    virtual ~CGameCtnReplayStaticSolidArchiveFeedbackSink() = default;
    virtual bool Feed(u32 classId, bool referenced) = 0;
};

// A node of a known class stored in place, without index or class word.
class CGameCtnReplayStaticSolidArchiveEmbeddedNodeParser {
public:
    virtual ~CGameCtnReplayStaticSolidArchiveEmbeddedNodeParser() = default;
    virtual bool ParseEmbeddedNode(u32 classId) = 0;
};

// A node by index: its chunks up to the end marker, registered in the pools.
class CGameCtnReplayStaticSolidArchiveNodeParser {
public:
    virtual ~CGameCtnReplayStaticSolidArchiveNodeParser() = default;
    virtual bool ParseNode(u32 nodeIndex, u32 classId, bool referenced, bool feed) = 0;
};

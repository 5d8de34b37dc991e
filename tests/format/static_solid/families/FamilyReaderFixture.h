#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/body/PackEntryBodyRange.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/stream/StaticSolidArchiveStream.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace solidtest {

// One chunk as a family reader read it.
struct ChunkRead {
    u32 classId = 0;
    u32 chunkId = 0;
    u32 consumed = 0;
    bool read = false;
};

// Parses files as the body of archive node 0 through the real family
// readers, and records the bytes each chunk's reader took.
class FamilyReaderTest : public ::testing::Test {
protected:
    static constexpr const char* NodePath = "Env\\Media\\Solid\\Test.Solid.Gbx";

    struct ParseOptions {
        bool withArchive = true;
        bool withModelList = true;
    };

    // The root parsed and the whole body read.
    bool Parse(const StaticSolidFile& file, ParseOptions options);
    bool Parse(const StaticSolidFile& file) { return Parse(file, ParseOptions{}); }
    bool ParseNode(u32 rootClassId, const NodeChunks& chunks, u32 nodeCount = 1)
    {
        return Parse(NodeFile(rootClassId, chunks, nodeCount));
    }

    // One chunk handed straight to a family reader, over payload alone,
    // outside any node; the bytes it took go to consumed.
    bool ReadAlone(DodoFormat::ArchiveFamilyReader reader, u32 classId, u32 chunkId, const std::vector<u8>& payload,
                   u32* consumed = nullptr);

    // The bytes the first read of the chunk took; fails the test when no reader saw it.
    u32 Consumed(u32 chunkId) const;
    const std::vector<ChunkRead>& Reads() const { return reads_; }
    const ChunkRead* LastRead() const { return reads_.empty() ? nullptr : &reads_.back(); }

    template <DodoFormat::ArchivePool P>
    const auto& Records() const
    {
        return archive_.Pools().Pool<P>().Records();
    }

    DodoFormat::StaticSolidArchiveStream& Stream() { return *stream_; }
    const DodoFormat::ArchiveNodeRefTable& NodeRefs() const { return stream_->NodeRefs(); }

    DodoFormat::StaticSolidArchive archive_;
    DodoFormat::StaticSolidModelList models_;

private:
    std::vector<u8> bytes_;
    DodoFormat::PackEntryBodyRange range_;
    std::unique_ptr<DodoFormat::StaticSolidArchiveStream> stream_;
    std::vector<ChunkRead> reads_;
};

}  // namespace solidtest

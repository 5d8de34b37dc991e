#pragma once

#include "engine/core/Types.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/PackWriter.h"

#include <string>
#include <vector>

namespace solidtest {

// A class id the archive stream feeds into its cipher once it has decoded
// the file up to decodedOffset.
struct DecodedFeed {
    u32 decodedOffset = 0;
    u32 word = 0;
};

// A static-solid GBX file and the feeds its reading makes, in order.
struct StaticSolidFile {
    u32 classId = 0;
    std::vector<u8> bytes;
    std::vector<DecodedFeed> feeds;
};

// Writes static-solid files: the GBX head and reference table, then the
// root node's chunks. Nodes are marked where the stream enters them, so the
// parent class it feeds into the cipher lands at the right place.
class StaticSolidFileWriter {
public:
    explicit StaticSolidFileWriter(u32 rootClassId);

    gbxtest::GbxWriter& Gbx() { return gbx_; }
    gbxtest::ChunkWriter& Body() { return gbx_.Body(); }

    // A node stored inline where it is referenced: its index and class word.
    StaticSolidFileWriter& InlineNode(u32 nodeIndex, u32 classId);
    // A node that a reader parses in place, without a class word.
    StaticSolidFileWriter& NodeFeed(u32 classId);

    StaticSolidFile Build() const;

private:
    u32 rootClassId_;
    gbxtest::GbxWriter gbx_;
};

struct StaticSolidStorage {
    bool compressed = false;
    bool encrypted = true;
};

// Where each feed falls in the stored payload: the stream's feeds take
// effect at the next input fetch, and the body reader fetches plain input
// in words and compressed input in 256-byte pieces while it fills
// 1024-byte windows of inflated bytes.
std::vector<testpack::PayloadFeed> PlaceStaticSolidFeeds(const StaticSolidFile& file,
                                                         const std::vector<u8>& payload, bool compressed);

void AddStaticSolidFile(testpack::PackWriter& pack, std::string fullName, const StaticSolidFile& file,
                        StaticSolidStorage storage = {});

}  // namespace solidtest

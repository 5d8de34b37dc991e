/*
 * Collects a static solid's body and, with it, the feeds: a word for each node whose class has a
 * parent, recorded where the node's chunks begin. Build turns these into offsets in the decoded
 * file. For an encrypted pack file, PlaceStaticSolidFeeds converts them into payload offsets that
 * follow the reader's fetching: pieces of 4 bytes when plain, inflated windows of 1024 when
 * compressed.
 */
#include "support/static_solid/StaticSolidFileWriter.h"

#include "format/static_solid/chunks/ArchiveClassTables.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace solidtest {

namespace static_solid_file_writer_detail {

constexpr u32 kWindowSize = 1024;
constexpr u32 kInputPiece = 256;
constexpr u32 kPlainPiece = 4;

// Compressed input consumed by the body reader when it has inflated each
// successive window, as the reader's refill loop fetches it.
std::vector<u32> ConsumedAtWindowEnds(const std::vector<u8>& payload)
{
    z_stream zlib{};
    if (inflateInit(&zlib) != Z_OK) {
        throw std::runtime_error("inflateInit failed");
    }
    std::vector<u32> ends;
    std::array<u8, kWindowSize> window{};
    u32 consumed = 0;
    bool ended = false;
    while (!ended) {
        const uLong windowStart = zlib.total_out;
        u32 fill = 0;
        while (fill < kWindowSize && !ended) {
            if (zlib.avail_in == 0) {
                // Running out of input ends the window early; a partly filled one is still
                // recorded below.
                if (consumed >= payload.size()) {
                    break;
                }
                // Input counts as consumed as soon as it is fetched, used or not: for a 600-byte
                // payload the count goes 256, 512, 600.
                const u32 piece = std::min<u32>(kInputPiece, static_cast<u32>(payload.size()) - consumed);
                zlib.next_in = const_cast<Bytef*>(payload.data() + consumed);
                zlib.avail_in = piece;
                consumed += piece;
            }
            zlib.next_out = window.data() + fill;
            zlib.avail_out = kWindowSize - fill;
            const int result = inflate(&zlib, Z_SYNC_FLUSH);
            fill = static_cast<u32>(zlib.total_out - windowStart);
            if (result == Z_STREAM_END) {
                ended = true;
            } else if (result != Z_OK) {
                inflateEnd(&zlib);
                throw std::runtime_error("the payload does not inflate");
            }
        }
        // Reached, for instance, when the body ended exactly at the previous window's end, which
        // needs no further entry.
        if (fill == 0) {
            break;
        }
        ends.push_back(consumed);
    }
    inflateEnd(&zlib);
    return ends;
}

}  // namespace static_solid_file_writer_detail

StaticSolidFileWriter::StaticSolidFileWriter(u32 rootClassId) : rootClassId_(rootClassId)
{
    gbx_.SetClassId(rootClassId);
    NodeFeed(rootClassId);
}

StaticSolidFileWriter& StaticSolidFileWriter::InlineNode(u32 nodeIndex, u32 classId)
{
    Body().NodeRef(nodeIndex).U32(classId);
    // The file keeps the class id as given, while the feed is looked up under the remapped one.
    return NodeFeed(DodoFormat::RemapLegacyTreeId(classId));
}

StaticSolidFileWriter& StaticSolidFileWriter::NodeFeed(u32 classId)
{
    const u32 parent = DodoFormat::ArchiveParentClass(classId);
    if (parent != 0) {
        Body().MarkFeed(parent);
    }
    return *this;
}

StaticSolidFile StaticSolidFileWriter::Build() const
{
    StaticSolidFile file;
    file.classId = rootClassId_;
    file.bytes = gbx_.Build();
    const u32 bodyOffset = gbx_.BodyOffset();
    // Recorded offsets count from the start of the body and are shifted to count from the start of
    // the file.
    for (const gbxtest::ChunkWriter::Feed& feed : gbx_.Body().Feeds()) {
        file.feeds.push_back(DecodedFeed{bodyOffset + feed.offset, feed.word});
    }
    return file;
}

std::vector<testpack::PayloadFeed> PlaceStaticSolidFeeds(const StaticSolidFile& file,
                                                         const std::vector<u8>& payload, bool compressed)
{
    std::vector<testpack::PayloadFeed> placed;
    const std::vector<u32> windowEnds =
        compressed ? static_solid_file_writer_detail::ConsumedAtWindowEnds(payload) : std::vector<u32>{};
    for (const DecodedFeed& feed : file.feeds) {
        u32 offset = 0;
        if (!compressed) {
            // Rounds up to the next multiple of 4, so 10 becomes 12; the clamp matters when the
            // payload ends inside the last piece.
            const u32 roundedUp = (feed.decodedOffset + static_solid_file_writer_detail::kPlainPiece - 1) /
                                  static_solid_file_writer_detail::kPlainPiece *
                                  static_solid_file_writer_detail::kPlainPiece;
            offset = std::min(roundedUp, static_cast<u32>(payload.size()));
        } else {
            // Counts the windows needed to hold the bytes before the feed: offset 1500 needs two
            // and takes windowEnds[1], 1024 needs one, 0 none.
            const u32 windows = (feed.decodedOffset + static_solid_file_writer_detail::kWindowSize - 1) /
                                static_solid_file_writer_detail::kWindowSize;
            if (windows > windowEnds.size()) {
                throw std::logic_error("a feed lies past the inflated body");
            }
            offset = windows == 0 ? 0 : windowEnds[windows - 1];
        }
        placed.push_back(testpack::PayloadFeed{offset, feed.word});
    }
    return placed;
}

void AddStaticSolidFile(testpack::PackWriter& pack, std::string fullName, const StaticSolidFile& file,
                        StaticSolidStorage storage)
{
    testpack::PackFileOptions options;
    options.compressed = storage.compressed;
    options.encrypted = storage.encrypted;
    options.classId = file.classId;
    std::vector<testpack::PayloadFeed> feeds;
    // Unencrypted files are added with no feeds. The payload is compressed here only to place the
    // feeds, as AddFile receives the plain bytes and the options.
    if (storage.encrypted) {
        const std::vector<u8> payload = storage.compressed ? testpack::ZlibCompress(file.bytes) : file.bytes;
        feeds = PlaceStaticSolidFeeds(file, payload, storage.compressed);
    }
    pack.AddFile(std::move(fullName), file.bytes, options, std::move(feeds));
}

}  // namespace solidtest

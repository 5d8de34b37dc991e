/*
 * Runs the real family readers for the tests and notes what each call took. Parse() opens a stream
 * whose reader table is wrapped, so a call goes through the recorder to the real reader and leaves
 * an entry in the fixture's list. ReadAlone() skips the dispatch and the recording and calls one
 * reader directly. Both keep the bytes and the range in members, since the stream is given
 * pointers to them and stays reachable after the call.
 */
#include "FamilyReaderFixture.h"

#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"

#include <utility>

namespace solidtest {

namespace family_reader_fixture_detail {

using DodoFormat::ArchiveChunkContext;
using DodoFormat::ArchiveFamilyReaderTable;

// Points at the list of the fixture that parsed last. The wrappers are plain functions without
// state, so Parse() has to set it before the stream runs.
std::vector<ChunkRead>* gReads = nullptr;

// The family is a template argument because the reader signature does not pass it on; each table
// slot thus gets its own function. Refused reads are recorded too, with the bytes taken before the
// refusal.
template <u32 Family>
bool RecordingReader(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    const u32 start = context.reader->Position();
    const bool read = DodoFormat::StaticSolidFamilyReaders()[Family](context, classId, chunkId);
    gReads->push_back({classId, chunkId, context.reader->Position() - start, read});
    return read;
}

// The real readers, each wrapped to record what it read.
const ArchiveFamilyReaderTable& RecordingReaders()
{
    // F runs from 0 to the family count minus 2, so F + 1 fills slots 1 up to the last family and
    // slot 0 stays null, as in the real table.
    static const ArchiveFamilyReaderTable readers = []<std::size_t... F>(std::index_sequence<F...>) {
        return ArchiveFamilyReaderTable{nullptr, &RecordingReader<F + 1>...};
    }(std::make_index_sequence<DodoFormat::ArchiveClassFamilyCount - 1>{});
    return readers;
}

}  // namespace family_reader_fixture_detail

// The stream, range and read list start afresh on each call, but archive_ and models_ are not
// reset here.
bool FamilyReaderTest::Parse(const StaticSolidFile& file, ParseOptions options)
{
    namespace d = family_reader_fixture_detail;
    reads_.clear();
    d::gReads = &reads_;
    bytes_ = file.bytes;
    range_ = DodoFormat::PackEntryBodyRange{};
    range_.classId = file.classId;
    range_.uncompressedSize = static_cast<u32>(bytes_.size());
    range_.path = NodePath;
    range_.name = NodePath;
    stream_ = std::make_unique<DodoFormat::StaticSolidArchiveStream>(d::RecordingReaders());
    DodoFormat::StaticSolidArchive* archive = options.withArchive ? &archive_ : nullptr;
    DodoFormat::StaticSolidModelList* models = options.withModelList ? &models_ : nullptr;
    if (!stream_->Open(&range_, bytes_.data(), range_.uncompressedSize, archive, models,
                       options.withArchive ? 0 : InvalidEngineIndex)) {
        return false;
    }
    u32 classId = 0;
    // The position must end exactly at the body's size, so bytes left over after the root count as
    // a failure.
    return stream_->ParseRoot(range_.uncompressedSize, classId) && stream_->Reader().Position() == bytes_.size();
}

bool FamilyReaderTest::ReadAlone(DodoFormat::ArchiveFamilyReader reader, u32 classId, u32 chunkId,
                                 const std::vector<u8>& payload, u32* consumed)
{
    bytes_ = payload;
    range_ = DodoFormat::PackEntryBodyRange{};
    // Taken before the extra byte is appended, so the reader sees only the payload's length.
    range_.uncompressedSize = static_cast<u32>(bytes_.size());
    bytes_.push_back(0);  // a body of no bytes still needs a buffer
    stream_ = std::make_unique<DodoFormat::StaticSolidArchiveStream>();
    if (!stream_->Open(&range_, bytes_.data(), range_.uncompressedSize, &archive_, &models_, 0)) {
        return false;
    }
    DodoFormat::ArchiveChunkContext context = stream_->ChunkContext();
    const bool read = reader(context, classId, chunkId);
    // Written even when the reader refused the chunk, but left untouched if the stream could not
    // be opened.
    if (consumed != nullptr) {
        *consumed = stream_->Reader().Position();
    }
    return read;
}

u32 FamilyReaderTest::Consumed(u32 chunkId) const
{
    for (const ChunkRead& read : reads_) {
        if (read.chunkId == chunkId) {
            return read.consumed;
        }
    }
    // This failure does not stop the test, so the caller goes on with the 0 returned below.
    ADD_FAILURE() << "no reader saw chunk " << std::hex << chunkId;
    return 0;
}

}  // namespace solidtest

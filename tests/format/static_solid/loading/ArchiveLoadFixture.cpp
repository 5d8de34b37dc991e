/*
 * Turns the files collected in the pack writer into an opened pack, points the archive at it and
 * runs the loading path over the queued names. Files must be added before opening, and opening
 * must come before a load or a single read. The archive is given a pointer into the opened pack,
 * which the fixture owns.
 */
#include "ArchiveLoadFixture.h"

#include "format/static_solid/loading/StaticSolidArchiveLoading.h"

namespace solidtest {

void ArchiveLoadFixture::Open()
{
    // A fatal assertion leaves only the function it is in, so without this check the next line
    // could use a null pack.
    ASSERT_NO_FATAL_FAILURE(OpenPackOnly());
    ASSERT_TRUE(DodoFormat::ListPackEntryCandidates(opened_->pack, candidates_));
}

void ArchiveLoadFixture::OpenPackOnly()
{
    opened_ = testpack::OpenPack(writer_, "Env");
    ASSERT_NE(opened_, nullptr);
    archive_.SetPack(&opened_->pack);
}

bool ArchiveLoadFixture::Load()
{
    return DodoFormat::ReadStaticSolidArchiveNodes(&names_, &candidates_, &archive_, &models_, &missing_);
}

bool ArchiveLoadFixture::ReadEntry(const std::string& path, DodoFormat::ArchiveBodyBuffer& body,
                                   DodoFormat::ArchiveParseSummary& summary)
{
    const DodoFormat::PackFileEntry* entry = opened_->pack.FindFile(path);
    if (entry == nullptr) {
        return false;
    }
    // FindFile returns a pointer into the pack's file table, so its distance from the start is the
    // entry index.
    const u32 index = static_cast<u32>(entry - opened_->pack.Files().data());
    return DodoFormat::ReadStaticSolidArchiveBody(archive_, opened_->pack, *entry, index, index + 1, path, path, &body,
                                                  &summary);
}

const DodoFormat::StaticSolidArchiveNode* ArchiveLoadFixture::Node(const std::string& path) const
{
    const std::optional<u32> index = archive_.FindNode(path);
    return index ? archive_.NodeAt(*index) : nullptr;
}

std::multiset<u32> ArchiveLoadFixture::RecordsOfArchiveNode(u32 archiveNodeIndex) const
{
    // A multiset keeps duplicates, so a node recorded twice shows up in a comparison.
    std::multiset<u32> nodes;
    for (const auto& record : archive_.Pools().Pool<DodoFormat::ArchivePool::NodeInstances>().Records()) {
        if (record.key.archiveNodeIndex == archiveNodeIndex) {
            nodes.insert(record.key.nodeRefIndex);
        }
    }
    return nodes;
}

}  // namespace solidtest

#pragma once

#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/loading/PackEntryCandidates.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"
#include "format/static_solid/stream/ArchiveParseReport.h"
#include "support/pack/OpenedPack.h"
#include "support/static_solid/StaticSolidFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace solidtest {

// Static-solid files written into a pack, opened and read through the
// archive's loading path.
class ArchiveLoadFixture : public ::testing::Test {
protected:
    static std::string SolidPath(const std::string& name) { return "Env\\Media\\Solid\\" + name + ".Solid.Gbx"; }

    void Add(const std::string& path, const StaticSolidFile& file, StaticSolidStorage storage)
    {
        AddStaticSolidFile(writer_, path, file, storage);
    }
    // Opens the pack and lists the entries a load may read, of which there must be some.
    void Open();
    void OpenPackOnly();
    bool Load();
    // One entry read on its own as the archive's next node, as a vehicle's files are.
    bool ReadEntry(const std::string& path, DodoFormat::ArchiveBodyBuffer& body,
                   DodoFormat::ArchiveParseSummary& summary);

    const DodoFormat::StaticSolidArchiveNode* Node(const std::string& path) const;
    // The node indices of the pool-0 records of one archive node.
    std::multiset<u32> RecordsOfArchiveNode(u32 archiveNodeIndex) const;

    testpack::PackWriter writer_;
    std::unique_ptr<testpack::OpenedPack> opened_;
    DodoFormat::PackEntryCandidateList candidates_;
    DodoFormat::StaticSolidArchive archive_;
    DodoFormat::StaticSolidModelList models_;
    DodoFormat::StaticSolidPendingNames names_;
    u32 missing_ = 0;
};

}  // namespace solidtest

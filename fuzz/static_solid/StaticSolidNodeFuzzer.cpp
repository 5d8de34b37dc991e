/*
 * Writes one file into a new pack, opens the pack and reads the file back as a static-solid node,
 * aborting when the outcome contradicts itself. The mode flags choose the storage and the route: a
 * single entry goes directly through CheckSingleEntry, while otherwise the file is requested by
 * name through the candidate list. On both routes an unencrypted body that was read must equal the
 * bytes that went in.
 */
#include "StaticSolidNodeFuzzInput.h"

#include "format/archive/LittleEndian.h"
#include "format/pack/CPlugFilePack.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/body/ArchiveBodyBuffer.h"
#include "format/static_solid/loading/PackEntryCandidates.h"
#include "format/static_solid/loading/StaticSolidArchiveLoading.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"
#include "format/static_solid/stream/ArchiveParseReport.h"
#include "support/pack/OpenedPack.h"
#include "support/pack/PackWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using DodoFormat::LoadLittleEndianU32;
using DodoFormat::PackFileEntry;

constexpr const char* kPackName = "Env";
constexpr const char* kNodePath = "Env\\Media\\Solid\\Fuzz.Solid.Gbx";
constexpr u32 kSolidClass = 0x09005000u;

// A single entry declares the class its head names, which decides whether
// its cipher feeds are deferred.
u32 DeclaredClass(const StaticSolidNodeFuzzInput& input)
{
    // The class id occupies bytes 9 to 12, so 13 bytes are the least that contain it. A shorter
    // file, or one requested by name, is declared as kSolidClass.
    return input.singleEntry && input.file.size() >= 13 ? LoadLittleEndianU32(input.file.data() + 9) : kSolidClass;
}

void CheckSingleEntry(const CPlugFilePack& pack, const StaticSolidNodeFuzzInput& input)
{
    DodoFormat::StaticSolidArchive archive;
    DodoFormat::ArchiveBodyBuffer body;
    DodoFormat::ArchiveParseSummary summary;
    const PackFileEntry& entry = pack.Files().front();
    const bool read = DodoFormat::ReadStaticSolidArchiveBody(archive, pack, entry, 0, 1, kNodePath, kNodePath, &body,
                                                             &summary);
    // The archive must hold exactly one node even after a failed read, and the body must be valid
    // exactly when the read succeeded.
    if (archive.NodeCount() != 1 || (read && !body.IsValid()) || (!read && body.IsValid())) {
        std::abort();
    }
    if (read && !input.encrypted
        && (body.Size() != input.file.size() || std::memcmp(body.Data(), input.file.data(), body.Size()) != 0)) {
        std::abort();
    }
}

}  // namespace

// One static-solid file in a pack, read as an archive node: whatever the
// bytes, a node that cannot be parsed leaves nothing behind in the pools.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs above 1 MiB are skipped.
    if (size == 0 || size > (1u << 20)) {
        return 0;
    }
    const StaticSolidNodeFuzzInput input = StaticSolidNodeFuzzInput::Decode(data, size);
    testpack::PackWriter writer;
    testpack::PackFileOptions options;
    options.compressed = input.compressed;
    options.encrypted = input.encrypted;
    options.classId = DeclaredClass(input);
    writer.AddFile(kNodePath, input.file, options);
    const std::unique_ptr<testpack::OpenedPack> opened = testpack::OpenPack(writer, kPackName);
    // The harness wrote this pack itself, so failing to open it is an error whatever the input
    // bytes are.
    if (opened == nullptr) {
        std::abort();
    }
    CPlugFilePack& pack = opened->pack;
    if (input.singleEntry) {
        CheckSingleEntry(pack, input);
        return 0;
    }
    DodoFormat::PackEntryCandidateList candidates;
    if (!DodoFormat::ListPackEntryCandidates(pack, candidates)) {
        std::abort();
    }
    DodoFormat::StaticSolidArchive archive;
    // The archive is given a pointer to a pack that opened owns. Declared later, the archive is
    // destroyed first.
    archive.SetPack(&pack);
    DodoFormat::StaticSolidModelList models;
    DodoFormat::StaticSolidPendingNames names;
    names.Add(kNodePath, input.expected);
    u32 missing = 0;
    const bool loaded = DodoFormat::ReadStaticSolidArchiveNodes(
        &names, &candidates, &archive, input.withModelList ? &models : nullptr, &missing);
    // A load that is refused as a whole is a permitted outcome, and nothing more is checked.
    if (!loaded) {
        return 0;
    }
    const DodoFormat::StaticSolidArchiveNode* node = archive.NodeAt(0);
    if (node == nullptr) {
        std::abort();
    }
    if (!node->IsBodyKept()) {
        // Comparing with default counts catches a leftover in any counted pool. The model count
        // can only be nonzero when the list was passed in.
        if (archive.Pools().CaptureCounts() != DodoFormat::ArchivePoolCounts{} || models.Count() != 0) {
            std::abort();
        }
        return 0;
    }
    // A kept body has to cover the node's whole uncompressed size, from its first byte.
    if (!archive.NodeBodySpan(0, 0, node->uncompressedSize).valid) {
        std::abort();
    }
    if (!input.encrypted && (node->body.Size() != input.file.size()
                             || std::memcmp(node->body.Data(), input.file.data(), input.file.size()) != 0)) {
        std::abort();
    }
    return 0;
}

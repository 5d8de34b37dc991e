/*
 * Writes a block info and a chain of mobil files in which each file refers to the next by name,
 * which lets a test control how deep and how wide a reader has to go. AddMobilChain adds the block
 * info, then the files from M0 on, each stored under the hashed form of its path. The references
 * inside the files keep the plain names, so a reader has to hash them to find the next file.
 */
#include "support/block_info/MobilChainFiles.h"

#include "format/pack/PackHashedFileName.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/gbx/GbxWriter.h"

#include <stdexcept>

namespace blockinfotest {

namespace mobil_chain_files_detail {

constexpr u32 SceneMobilClassId = 0x0A011000u;
constexpr u32 ReferenceNode = 1;

std::string ChainFileName(u32 index) { return "M" + std::to_string(index) + ".Gbx"; }

std::vector<u8> ChainFile(const MobilChainSpec& spec, u32 index)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(SceneMobilClassId).SetNodeCount(100);
    // With length 2, M0 refers to M1.Gbx and M1 is the last, naming the solid. Either way the file
    // has a single external reference under the same node index.
    const bool last = index + 1 == spec.length;
    if (last) {
        gbx.AddExternalReference(ReferenceNode, "Road.Solid.Gbx", gbx.AddFolderPath("Media\\Solid"));
    } else {
        gbx.AddExternalReference(ReferenceNode, ChainFileName(index + 1), gbx.AddFolderPath("Mobil"));
    }
    gbxtest::ChunkWriter& body = gbx.Body();
    if (spec.padding != 0) {
        body.BeginChunk(0x0A0110F0u, true).Bytes(std::vector<u8>(spec.padding, 0x5A)).EndChunk();
    }
    if (last) {
        // The item chunk with its solid.
        body.U32(0x0A011005u).U32(0x06003001u).NodeRef(ReferenceNode).End();
    } else {
        body.U32(0x0A011003u).U32(spec.children);
        // All children point to the same reference node, so more children add paths but no files.
        // Their own indices start at 10, and the node count of 100 leaves room for 90.
        for (u32 j = 0; j < spec.children; ++j) {
            // A listed scene object whose unnamed child is the next file, then its location.
            body.NodeRef(10 + j).U32(0x0A014000u);
            body.U32(0x0A014001u).U32(0).NodeRef(ReferenceNode);
            // Ones fall at positions 0, 4 and 8, which makes nine values of an identity matrix
            // followed by a zero translation.
            for (u32 i = 0; i < 12; ++i) {
                body.Real(i % 4 == 0 ? 1.0f : 0.0f);
            }
            body.U32(0).End();
        }
    }
    body.End();
    return gbx.Build();
}

std::vector<u8> ChainBlockInfo()
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(0x03051000u).SetNodeCount(100);
    gbx.AddExternalReference(ReferenceNode, ChainFileName(0), gbx.AddFolderPath("Mobil"));
    gbxtest::ChunkWriter& body = gbx.Body();
    WriteCollectorPrefix(body, "Chain", "Stadium");
    WriteMainChunkHead(body);
    WriteUnitList(body, 10, {});
    WriteUnitList(body, 40, {});
    body.U32(1).U32(1).NodeRef(ReferenceNode);  // one ground variant with one mobil
    body.U32(0);                                // no air variants
    body.End();
    return gbx.Build();
}

}  // namespace mobil_chain_files_detail

std::string MobilChainFilePath(u32 index)
{
    return std::string(MobilChainPackName) + "\\Mobil\\" + mobil_chain_files_detail::ChainFileName(index);
}

// A length of 0 adds only the block info, whose reference to M0.Gbx then has no file in the pack.
// A path that cannot be hashed throws, so the test stops instead of running on an incomplete
// chain.
void AddMobilChain(testpack::PackWriter& writer, const MobilChainSpec& spec)
{
    writer.AddFile(MobilChainBlockPath, mobil_chain_files_detail::ChainBlockInfo());
    for (u32 k = 0; k < spec.length; ++k) {
        char hashed[512];
        if (!DodoFormat::HashedMobilPackFileName(MobilChainFilePath(k).c_str(), hashed, sizeof hashed)) {
            throw std::logic_error("chain file path has no hashed name");
        }
        writer.AddFile(hashed, mobil_chain_files_detail::ChainFile(spec, k), {.compressed = true});
    }
}

}  // namespace blockinfotest

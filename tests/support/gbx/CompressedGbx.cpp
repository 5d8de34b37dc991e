/*
 * Produces archives with a compressed body by handing the pieces to GbxWriter. BuildCompressedGbx
 * compresses the body first, because the compressed size is written ahead of the block, and takes
 * the user data from EncodeHeaderChunks unless the spec replaces it. Failures in LZO surface as
 * exceptions.
 */
#include "support/gbx/CompressedGbx.h"

#include "support/gbx/ChunkWriter.h"
#include "support/gbx/GbxWriter.h"

#include <lzo/lzo1x.h>

#include <stdexcept>

namespace gbxtest {

std::vector<u8> LzoCompress(const std::vector<u8>& bytes)
{
    if (lzo_init() != LZO_E_OK) {
        throw std::runtime_error("liblzo2 failed to initialise");
    }
    // Room for incompressible input, which LZO makes longer: 160 bytes get 160 + 10 + 64 + 3 =
    // 237. The surplus is cut off once the real length is known.
    std::vector<u8> out(bytes.size() + bytes.size() / 16 + 64 + 3);
    std::vector<u8> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = out.size();
    if (lzo1x_1_compress(bytes.data(), bytes.size(), out.data(), &length, work.data()) != LZO_E_OK) {
        throw std::runtime_error("LZO compression failed");
    }
    out.resize(length);
    return out;
}

std::vector<u8> EncodeHeaderChunks(const std::vector<HeaderChunkSpec>& chunks)
{
    ChunkWriter out;
    out.U32(static_cast<u32>(chunks.size()));
    for (const HeaderChunkSpec& chunk : chunks) {
        // The whole index precedes the data, hence two loops in the same order. A heavy chunk of 5
        // bytes has the size word 0x80000005.
        out.U32(chunk.chunkId).U32(static_cast<u32>(chunk.data.size()) | (chunk.heavy ? 0x80000000u : 0u));
    }
    for (const HeaderChunkSpec& chunk : chunks) {
        out.Bytes(chunk.data);
    }
    return out.Data();
}

std::vector<u8> BuildCompressedGbx(const CompressedGbxSpec& spec, const std::vector<u8>& body)
{
    const std::vector<u8> compressed = LzoCompress(body);
    GbxWriter writer;
    // The node count is set explicitly, so GbxWriter does not derive it from externalNodes; a spec
    // with external node 5 still writes 1 unless nodeCount is raised.
    writer.SetVersion(spec.version).SetFormat(spec.format).SetClassId(spec.classId).SetNodeCount(spec.nodeCount);
    writer.SetUserData(spec.userDataOverride ? *spec.userDataOverride : EncodeHeaderChunks(spec.headerChunks));
    for (const u32 node : spec.externalNodes) {
        writer.AddExternalReference(node, "External.Gbx", 0);
    }
    writer.Body()
        .U32(spec.uncompressedSizeOverride.value_or(static_cast<u32>(body.size())))
        .U32(spec.compressedSizeOverride.value_or(static_cast<u32>(compressed.size())))
        .Bytes(compressed)
        .Bytes(spec.trailing);
    return writer.Build();
}

}  // namespace gbxtest

#pragma once

#include "engine/core/Types.h"

#include <optional>
#include <string>
#include <vector>

namespace gbxtest {

// One LZO1X block, as liblzo2's fast compressor writes it.
std::vector<u8> LzoCompress(const std::vector<u8>& bytes);

// A header chunk of the user data: id, then a size whose bit 31 marks a heavy chunk.
struct HeaderChunkSpec {
    u32 chunkId = 0;
    std::vector<u8> data;
    bool heavy = false;
};

// An archive whose body is one LZO block after its uncompressed and
// compressed sizes. The overrides write wrong words for malformed files.
struct CompressedGbxSpec {
    u16 version = 6;
    std::string format = "BUCR";
    u32 classId = 0;
    std::vector<HeaderChunkSpec> headerChunks;
    // Replaces the count, index and data of the header chunks.
    std::optional<std::vector<u8>> userDataOverride;
    u32 nodeCount = 1;
    // Node indexes that the reference table names as external files.
    std::vector<u32> externalNodes;
    std::optional<u32> uncompressedSizeOverride;
    std::optional<u32> compressedSizeOverride;
    // After the compressed block.
    std::vector<u8> trailing;
};

std::vector<u8> EncodeHeaderChunks(const std::vector<HeaderChunkSpec>& chunks);
std::vector<u8> BuildCompressedGbx(const CompressedGbxSpec& spec, const std::vector<u8>& body);

}  // namespace gbxtest

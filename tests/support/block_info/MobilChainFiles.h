#pragma once

#include "engine/core/Types.h"
#include "support/pack/PackWriter.h"

#include <string>

namespace blockinfotest {

// A block info whose one ground mobil is the first file of a chain of
// external mobil files: each file lists `children` scene objects whose child
// is the next file, and the last names one solid. Following every path reads
// children^k files at depth k.
struct MobilChainSpec {
    u32 length = 2;
    u32 children = 1;
    // Bytes of a skipped chunk in every mobil file.
    u32 padding = 0;
};

inline constexpr const char* MobilChainPackName = "Stadium";
inline constexpr const char* MobilChainBlockPath = "Stadium\\ConstructionBlockInfo\\Chain.Gbx";

// The pack path of chain file k, before hashing.
std::string MobilChainFilePath(u32 index);
// Adds the block info and the chain's files, under their hashed names.
void AddMobilChain(testpack::PackWriter& writer, const MobilChainSpec& spec);

}  // namespace blockinfotest

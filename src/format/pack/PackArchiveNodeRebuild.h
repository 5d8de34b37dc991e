#pragma once

#include "engine/core/Types.h"

#include <vector>

class CPlugFilePack;

namespace DodoFormat {

struct PackFileEntry;

// Rebuilds the file bytes of an entry that the pack keeps as an archive node.
// The node archive does not offer this yet, so the rebuild always fails.
bool RebuildPackArchiveNodeFile(const CPlugFilePack& pack, const PackFileEntry& entry, std::vector<u8>& out);

}  // namespace DodoFormat

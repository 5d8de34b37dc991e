/*
 * Empties the output and reports failure for every entry, leaving no stale bytes.
 */
#include "format/pack/PackArchiveNodeRebuild.h"

namespace DodoFormat {

bool RebuildPackArchiveNodeFile(const CPlugFilePack& /*pack*/, const PackFileEntry& /*entry*/, std::vector<u8>& out)
{
    out.clear();
    return false;
}

}  // namespace DodoFormat

#pragma once

#include "engine/core/Types.h"

#include <string>

class CPlugFilePack;

namespace DodoFormat {

class PackNameList;
class StaticSolidArchive;
class StaticSolidPendingNames;
struct ArchiveNodeRefExport;
struct PackEntryBodyRange;

// Where an external reference of a body leads.
struct ResolvedExternalPath {
    // The routed asset path: folder path and name, under the pack's name for
    // the environment's own folders.
    std::string assetPath;
    // The pack's full name of that file; empty when the pack has none.
    std::string packFileName;
    std::string referenceName;
};

// Asset paths are routed under this root when no pack is given.
inline constexpr const char* DefaultStaticSolidAssetRoot = "Vudiriz";

// False for a slot that is not a named external reference, a folder index
// outside the folder list, a path that does not fit or a pack whose match
// has no name.
bool ResolveExternalRefPath(const PackNameList& folders, const CPlugFilePack* pack, const ArchiveNodeRefExport& slot,
                            ResolvedExternalPath& out);

enum class DependencyCollection {
    Collected,
    // The body has no readable head (16 bytes or less, or a damaged table).
    UnreadableHead,
    Failed,
};

// Queues, as optional names, the pack files that a decoded body's external
// references name and the archive does not hold yet.
DependencyCollection CollectNodeDependencies(const PackEntryBodyRange& node, const u8* body, u32 size,
                                             const StaticSolidArchive& archive, StaticSolidPendingNames* names);
bool CollectDependencies(const PackEntryBodyRange& node, const u8* body, u32 size, const StaticSolidArchive& archive,
                         StaticSolidPendingNames* names);

}  // namespace DodoFormat

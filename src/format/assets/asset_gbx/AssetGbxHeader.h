#pragma once

#include "engine/core/Types.h"
#include "format/archive/GbxReferenceTable.h"

#include <string>

class CPlugFilePack;

namespace DodoFormat {

// One external reference of an asset file's reference table. The use-file
// word is 0 for heads below version 5; the folder index is 0 and the name
// empty for references by resource index.
using AssetGbxExternalRef = GbxExternalReference;

// The parsed head of an asset file whose body is stored uncompressed behind
// the reference table, with the pack whose environment routes its
// references. The table is read with the lenient rules: these readers only
// look references up by node index.
class AssetGbxHeader : public GbxReferenceTable {
public:
    static constexpr u32 MaxEnvironmentLength = 63;
    static constexpr u32 MaxExternalNameLength = GbxExternalReference::MaxNameLength;
    static constexpr u32 MaxFolderNameLength = 63;
    // Environment of pack-routed references when none is attached.
    static constexpr const char* DefaultEnvironment = "Vudiriz";

    const CPlugFilePack* pack = nullptr;
    std::string environment;
    // As stored, without legacy remapping.
    u32 classId = 0;

    // Takes the pack's name as environment when it is short enough.
    void AttachPack(const CPlugFilePack* filePack);
    // The environment is the first folder of the path; false (no pack, empty
    // environment) when that folder is empty or too long.
    bool AttachEnvironmentFromPath(const CPlugFilePack* filePack, const std::string& path);

    const AssetGbxExternalRef* FindExternalRef(u32 nodeIndex) const { return FindExternal(nodeIndex); }
    // The pack path of a reference; an unnamed reference gives an empty path.
    bool ExternalRefPath(const AssetGbxExternalRef& reference, std::string& path, u32 capacity) const;
    // As ExternalRefPath, but an unknown folder gives an empty path.
    bool ExternalRefPathOrEmpty(const AssetGbxExternalRef& reference, std::string& path, u32 capacity) const;
    bool ExternalRefPathByIndex(u32 nodeIndex, std::string& path, u32 capacity) const;
    // The path of a block-info reference: copied only when it lies under a
    // block-info folder. isExternal tells whether the node is a named external.
    bool DescriptorRefPath(u32 nodeIndex, std::string& path, u32 capacity, bool& isExternal) const;

private:
    bool BuildRefPath(const AssetGbxExternalRef& reference, std::string& path, u32 capacity, bool emptyOnBadFolder) const;
};

// Fills the header from a whole file in memory. A buffer that is no GBX file
// leaves the header untouched; a later failure leaves it cleared.
bool ParseAssetGbxHeader(AssetGbxHeader& header, const u8* bytes, u32 size);

// 0 none, 1 flat, 2 frontier, 3 other construction zone.
u32 ClassifyZonePath(const std::string& path);

// True when the path lies under one of the two block-info folders.
bool IsBlockInfoFolderPath(const std::string& path);

}  // namespace DodoFormat

#pragma once

#include "engine/core/Types.h"
#include "format/archive/PackNameList.h"

#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

// One file (or resource) that the nodes of an archive refer to.
struct GbxExternalReference {
    static constexpr u32 ResourceIndexFlag = 4;
    static constexpr u32 MaxNameLength = 127;

    u32 flags = 0;
    // Set when the reference names a resource instead of a file.
    u32 resourceIndex = 0;
    std::string name;
    u32 nodeIndex = 0;
    // Read from version 5 on; 0 before.
    u32 useFile = 0;
    // 1-based index into the folder list; 0 for resource references.
    u32 folderIndex = 0;

    bool UsesResourceIndex() const { return (flags & ResourceIndexFlag) != 0; }
};

// What the head and the reference table of an archive tell its readers.
struct GbxReferenceTable {
    static constexpr u32 MaxNodeCount = 0x100000u;
    static constexpr u32 MaxFolderCount = 65536u;

    u16 version = 0;
    u32 nodeCount = 0;
    // The first byte after the reference table: the chunk stream of the body.
    u32 bodyOffset = 0;
    u32 ancestorLevel = 0;
    PackNameList folders;
    std::vector<GbxExternalReference> externals;

    bool HasNodeIndex(u32 nodeIndex) const;
    // The reference with that node index, or null.
    const GbxExternalReference* FindExternal(u32 nodeIndex) const;
};

// How strictly a reader takes the external references. The node archives
// require that each names its own node of the table; the installed-asset
// readers only look references up by node index and accept any.
struct GbxReferenceRules {
    bool checkNodeIndices = true;

    static constexpr GbxReferenceRules Strict() { return {true}; }
    static constexpr GbxReferenceRules Lenient() { return {false}; }
};

// Checks the head ("GBX", version, class id, user data) and reads the
// reference table. The class id is reported as stored, without remapping.
// Strict rules: at most as many externals as nodes, each with a distinct node
// index from 1 to the node count. Nothing is written on failure.
bool ParseGbxReferenceTable(const u8* data, u32 size, u32& classId, GbxReferenceTable& table,
    GbxReferenceRules rules = GbxReferenceRules::Strict());

// The class id and where the body starts, for readers that take the body in
// place; nothing is decompressed.
bool LocateGbxBody(const u8* data, u32 size, u32& classId, u32& bodyOffset);

// The pack path of an external file reference: the referencing file's folder,
// climbed up by the ancestor level, then the reference's folder and name.
bool ResolveGbxReferencePath(const GbxReferenceTable& table, std::string_view referencingPath,
    const GbxExternalReference& reference, std::string& path);

}  // namespace DodoFormat

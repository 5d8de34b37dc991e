/*
 * Reads a GBX file's reference table and turns its entries into pack paths. ParseGbxReferenceTable
 * runs the head, the two counts, the folder tree and the external references in stored order
 * through one cursor, whose final offset is where the body starts. A table without externals ends
 * right after the counts. Path resolution later combines the parsed ancestor level and folder list
 * with the path of the referencing file.
 */
#include "format/archive/GbxReferenceTable.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/FixedName32.h"
#include "format/archive/GbxHead.h"
#include "format/archive/NodeReference.h"

#include <algorithm>
#include <new>

namespace DodoFormat {

namespace gbx_reference_table_detail {

// Every external reference takes at least flags, one word and a node index.
constexpr u32 MinExternalBytes = 12;

// Walks the folder tree depth first: a folder is added to the list before its subfolders, so list
// order is the order in which names appear in the file. The depth test bounds the recursion and
// the slots that names can use.
bool ReadFolderLevel(ByteCursor& cursor, FixedName32& names, PackNameList& folders, u32 depth)
{
    if (depth >= FixedName32::LevelCount) {
        return false;
    }
    u32 count = 0;
    if (!cursor.ReadNat32(count) || count > GbxReferenceTable::MaxFolderCount) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        std::string_view name;
        if (!cursor.ReadStringView(name, FixedName32::SlotBytes - 1) || !names.Set(depth, name)) {
            return false;
        }
        if (!folders.Add(names, depth)) {
            return false;
        }
        // Slots below this depth may still hold names from the previous sibling's subtree, so they
        // are emptied before the children are read.
        names.ClearFrom(depth);
        if (!ReadFolderLevel(cursor, names, folders, depth + 1)) {
            return false;
        }
    }
    return true;
}

// The stored fields vary: flags choose between a resource index and a name, the use-file word
// exists from version 5 on, and a folder index follows for named files alone. Reading a field that
// is not stored would shift every later reference.
bool ReadExternal(ByteCursor& cursor, u16 version, GbxExternalReference& reference)
{
    if (!cursor.ReadNat32(reference.flags)) {
        return false;
    }
    if (reference.UsesResourceIndex()) {
        if (!cursor.ReadNat32(reference.resourceIndex)) {
            return false;
        }
    } else if (!cursor.ReadString(reference.name, GbxExternalReference::MaxNameLength)) {
        return false;
    }
    if (!cursor.ReadNat32(reference.nodeIndex)) {
        return false;
    }
    if (version >= 5 && !cursor.ReadNat32(reference.useFile)) {
        return false;
    }
    return reference.UsesResourceIndex() || cursor.ReadNat32(reference.folderIndex);
}

// Writes into classId and table as it goes, so a failure can leave them half filled; the caller
// passes locals for that reason.
bool ParseTable(const u8* data, u32 size, u32& classId, GbxReferenceTable& table, GbxReferenceRules rules)
{
    GbxHead head;
    if (!ParseGbxHead(data, size, head)) {
        return false;
    }
    classId = head.classId;
    table.version = head.version;
    ByteCursor cursor(data, size, head.ReferenceTableOffset());
    u32 externalCount = 0;
    if (!cursor.ReadNat32(table.nodeCount) || !cursor.ReadNat32(externalCount)) {
        return false;
    }
    // Strict rules allow no more externals than nodes, since each must name a different one: with
    // 5 nodes, a count of 6 fails here.
    const u32 maxExternals = rules.checkNodeIndices ? table.nodeCount : GbxReferenceTable::MaxNodeCount;
    if (table.nodeCount > GbxReferenceTable::MaxNodeCount || externalCount > maxExternals) {
        return false;
    }
    // No ancestor level or folder list is stored in this case. With empty user data the table
    // starts at 17 and the body at 25, after two words.
    if (externalCount == 0) {
        table.bodyOffset = cursor.Offset();
        return true;
    }

    if (!cursor.ReadNat32(table.ancestorLevel)) {
        return false;
    }
    FixedName32 names;
    if (!ReadFolderLevel(cursor, names, table.folders, 0)) {
        return false;
    }

    // The count is bounded by the bytes that could hold it before anything is reserved.
    if (externalCount > cursor.Remaining() / MinExternalBytes) {
        return false;
    }
    table.externals.reserve(externalCount);
    // The extra slot lets 1-based node indices be used directly. Lenient reading leaves this empty
    // and must not index it.
    std::vector<bool> used(rules.checkNodeIndices ? static_cast<std::size_t>(table.nodeCount) + 1 : 0, false);
    for (u32 i = 0; i < externalCount; ++i) {
        GbxExternalReference reference;
        if (!ReadExternal(cursor, table.version, reference)) {
            return false;
        }
        if (rules.checkNodeIndices) {
            const u32 nodeIndex = reference.nodeIndex;
            // The range tests come before the lookup in used, which has slots only up to
            // nodeCount.
            if (nodeIndex == 0 || nodeIndex == NoneNodeIndex || nodeIndex > table.nodeCount || used[nodeIndex]) {
                return false;
            }
            used[nodeIndex] = true;
        }
        table.externals.push_back(std::move(reference));
    }
    table.bodyOffset = cursor.Offset();
    return true;
}

}  // namespace gbx_reference_table_detail

bool GbxReferenceTable::HasNodeIndex(u32 nodeIndex) const
{
    return FindExternal(nodeIndex) != nullptr;
}

const GbxExternalReference* GbxReferenceTable::FindExternal(u32 nodeIndex) const
{
    // Searches in stored order, so when lenient reading accepted duplicate node indices, the first
    // one is found. The pointer refers into externals and lasts until that vector changes.
    const auto found = std::find_if(externals.begin(), externals.end(),
        [nodeIndex](const GbxExternalReference& reference) { return reference.nodeIndex == nodeIndex; });
    return found == externals.end() ? nullptr : &*found;
}

bool ParseGbxReferenceTable(const u8* data, u32 size, u32& classId, GbxReferenceTable& table,
    GbxReferenceRules rules)
{
    try {
        GbxReferenceTable parsed;
        u32 parsedClassId = 0;
        if (!gbx_reference_table_detail::ParseTable(data, size, parsedClassId, parsed, rules)) {
            return false;
        }
        classId = parsedClassId;
        table = std::move(parsed);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool LocateGbxBody(const u8* data, u32 size, u32& classId, u32& bodyOffset)
{
    // Uses the default strict rules, so a file with a repeated or out-of-range external node index
    // is refused even though only the body's position is wanted.
    GbxReferenceTable table;
    if (!ParseGbxReferenceTable(data, size, classId, table)) {
        return false;
    }
    bodyOffset = table.bodyOffset;
    return true;
}

bool ResolveGbxReferencePath(const GbxReferenceTable& table, std::string_view referencingPath,
    const GbxExternalReference& reference, std::string& path)
{
    if (reference.UsesResourceIndex() || reference.name.empty()) {
        return false;
    }
    std::string_view folderChain;
    if (!table.folders.TryGet(reference.folderIndex, folderChain)) {
        // Folder 0 of a table without folders: the file sits in the climbed folder itself.
        if (reference.folderIndex != 0 || !table.folders.IsEmpty()) {
            return false;
        }
    }

    // The folder keeps its trailing backslash so that later parts can be appended directly; a path
    // without a separator gives an empty folder.
    const std::size_t lastSeparator = referencingPath.rfind('\\');
    std::string_view folder = lastSeparator == std::string_view::npos
        ? std::string_view()
        : referencingPath.substr(0, lastSeparator + 1);
    // Each pass drops one folder: for "A\B\C.Gbx" the folder starts as "A\B\", one level gives
    // "A\", two give an empty folder, and a third fails.
    for (u32 level = 0; level < table.ancestorLevel; ++level) {
        if (folder.empty()) {
            return false;
        }
        // The trailing separator has to go first, or rfind would find it again and the folder
        // would never get shorter.
        folder.remove_suffix(1);
        const std::size_t separator = folder.rfind('\\');
        folder = separator == std::string_view::npos ? std::string_view() : folder.substr(0, separator + 1);
    }

    try {
        std::string joined;
        joined.reserve(folder.size() + folderChain.size() + reference.name.size());
        // No separator is inserted, so the folder chain has to bring its own. Joining in a local
        // also allows referencingPath to view the string that path holds.
        joined.append(folder).append(folderChain).append(reference.name);
        path = std::move(joined);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace DodoFormat

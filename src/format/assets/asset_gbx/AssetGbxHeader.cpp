/*
 * Reads the head of a GBX asset and turns its external references into pack paths.
 * ParseAssetGbxHeader clears the header and fills its reference table; a pack or environment has
 * to be attached after that, since parsing wipes both. The path lookups end in BuildRefPath, which
 * routes a reference's folder and name by the attached environment. Two helpers sort finished
 * paths by the folder names they contain.
 */
#include "format/assets/asset_gbx/AssetGbxHeader.h"

#include "format/archive/GbxHead.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/RoutePackAssetPath.h"

#include <new>
#include <string_view>

namespace DodoFormat {

namespace asset_gbx_header_detail {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace asset_gbx_header_detail

bool ParseAssetGbxHeader(AssetGbxHeader& header, const u8* bytes, u32 size)
{
    if (!HasGbxMagic(bytes, size)) {
        return false;
    }
    header.pack = nullptr;
    header.environment.clear();
    header.classId = 0;
    // Assigning the base part alone drops the old table; the derived members are not touched by it
    // and are reset above.
    static_cast<GbxReferenceTable&>(header) = GbxReferenceTable{};
    return ParseGbxReferenceTable(bytes, size, header.classId, header, GbxReferenceRules::Lenient());
}

void AssetGbxHeader::AttachPack(const CPlugFilePack* filePack)
{
    pack = filePack;
    environment.clear();
    // With a longer name the pack stays attached but the environment stays empty, so BuildRefPath
    // routes by DefaultEnvironment.
    if (filePack != nullptr && filePack->Name().size() <= MaxEnvironmentLength) {
        environment = filePack->Name();
    }
}

bool AssetGbxHeader::AttachEnvironmentFromPath(const CPlugFilePack* filePack, const std::string& path)
{
    // Without a backslash find gives npos and the whole path counts as the first folder. A\B\c
    // gives A, and a leading backslash gives an empty folder, which is refused.
    const std::string_view first = std::string_view(path).substr(0, path.find('\\'));
    if (first.empty() || first.size() > MaxEnvironmentLength) {
        pack = nullptr;
        environment.clear();
        return false;
    }
    environment.assign(first);
    pack = filePack;
    return true;
}

bool AssetGbxHeader::BuildRefPath(const AssetGbxExternalRef& reference, std::string& path, u32 capacity,
                                  bool emptyOnBadFolder) const
{
    path.clear();
    // Checked before the folder and the capacity, so an unnamed reference succeeds even with
    // capacity 0.
    if (reference.name.empty()) {
        return true;
    }
    std::string_view folder;
    if (!folders.TryGet(reference.folderIndex, folder)) {
        return emptyOnBadFolder;
    }
    if (capacity == 0) {
        return false;
    }
    try {
        const std::string folderText(folder);
        std::string buffer(capacity, '\0');
        const char* routedEnvironment = environment.empty() ? DefaultEnvironment : environment.c_str();
        if (!RoutePackAssetPath(folderText.c_str(), reference.name.c_str(), routedEnvironment, buffer.data(),
                                buffer.size())) {
            return false;
        }
        path.assign(buffer.c_str());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool AssetGbxHeader::ExternalRefPath(const AssetGbxExternalRef& reference, std::string& path, u32 capacity) const
{
    return BuildRefPath(reference, path, capacity, false);
}

bool AssetGbxHeader::ExternalRefPathOrEmpty(const AssetGbxExternalRef& reference, std::string& path,
                                            u32 capacity) const
{
    return BuildRefPath(reference, path, capacity, true);
}

bool AssetGbxHeader::ExternalRefPathByIndex(u32 nodeIndex, std::string& path, u32 capacity) const
{
    const AssetGbxExternalRef* reference = FindExternalRef(nodeIndex);
    if (reference == nullptr) {
        path.clear();
        return false;
    }
    return ExternalRefPath(*reference, path, capacity);
}

bool AssetGbxHeader::DescriptorRefPath(u32 nodeIndex, std::string& path, u32 capacity, bool& isExternal) const
{
    path.clear();
    const AssetGbxExternalRef* reference = FindExternalRef(nodeIndex);
    isExternal = reference != nullptr && !reference->name.empty();
    if (!isExternal) {
        return true;
    }
    std::string built;
    // Built with a fixed limit of 192 instead of capacity, so a path outside the block-info
    // folders can succeed with an empty result even if it would not fit the caller's capacity.
    if (!ExternalRefPath(*reference, built, 192)) {
        return false;
    }
    if (!IsBlockInfoFolderPath(built)) {
        return true;
    }
    // Leaves room for a terminator: capacity 64 takes at most 63 characters.
    if (built.size() >= capacity) {
        return false;
    }
    path = std::move(built);
    return true;
}

bool IsBlockInfoFolderPath(const std::string& path)
{
    // A case-sensitive match anywhere in the path; with no trailing backslash it also accepts
    // longer folder names such as ConstructionBlockInfoClip.
    return asset_gbx_header_detail::Contains(path, "ConstructionBlockInfo") ||
           asset_gbx_header_detail::Contains(path, "VuvovUduroZezudarAdev");
}

u32 ClassifyZonePath(const std::string& path)
{
    namespace d = asset_gbx_header_detail;
    if (!d::Contains(path, "ConstructionZone\\") && !d::Contains(path, "ZirezOvoriZone\\")) {
        return 0;
    }
    if (d::Contains(path, "ConstructionZoneFlat\\") || d::Contains(path, "ZirezOvoriZoneFlat\\")) {
        return 1;
    }
    if (d::Contains(path, "ConstructionZoneFrontier\\") || d::Contains(path, "ZirezOvoriZoneFrontier\\")) {
        return 2;
    }
    return 3;
}

}  // namespace DodoFormat

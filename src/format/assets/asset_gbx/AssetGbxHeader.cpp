#include "format/assets/asset_gbx/AssetGbxHeader.h"

#include "format/archive/FixedName32.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/RoutePackAssetPath.h"
#include "format/archive/LittleEndian.h"

#include <cstring>
#include <new>
#include <string_view>

namespace DodoFormat {

namespace asset_gbx_header_detail {

constexpr u32 MaxNodeCount = 0x100000u;
constexpr u32 MaxExternalCount = 0x100000u;
constexpr u32 MaxFolderCount = 65536u;
constexpr u32 ResourceIndexFlag = 4u;

struct HeadReader {
    const u8* data;
    u32 size;
    u32 position;

    bool Nat32(u32& value)
    {
        if (size - position < 4 || position > size) {
            return false;
        }
        value = LoadLittleEndianU32(&data[position]);
        position += 4;
        return true;
    }

    // Copies a string into a slot of that capacity; the text must leave room
    // for its terminator.
    bool StringExact(std::string& text, u32 capacity)
    {
        u32 length = 0;
        if (!Nat32(length) || length >= capacity || size - position < length) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data + position), length);
        position += length;
        return true;
    }
};

bool ReadFolderLevel(HeadReader& reader, AssetGbxHeader& header, FixedName32& names, u32 depth)
{
    if (depth >= FixedName32::LevelCount) {
        return false;
    }
    u32 count = 0;
    if (!reader.Nat32(count) || count > MaxFolderCount) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        std::string name;
        if (!reader.StringExact(name, FixedName32::SlotBytes) || !names.Set(depth, name)) {
            return false;
        }
        if (!header.folders.Add(names, depth)) {
            return false;
        }
        names.ClearFrom(depth);
        if (!ReadFolderLevel(reader, header, names, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace asset_gbx_header_detail

bool ParseAssetGbxHeader(AssetGbxHeader& header, const u8* bytes, u32 size)
{
    namespace d = asset_gbx_header_detail;
    if (bytes == nullptr || size <= 16 || std::memcmp(bytes, "GBX", 3) != 0) {
        return false;
    }
    header.folders.Clear();
    header.pack = nullptr;
    header.environment.clear();
    header.externals.clear();
    header.nodeCount = 0;
    header.bodyOffset = 0;
    header.classId = 0;
    header.version = 0;

    d::HeadReader reader{bytes, size, 9};
    header.version = LoadLittleEndianU16(&bytes[3]);
    u32 userDataSize = 0;
    if (!reader.Nat32(header.classId) || !reader.Nat32(userDataSize)) {
        return false;
    }
    if (userDataSize > 0xFFFFFFEEu || size < userDataSize + 17 || size - (userDataSize + 17) < 8) {
        return false;
    }
    reader.position = userDataSize + 17;
    u32 externalCount = 0;
    if (!reader.Nat32(header.nodeCount) || !reader.Nat32(externalCount) || header.nodeCount > d::MaxNodeCount ||
        externalCount > d::MaxExternalCount) {
        return false;
    }
    if (externalCount == 0) {
        header.bodyOffset = reader.position;
        return true;
    }
    try {
        header.externals.reserve(externalCount);
        u32 ancestorLevel = 0;
        if (!reader.Nat32(ancestorLevel)) {
            return false;
        }
        FixedName32 names;
        if (!d::ReadFolderLevel(reader, header, names, 0)) {
            return false;
        }
        for (u32 i = 0; i < externalCount; ++i) {
            AssetGbxExternalRef reference;
            u32 flags = 0;
            if (!reader.Nat32(flags)) {
                return false;
            }
            const bool byResource = (flags & d::ResourceIndexFlag) != 0;
            if (byResource) {
                u32 resourceIndex = 0;
                if (!reader.Nat32(resourceIndex)) {
                    return false;
                }
            } else if (!reader.StringExact(reference.name, AssetGbxHeader::MaxExternalNameLength + 1)) {
                return false;
            }
            if (!reader.Nat32(reference.nodeIndex)) {
                return false;
            }
            if (header.version >= 5 && !reader.Nat32(reference.useFile)) {
                return false;
            }
            if (!byResource && !reader.Nat32(reference.folderIndex)) {
                return false;
            }
            header.externals.push_back(std::move(reference));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    header.bodyOffset = reader.position;
    return true;
}

void AssetGbxHeader::AttachPack(const CPlugFilePack* filePack)
{
    pack = filePack;
    environment.clear();
    if (filePack != nullptr && filePack->Name().size() <= MaxEnvironmentLength) {
        environment = filePack->Name();
    }
}

bool AssetGbxHeader::AttachEnvironmentFromPath(const CPlugFilePack* filePack, const std::string& path)
{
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

const AssetGbxExternalRef* AssetGbxHeader::FindExternalRef(u32 nodeIndex) const
{
    for (const AssetGbxExternalRef& reference : externals) {
        if (reference.nodeIndex == nodeIndex) {
            return &reference;
        }
    }
    return nullptr;
}

bool AssetGbxHeader::BuildRefPath(const AssetGbxExternalRef& reference, std::string& path, u32 capacity,
                                  bool emptyOnBadFolder) const
{
    path.clear();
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
    if (!ExternalRefPath(*reference, built, 192)) {
        return false;
    }
    if (!IsBlockInfoFolderPath(built)) {
        return true;
    }
    if (built.size() >= capacity) {
        return false;
    }
    path = std::move(built);
    return true;
}

bool IsBlockInfoFolderPath(const std::string& path)
{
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

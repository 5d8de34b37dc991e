#include "format/assets/zone/CollectionZoneRef.h"

#include "format/assets/asset_gbx/AssetGbxHeader.h"

#include <new>

namespace DodoFormat {

bool ReadZoneRef(const AssetGbxHeader& header, u32 nodeIndex, CollectionZoneRef& zoneRef)
{
    zoneRef = CollectionZoneRef{};
    const AssetGbxExternalRef* reference = header.FindExternalRef(nodeIndex);
    if (reference == nullptr) {
        return true;
    }
    try {
        std::string path;
        if (!header.ExternalRefPath(*reference, path, 512) || path.size() > CollectionZoneRef::MaxPathLength) {
            return false;
        }
        zoneRef.nodeIndex = nodeIndex;
        zoneRef.kind = ClassifyZonePath(path);
        zoneRef.useFile = reference->useFile;
        zoneRef.path = std::move(path);
    } catch (const std::bad_alloc&) {
        zoneRef = CollectionZoneRef{};
        return false;
    }
    return true;
}

}  // namespace DodoFormat

/*
 * Turns the zones of a loaded collection archive into catalog data, reading the descriptor files
 * that the zone slots name to learn their identifiers. One path builds the water definition from
 * flat and frontier zones, the other gathers land heights for the block catalog. Both require a
 * descriptor they read to name the same collection as the caller. Results are gathered in locals
 * and handed over at the end, so a failure part way leaves the caller's water definition or
 * catalog untouched.
 */
#include "format/assets/collection/CollectionWater.h"

#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/assets/block_info/InstalledBlockInfoArchive.h"
#include "format/assets/collection/CollectionArchive.h"
#include "format/pack/CPlugFilePack.h"

#include <array>
#include <limits>
#include <new>
#include <vector>

namespace DodoFormat {

namespace collection_water_detail {

constexpr u32 ClipClassId = GameIds::BlockInfoClip::ClassId;
constexpr u32 PylonClassId = GameIds::BlockInfoPylon::ClassId;

// The parsers take a u32 size, so a file must be non-empty and fit that range before it is passed
// on.
bool UsableSize(const std::vector<u8>& bytes)
{
    return !bytes.empty() && bytes.size() <= std::numeric_limits<u32>::max();
}

// Resolves (exact name, else the hashed one) and reads a component file.
bool ReadComponentFile(const CPlugFilePack& pack, const std::string& path, std::string& resolved,
                       std::vector<u8>& bytes)
{
    std::array<char, 192> buffer{};
    if (!pack.ResolveFileName(path.c_str(), buffer.data(), buffer.size())) {
        return false;
    }
    // Set before the read, so the resolved name may be filled in even when the call then fails.
    resolved.assign(buffer.data());
    return pack.ReadFile(resolved, bytes, MaxAssetFileBytes) && UsableSize(bytes);
}

bool ReadIdentity(const std::vector<u8>& bytes, BlockInfoCollectorIdentity& identity)
{
    return ReadCollectorIdentity(bytes.data(), static_cast<u32>(bytes.size()), identity);
}

}  // namespace collection_water_detail

bool ResolveZoneComponent(const CPlugFilePack* pack, std::string_view collectionName, const std::string& path,
                          u32 expectedClassId, std::optional<std::string>& identifier,
                          std::optional<std::string>& resolvedPath)
{
    if (pack == nullptr || collectionName.empty()) {
        return false;
    }
    // Cleared after the argument check: a null pack or an empty collection name leaves both
    // outputs as they were, while later failures leave them empty.
    identifier.reset();
    resolvedPath.reset();
    if (path.empty()) {
        return true;
    }
    try {
        std::string resolved;
        std::vector<u8> bytes;
        u32 classId = 0;
        u32 bodyOffset = 0;
        BlockInfoCollectorIdentity identity;
        // The order matters: the bytes must be there before the body is located, and the class is
        // compared before the identity is read. A body that starts at or past the end of the file
        // is refused, and so is an identity without a name or from another collection. A clip path
        // that leads to a pylon file therefore fails rather than yielding the pylon's identifier.
        if (!collection_water_detail::ReadComponentFile(*pack, path, resolved, bytes) ||
            !LocateGbxBody(bytes.data(), static_cast<u32>(bytes.size()), classId, bodyOffset) ||
            classId != expectedClassId || bodyOffset >= bytes.size() ||
            !collection_water_detail::ReadIdentity(bytes, identity) || identity.identifier.empty() ||
            identity.collection != collectionName) {
            return false;
        }
        identifier = std::move(identity.identifier);
        resolvedPath = std::move(resolved);
    } catch (const std::bad_alloc&) {
        identifier.reset();
        resolvedPath.reset();
        return false;
    }
    return true;
}

bool LoadCollectionWaterDefinition(const CollectionArchive& archive, const CPlugFilePack* pack,
                                   std::string_view collectionName, CatalogCollectionWaterDefinition& water)
{
    // Without a base identifier no zone could match as the default, since zones with an empty
    // identifier are refused below.
    if (pack == nullptr || collectionName.empty() || archive.defaultBaseIdentifier.empty()) {
        return false;
    }
    try {
        CatalogCollectionWaterDefinition built;
        built.surfaceOffset = archive.surfaceOffset;
        built.secondaryOffset = archive.secondaryOffset;
        built.renderCullOffset = archive.renderCullOffset;
        built.defaultWater = archive.defaultWater;
        built.geometryWaterPlanes = archive.geometryWaterPlanes;
        built.zones.reserve(archive.zones.size());
        bool defaultFound = false;
        bool defaultHasClip = false;
        for (const CollectionZoneRecord& record : archive.zones) {
            // Zones of other kinds are passed over before any check, so an unloaded record of such
            // a kind does not fail the definition.
            if (!record.ref.IsFlat() && !record.ref.IsFrontier()) {
                continue;
            }
            const ZoneArchiveContent& content = record.content;
            const std::string& slot0 = content.Slot(ZoneArchiveContent::BlockInfoSlot);
            std::string resolved;
            std::vector<u8> bytes;
            BlockInfoCollectorIdentity identity;
            // For a flat or frontier zone nothing here is optional: a single record that was not
            // loaded, has no descriptor path, has an unreadable descriptor or has no zone name
            // fails the whole definition.
            if (!record.loaded || slot0.empty() ||
                !collection_water_detail::ReadComponentFile(*pack, slot0, resolved, bytes) ||
                !collection_water_detail::ReadIdentity(bytes, identity) || identity.identifier.empty() ||
                identity.collection != collectionName || content.name.empty()) {
                return false;
            }
            CatalogWaterZoneDefinition zone;
            zone.blockInfoIdentifier = identity.identifier;
            zone.identifier = content.name;
            // Zone names and descriptor identifiers must both be unique. If two zones shared the
            // base identifier, the later one would decide the default water flag.
            for (const CatalogWaterZoneDefinition& earlier : built.zones) {
                if (earlier.identifier == zone.identifier || earlier.blockInfoIdentifier == zone.blockInfoIdentifier) {
                    return false;
                }
            }
            if (record.ref.IsFlat()) {
                zone.kind = CatalogConstructionZoneKind::Flat;
                // Clip and pylon are looked up for flat zones only. An empty slot path is accepted
                // and leaves that pair absent, whereas a path that does not resolve to a fitting
                // file fails the definition.
                if (!ResolveZoneComponent(pack, collectionName, content.Slot(ZoneArchiveContent::ClipSlot),
                                          collection_water_detail::ClipClassId, zone.clipIdentifier,
                                          zone.selectedClipDescriptorPath) ||
                    !ResolveZoneComponent(pack, collectionName, content.Slot(ZoneArchiveContent::PylonSlot),
                                          collection_water_detail::PylonClassId, zone.pylonIdentifier,
                                          zone.selectedPylonDescriptorPath)) {
                    return false;
                }
            } else {
                zone.kind = CatalogConstructionZoneKind::Frontier;
                // Both neighbour names must be present, but they are not compared with the names
                // of the collected zones here.
                if (content.frontierParent.empty() || content.frontierChild.empty()) {
                    return false;
                }
                zone.frontierParentIdentifier = content.frontierParent;
                zone.frontierChildIdentifier = content.frontierChild;
            }
            zone.height = content.height;
            zone.depth = content.depth;
            zone.oldZone = content.oldZone;
            zone.hasWater = content.hasWater;
            // The default zone is recognised by its descriptor identifier, not by its zone name.
            // The clip fields are filled for flat zones only, so a frontier that matches here is
            // found but has no clip, and the check after the loop refuses it.
            if (zone.blockInfoIdentifier == archive.defaultBaseIdentifier) {
                built.defaultZoneHasWater = zone.hasWater;
                defaultFound = true;
                defaultHasClip = zone.clipIdentifier.has_value() && zone.selectedClipDescriptorPath.has_value();
            }
            built.zones.push_back(std::move(zone));
        }
        // An archive without flat or frontier zones also ends here, as no default was found.
        if (!defaultFound || !defaultHasClip || built.zones.empty()) {
            return false;
        }
        water = std::move(built);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ApplyCollectionZonesToCatalog(const CollectionArchive& archive, const CPlugFilePack* pack,
                                   std::string_view collectionName, BlockInfoCatalog& catalog)
{
    if (pack == nullptr || collectionName.empty()) {
        return false;
    }
    try {
        std::vector<BlockInfoCatalogLandZoneHeightAssignment> assignments;
        assignments.reserve(archive.zones.size());
        for (const CollectionZoneRecord& record : archive.zones) {
            // A zone without a land height gives no assignment whatever its kind, so the kind is
            // checked only for zones that have one.
            if (!record.content.landZoneHeight) {
                continue;
            }
            // The water definition skips zones of other kinds; here a land height on one of them
            // is an error, because only flat and frontier are mapped to a block type.
            if (!record.ref.IsFlat() && !record.ref.IsFrontier()) {
                return false;
            }
            BlockInfoCatalogLandZoneHeightAssignment assignment;
            assignment.blockType = record.ref.IsFlat() ? EBlockType::Flat : EBlockType::Frontier;
            assignment.height = *record.content.landZoneHeight;
            const std::string& slot0 = record.content.Slot(ZoneArchiveContent::BlockInfoSlot);
            std::array<char, 192> resolved{};
            // There are two sources for the identifier. When the slot path resolves, the
            // descriptor must be readable and its identity is used, with no fallback if that
            // fails. When the slot is empty or does not resolve, the name is taken from the zone's
            // own path.
            if (!slot0.empty() && pack->ResolveFileName(slot0.c_str(), resolved.data(), resolved.size())) {
                std::vector<u8> bytes;
                BlockInfoCollectorIdentity identity;
                if (!pack->ReadFile(resolved.data(), bytes, MaxAssetFileBytes) ||
                    !collection_water_detail::UsableSize(bytes) ||
                    !collection_water_detail::ReadIdentity(bytes, identity) ||
                    identity.collection != collectionName) {
                    return false;
                }
                assignment.identifier = std::move(identity.identifier);
                assignment.collection = std::move(identity.collection);
            } else {
                std::string name;
                if (!ZoneNameFromPath(record, name, 128)) {
                    return false;
                }
                // For collection "Coast" and zone name "Sand" the alternate identifier is
                // "CoastSand" and the identifier "Sand". The alternate is built first because the
                // next line moves the name away.
                assignment.alternateIdentifier = std::string(collectionName) + name;
                assignment.identifier = std::move(name);
                assignment.collection = std::string(collectionName);
            }
            assignments.push_back(std::move(assignment));
        }
        // The call is made even when no zone has a land height, then with an empty list.
        return catalog.ApplyCollectionLandZoneHeights(assignments) == BlockInfoCatalogLandZoneHeightResult::Success;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace DodoFormat

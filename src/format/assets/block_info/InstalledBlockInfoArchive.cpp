/*
 * Turns the block-info files of a pack into a catalog and, on request, into built block infos.
 * PopulateBlockInfoCatalog walks the pack's files, gets their names through ReadCollectorIdentity
 * and registers each path with the archive, whose handle goes into the catalog entry.
 * LoadBlockInfo takes such a handle, reads the file again, parses it into a descriptor, builds the
 * block info and caches it per variant. Mobil and FirstGroundSurface both go through variant 0 of
 * that cache. Entries are only appended, so the position behind a handle keeps naming the same
 * file.
 */
#include "format/assets/block_info/InstalledBlockInfoArchive.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockUnitInfo.h"
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "engine/scene/mobil/CSceneMobil.h"
#include "format/archive/ArchiveByteReader.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"
#include "format/assets/block_info/BlockInfoConstruction.h"
#include "format/assets/block_info/BlockInfoReader.h"
#include "format/pack/CPlugFilePack.h"

#include <new>
#include <stdexcept>

namespace DodoFormat {

namespace installed_block_info_detail {

constexpr u32 CollectorLookbackLimit = 512;
constexpr u32 FullNameCapacity = 160;

bool ReadPackFile(const CPlugFilePack& pack, const std::string& path, std::vector<u8>& bytes)
{
    // The bound keeps every size within 32 bits.
    return pack.ReadFile(path, bytes, MaxAssetFileBytes) && !bytes.empty();
}

bool IsNonEmptyName(const DodoFormat::CMwIdArchiveCodec::Record& record)
{
    // A record of any other kind is refused even if its name text is set.
    return (record.kind == DodoFormat::CMwIdArchiveCodec::KindLocalName ||
            record.kind == DodoFormat::CMwIdArchiveCodec::KindTranslatedName) &&
           !record.name.empty();
}

// The notes only tell a spent mobil budget from other causes, so this is asked after a read has
// already failed or proved unusable.
const char* ParseFailureReason(const BlockInfoReadNotes& notes)
{
    return notes.externalMobilBudgetSpent ? "descriptor-mobil-budget" : "descriptor-parse";
}

}  // namespace installed_block_info_detail

InstalledBlockInfoArchive::InstalledBlockInfoArchive(const CPlugFilePack* pack, BlockInfoSolidSources* solidSources)
    : pack_(pack), solidSources_(solidSources)
{
}

InstalledBlockInfoArchive::~InstalledBlockInfoArchive() = default;

BlockInfoAssetHandle InstalledBlockInfoArchive::FindOrAddDescriptorPath(const std::string& path)
{
    if (path.empty()) {
        return {};
    }
    // A path seen before returns its existing handle, so one file has one cache entry. The scan is
    // linear, which makes registering many paths quadratic.
    for (u32 i = 0; i < entries_.size(); ++i) {
        if (entries_[i].descriptorPath == path) {
            return HandleForStorageIndex(i);
        }
    }
    // The cap keeps every index within 32 bits; the highest one handed out is 0xFFFFFFFD.
    if (entries_.size() >= 0xFFFFFFFFu - 1) {
        return {};
    }
    try {
        Entry entry;
        entry.descriptorPath = path;
        entries_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return {};
    }
    return HandleForStorageIndex(static_cast<u32>(entries_.size() - 1));
}

// The reference points into entries_, so it must not be held across a call that may add an entry.
// A bad handle throws here, while LoadBlockInfo returns null with a reason.
const std::string& InstalledBlockInfoArchive::DescriptorPath(BlockInfoAssetHandle handle) const
{
    const u32 index = StorageIndex(handle);
    if (index >= entries_.size()) {
        throw std::out_of_range("block-info handle out of range");
    }
    return entries_[index].descriptorPath;
}

CGameCtnBlockInfo* InstalledBlockInfoArchive::LoadBlockInfo(BlockInfoAssetHandle handle, u32 variant)
{
    namespace d = installed_block_info_detail;
    // The reason describes the latest load only. Mobil and FirstGroundSurface overwrite it too,
    // since they load through here.
    lastFailureReason_ = "none";
    const u32 index = StorageIndex(handle);
    if (index >= entries_.size() || variant >= VariantCount) {
        lastFailureReason_ = "unknown-asset";
        return nullptr;
    }
    // A cached result needs no file access. Failures are not cached, so a later call reads and
    // parses the file again.
    if (entries_[index].cached[variant]) {
        return entries_[index].cached[variant].Get();
    }
    // Copied: building may add clip entries and move the table.
    const std::string path = entries_[index].descriptorPath;
    std::vector<u8> bytes;
    try {
        if (pack_ == nullptr || !d::ReadPackFile(*pack_, path, bytes)) {
            lastFailureReason_ = "descriptor-bytes";
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        lastFailureReason_ = "descriptor-bytes";
        return nullptr;
    }
    BlockInfoReadNotes notes;
    BlockInfoReadRequest request;
    request.bytes = bytes.data();
    request.size = static_cast<u32>(bytes.size());
    request.path = path.c_str();
    request.pack = pack_;
    // Variant 0 starts with the partial read; the branches below may follow it with a full one.
    request.fullParse = variant == 1;
    request.notes = &notes;
    std::optional<BlockInfoDescriptor> descriptor = ReadBlockInfoDescriptor(request);
    if (!descriptor) {
        lastFailureReason_ = d::ParseFailureReason(notes);
        return nullptr;
    }
    // A pylon needs the full read in either variant, and its class is known only from the first
    // read. A descriptor without its pylon sources counts as a failure even though parsing
    // succeeded.
    if (descriptor->classId == GameIds::BlockInfoPylon::ClassId) {
        request.fullParse = true;
        descriptor = ReadBlockInfoDescriptor(request);
        if (!descriptor || !descriptor->pylonSourcesRead) {
            lastFailureReason_ = d::ParseFailureReason(notes);
            return nullptr;
        }
    } else if (variant == 0) {
        request.fullParse = true;
        // The second read only supplies spawns and helper paths. Everything else, the mobils
        // included, stays as the first read left it.
        const std::optional<BlockInfoDescriptor> full = ReadBlockInfoDescriptor(request);
        if (full) {
            descriptor->respawnUsesCurrentTransform = full->respawnUsesCurrentTransform;
            descriptor->hasGroundSpawn = full->hasGroundSpawn;
            descriptor->hasAirSpawn = full->hasAirSpawn;
            descriptor->groundSpawn = full->groundSpawn;
            descriptor->airSpawn = full->airSpawn;
            descriptor->groundHelperPath = full->groundHelperPath;
            descriptor->airHelperPath = full->airHelperPath;
            descriptor->commonHelperPath = full->commonHelperPath;
        } else if (notes.pylonChunkSeen || notes.externalMobilBudgetSpent) {
            // A full read that merely fails is tolerated, and the block keeps the spawn and helper
            // values of the first read. It is fatal only if a pylon chunk was seen or the mobil
            // budget ran out.
            lastFailureReason_ = d::ParseFailureReason(notes);
            return nullptr;
        }
    }
    CMwNodRef<CGameCtnBlockInfo> built = BuildBlockInfo(*descriptor, descriptor->mobils, handle, *this, solidSources_);
    if (!built) {
        lastFailureReason_ = "descriptor-assets";
        return nullptr;
    }
    // The entry is looked up again instead of through a reference taken earlier: BuildBlockInfo
    // was given this archive, and an entry added meanwhile may have moved the table, while the
    // index still fits.
    entries_[index].cached[variant] = std::move(built);
    return entries_[index].cached[variant].Get();
}

CSceneMobil* InstalledBlockInfoArchive::Mobil(BlockInfoAssetHandle handle, bool ground, u32 variant)
{
    // The 0 selects the cached block info; the variant parameter is a different number that only
    // picks the mobil in GetMobil.
    CGameCtnBlockInfo* blockInfo = LoadBlockInfo(handle, 0);
    if (blockInfo == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CSceneMobil*>(blockInfo->GetMobil(BlockMobilFamilyFromGround(ground), variant, 0));
}

std::optional<std::string> InstalledBlockInfoArchive::FirstGroundSurface(BlockInfoAssetHandle handle)
{
    CGameCtnBlockInfo* blockInfo = LoadBlockInfo(handle, 0);
    if (blockInfo == nullptr || !blockInfo->HasBlockUnitInfos(true)) {
        return std::nullopt;
    }
    const CGameCtnBlockUnitInfo* unit = blockInfo->FirstBlockUnitInfo(true);
    // A missing unit, a null name and an empty name all end as no surface.
    const char* surface = unit != nullptr ? unit->SurfaceIdName() : nullptr;
    if (surface == nullptr || surface[0] == '\0') {
        return std::nullopt;
    }
    return std::string(surface);
}

// Walks the chunks from the start of the body and stops at the identity chunk, ignoring whatever
// follows. Chunks before it must be consumed at their exact length, as the next id is read
// straight after.
bool ReadCollectorIdentity(const u8* bytes, u32 size, BlockInfoCollectorIdentity& identity)
{
    namespace d = installed_block_info_detail;
    using Record = DodoFormat::CMwIdArchiveCodec::Record;
    u32 classId = 0;
    u32 bodyOffset = 0;
    if (!LocateGbxBody(bytes, size, classId, bodyOffset) || bodyOffset >= size) {
        return false;
    }
    try {
        ArchiveByteReader reader;
        if (!reader.Reset(bytes, size, d::CollectorLookbackLimit) || !reader.Seek(bodyOffset)) {
            return false;
        }
        while (reader.Remaining() >= 4) {
            u32 chunkId = 0;
            if (!reader.ReadNat32(chunkId)) {
                return false;
            }
            Record record;
            switch (chunkId) {
            case GameIds::Collector::FlagsChunk:
                if (!reader.Skip(4)) {
                    return false;
                }
                break;
            case GameIds::Collector::IconChunk:
                if (!reader.Skip(24)) {
                    return false;
                }
                break;
            case GameIds::Collector::DescriptionChunk: {
                std::string text;
                u32 flag = 0;
                // A non-zero flag means one more 4-byte word stands before the id: flag 0 goes
                // straight to the id, flag 1 skips 4 bytes first.
                if (!reader.ReadString(text) || !reader.ReadNat32(flag) || (flag != 0 && !reader.Skip(4)) ||
                    !reader.ReadMwId(record)) {
                    return false;
                }
                break;
            }
            case GameIds::Collector::CollectionIdChunk:
                if (!reader.ReadMwId(record)) {
                    return false;
                }
                break;
            case GameIds::Collector::IdentityChunk: {
                Record identifier;
                Record collection;
                Record author;
                // The identifier and collection must be real names; the author may be empty or of
                // any kind.
                if (!reader.ReadMwId(identifier) || !reader.ReadMwId(collection) || !reader.ReadMwId(author) ||
                    !d::IsNonEmptyName(identifier) || !d::IsNonEmptyName(collection)) {
                    return false;
                }
                // The output is filled only here, after all checks, so a failed read leaves the
                // caller's identity unchanged.
                identity.identifier = identifier.name;
                identity.collection = collection.name;
                identity.author = author.name;
                return true;
            }
            default:
                // An unlisted chunk has no known length here, so there is no way to step over it
                // to the identity.
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Reached when fewer than 4 bytes remain and no identity chunk has turned up.
    return false;
}

bool PopulateBlockInfoCatalog(const CPlugFilePack& pack, InstalledBlockInfoArchive& archive, BlockInfoCatalog& catalog)
{
    namespace d = installed_block_info_detail;
    // Old entries go first, so they are lost even if this run fails.
    catalog.Clear();
    for (const CPlugFilePack::FileEntry& file : pack.Files()) {
        const std::optional<EBlockType> type = BlockTypeForClassId(file.classId);
        if (!type) {
            continue;
        }
        char fullName[d::FullNameCapacity] = {};
        // Without a name there is no path to list, so the file is passed over instead of being
        // marked unreadable.
        if (!pack.GetFileFullName(file, fullName, sizeof fullName)) {
            continue;
        }
        try {
            const std::string path(fullName);
            // The class id alone is not enough; the file must also lie in a block-info folder.
            if (!IsBlockInfoFolderPath(path)) {
                continue;
            }
            std::vector<u8> bytes;
            BlockInfoCollectorIdentity identity;
            if (!d::ReadPackFile(pack, path, bytes) ||
                !ReadCollectorIdentity(bytes.data(), static_cast<u32>(bytes.size()), identity)) {
                // One bad file does not stop the run, unlike a handle, catalog or memory failure
                // below, which empties the catalog.
                catalog.AddUnreadable(path);
                continue;
            }
            BlockInfoCatalogEntry entry;
            entry.identifier = std::move(identity.identifier);
            entry.collection = std::move(identity.collection);
            entry.selectedDescriptorPath = path;
            entry.blockType = *type;
            // The path stays registered in the archive even if the catalog is cleared afterwards.
            // A repeated run therefore gets the same handles.
            entry.asset = archive.FindOrAddDescriptorPath(path);
            if (!entry.asset.IsValid() || !catalog.Add(std::move(entry))) {
                catalog.Clear();
                return false;
            }
        } catch (const std::bad_alloc&) {
            catalog.Clear();
            return false;
        }
    }
    return catalog.Size() > 0;
}

}  // namespace DodoFormat

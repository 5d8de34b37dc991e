/*
 * Builds the list of static solid models that the base block of one environment contributes.
 * AppendEnvironmentDecorationModels takes the loaded pack, looks the block up in the catalog and
 * walks its source mobils; each one that passes the filter becomes a record through
 * FillDecorationModelRecord and goes into the list through AppendUniqueModelRecord. The list is
 * cleared at the start and again when a record fails, so a false result leaves it empty.
 */
#include "format/asset_repository/EnvironmentDecorationModels.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "format/static_solid/loading/StaticSolidAssetKeyTable.h"

#include <new>

namespace DodoFormat {

bool FillDecorationModelRecord(StaticSolidModelRecord& record, const std::string& decorationName,
                               const CGameCtnBlockInfo* blockInfo, const CSceneMobil* mobil,
                               const StaticSolidAssetKeyTable& keys)
{
    if (blockInfo == nullptr || mobil == nullptr || !mobil->StaticSolidAsset().IsSpecified()) {
        return false;
    }
    const StaticSolidAssetReference& reference = mobil->StaticSolidAsset();
    record.path = keys.ThirdName(reference);
    record.worldIso.SetIdentity();
    record.itemProperties = mobil->InitialItemProperties();
    const std::optional<GmIso4>& spawn = blockInfo->SpawnLocationForMobilFamily(true);
    // Only the base ground solid takes the spawn height; x, z and rotation stay at identity. A
    // spawn at (16, 9, 16) gives a translation of (0, 9, 0).
    if (decorationName == CircuitBaseBlockInfo && keys.FirstName(reference) == BaseGroundSolidName &&
        spawn.has_value()) {
        record.worldIso.translation.y = spawn->translation.y;
    }
    return !record.path.empty();
}

bool AppendUniqueModelRecord(StaticSolidModelList& models, StaticSolidModelRecord record)
{
    if (record.path.empty()) {
        return false;
    }
    // A path already listed counts as success: the first record stays, with its own transform and
    // properties, and the new one is dropped.
    for (const StaticSolidModelRecord& listed : models.Records()) {
        if (listed.path == record.path) {
            return true;
        }
    }
    return models.Add(std::move(record));
}

bool AppendEnvironmentDecorationModels(InstalledPackAssetRepository& repository, StaticSolidModelList& models, int)
{
    models.Clear();
    const CPlugFilePack* pack = repository.LoadedPack();
    if (pack == nullptr) {
        return false;
    }
    // Another environment has nothing to add, which is a success with an empty list, unlike a
    // missing pack.
    if (pack->Name() != CircuitBaseEnvironment) {
        return true;
    }
    const BlockInfoCatalog* catalog = repository.Catalog();
    const BlockInfoCatalogEntry* entry =
        catalog != nullptr ? catalog->FindForIdentifierAndCollection(CircuitBaseBlockInfo, CircuitBaseEnvironment)
                           : nullptr;
    const CGameCtnBlockInfo* blockInfo = entry != nullptr ? repository.BlockInfo(entry->asset) : nullptr;
    if (blockInfo == nullptr) {
        return false;
    }
    const StaticSolidAssetKeyTable& keys = repository.SolidKeyTable();
    try {
        for (const CGameCtnBlockMobilRef& mobil : blockInfo->SourceMobils()) {
            // Skipped mobils are not errors, but one that passes here and then yields no record
            // fails the whole call.
            if (!mobil || !keys.Flag(mobil->StaticSolidAsset()) ||
                keys.SecondName(mobil->StaticSolidAsset()).find("\\Media\\Solid\\") == std::string::npos) {
                continue;
            }
            StaticSolidModelRecord record;
            if (!FillDecorationModelRecord(record, CircuitBaseBlockInfo, blockInfo, mobil.Get(), keys) ||
                !AppendUniqueModelRecord(models, std::move(record))) {
                models.Clear();
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        models.Clear();
        return false;
    }
    return true;
}

}  // namespace DodoFormat

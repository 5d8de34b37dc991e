/*
 * Passes catalog questions on to a shared repository, with BlockInfo as the exception: it
 * duplicates the original on first request and keeps the copy in copies_. Asking again for the
 * same asset gives the same pointer, so links between one map's block infos stay consistent. The
 * lock covers the shared repository but not copies_, so one instance must not be used by several
 * threads at once.
 */
#include "simulation/replay/ReplaySceneAssetCopies.h"

#include <new>

ReplaySceneAssetCopies::ReplaySceneAssetCopies(CatalogAssetRepository& shared, std::mutex* sharedLock)
    : shared_(shared), sharedLock_(sharedLock)
{
}

// Runs the call under the lock if there is one. The lock ends on return, before the caller uses
// the result.
template <typename Call>
auto ReplaySceneAssetCopies::Shared(Call call)
{
    if (sharedLock_ == nullptr) {
        return call(shared_);
    }
    const std::lock_guard<std::mutex> lock(*sharedLock_);
    return call(shared_);
}

const BlockInfoCatalog* ReplaySceneAssetCopies::Catalog()
{
    return Shared([](CatalogAssetRepository& shared) { return shared.Catalog(); });
}

CGameCtnBlockInfo* ReplaySceneAssetCopies::BlockInfo(BlockInfoAssetHandle asset)
{
    for (const auto& [handle, copy] : copies_) {
        if (handle == asset) {
            return copy.Get();
        }
    }
    // The duplication stays inside the call because it reads the shared original.
    CMwNodRef<CGameCtnBlockInfo> copy = Shared([asset](CatalogAssetRepository& shared) {
        const CGameCtnBlockInfo* original = shared.BlockInfo(asset);
        return original != nullptr ? original->Duplicate() : CMwNodRef<CGameCtnBlockInfo>{};
    });
    if (!copy) {
        return nullptr;
    }
    try {
        // The stored reference keeps the copy alive after the local one is gone. If storing fails,
        // null is returned instead of a pointer that would soon dangle.
        copies_.emplace_back(asset, copy);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return copy.Get();
}

CSceneMobil* ReplaySceneAssetCopies::Mobil(BlockInfoAssetHandle asset, bool groundFamily, u32 variantIndex)
{
    return Shared([&](CatalogAssetRepository& shared) { return shared.Mobil(asset, groundFamily, variantIndex); });
}

std::optional<std::string> ReplaySceneAssetCopies::FirstGroundSurface(BlockInfoAssetHandle asset)
{
    return Shared([&](CatalogAssetRepository& shared) { return shared.FirstGroundSurface(asset); });
}

std::optional<CatalogCollectionDefinition> ReplaySceneAssetCopies::Collection(std::string_view name)
{
    return Shared([&](CatalogAssetRepository& shared) { return shared.Collection(name); });
}

std::optional<CatalogDecorationSizeDefinition> ReplaySceneAssetCopies::DecorationSize(
    const CGameCtnReplayMapInput& mapInput)
{
    return Shared([&](CatalogAssetRepository& shared) { return shared.DecorationSize(mapInput); });
}

bool ReplaySceneAssetCopies::HasSurfaceReplacement(std::string_view collection, std::string_view sourceSurfaceId,
                                                   std::string_view targetSurfaceId)
{
    return Shared([&](CatalogAssetRepository& shared) {
        return shared.HasSurfaceReplacement(collection, sourceSurfaceId, targetSurfaceId);
    });
}

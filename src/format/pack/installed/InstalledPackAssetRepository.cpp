/*
 * Opens one pack from memory on first use and serves block infos, mobils and surfaces out of it.
 * State() creates the pack together with its block info archive, and Catalog() fills the block
 * catalog once on top of that. The asset queries call Catalog() first and give null or nothing
 * when the pack or the catalog is unusable.
 */
#include "format/pack/installed/InstalledPackAssetRepository.h"

#include "format/assets/block_info/InstalledBlockInfoArchive.h"

#include <new>
#include <utility>

// Nothing is opened here. The bytes at data are first needed when State() runs, so they must still
// be valid then.
InstalledPackAssetRepository::InstalledPackAssetRepository(const void* data, std::size_t size,
                                                           const InstalledPackKeyCatalog& keyCatalog,
                                                           std::string packName, BlockInfoSolidSources* solidSources)
    : data_(data), size_(size), keyCatalog_(keyCatalog), packName_(std::move(packName)), solidSources_(solidSources)
{
}

InstalledPackAssetRepository::~InstalledPackAssetRepository() = default;

InstalledPackAssetRepository::PackState* InstalledPackAssetRepository::State()
{
    if (state_) {
        return state_.get();
    }
    if (openFailed_) {
        return nullptr;
    }
    // The state stays local until both parts exist, so state_ never holds a half-built one. A pack
    // that does not open sets openFailed_ and is not tried again; running out of memory leaves the
    // flag alone, so a later call retries.
    try {
        auto state = std::make_unique<PackState>();
        if (!state->pack.OpenFromMemory(data_, size_, keyCatalog_, packName_.c_str())) {
            openFailed_ = true;
            return nullptr;
        }
        // The archive is given the address of the pack inside PackState. Moving the unique_ptr
        // into state_ keeps that address valid.
        state->blockInfos = std::make_unique<InstalledBlockInfoArchive>(&state->pack, solidSources_);
        state_ = std::move(state);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return state_.get();
}

const CPlugFilePack* InstalledPackAssetRepository::LoadedPack()
{
    PackState* state = State();
    return state != nullptr ? &state->pack : nullptr;
}

InstalledBlockInfoArchive* InstalledPackAssetRepository::BlockInfoArchive()
{
    PackState* state = State();
    return state != nullptr ? state->blockInfos.get() : nullptr;
}

const BlockInfoCatalog* InstalledPackAssetRepository::Catalog()
{
    PackState* state = State();
    if (state == nullptr) {
        return nullptr;
    }
    // The flag is set before the fill, so a failed fill is not repeated and later calls go on
    // returning null.
    if (!state->catalogBuilt) {
        state->catalogBuilt = true;
        state->catalogUsable = PopulateBlockInfoCatalog(state->pack, *state->blockInfos, state->catalog);
    }
    return state->catalogUsable ? &state->catalog : nullptr;
}

CGameCtnBlockInfo* InstalledPackAssetRepository::BlockInfo(BlockInfoAssetHandle asset)
{
    // A non-null catalog means that state_ is set, which is why it is used below without a check.
    if (Catalog() == nullptr) {
        return nullptr;
    }
    return state_->blockInfos->LoadBlockInfo(asset, 0);
}

CSceneMobil* InstalledPackAssetRepository::Mobil(BlockInfoAssetHandle asset, bool groundFamily, u32 variantIndex)
{
    if (Catalog() == nullptr) {
        return nullptr;
    }
    return state_->blockInfos->Mobil(asset, groundFamily, variantIndex);
}

std::optional<std::string> InstalledPackAssetRepository::FirstGroundSurface(BlockInfoAssetHandle asset)
{
    if (Catalog() == nullptr) {
        return std::nullopt;
    }
    return state_->blockInfos->FirstGroundSurface(asset);
}

CGameCtnBlockInfo* InstalledPackAssetRepository::CatalogEntryAt(u32 index)
{
    const BlockInfoCatalog* catalog = Catalog();
    if (catalog == nullptr || index >= catalog->Size()) {
        return nullptr;
    }
    return state_->blockInfos->LoadBlockInfo(catalog->At(index).asset, 0);
}

std::optional<CatalogCollectionDefinition> InstalledPackAssetRepository::Collection(std::string_view)
{
    return std::nullopt;
}

std::optional<CatalogDecorationSizeDefinition> InstalledPackAssetRepository::DecorationSize(
    const CGameCtnReplayMapInput&)
{
    return std::nullopt;
}

bool InstalledPackAssetRepository::HasSurfaceReplacement(std::string_view, std::string_view, std::string_view)
{
    return false;
}

#pragma once

#include "engine/core/Types.h"
#include "engine/resources/material/MaterialAssetRepository.h"
#include "engine/resources/material/MaterialRenderDefinition.h"
#include "engine/resources/material/MaterialSurfaceDefinition.h"
#include "format/assets/material/MaterialRemapTable.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

struct InstalledMaterialEntry {
    std::string plainPath;
    MaterialSurfaceDefinition surface;
    MaterialRenderDefinition render;
};

// The materials of an installed pack, each read once and cached; the cache
// index + 1 is the material's handle. Not for concurrent use: queries fill
// the cache.
class InstalledMaterialArchive : public MaterialAssetRepository {
public:
    // The pack must outlive the archive.
    explicit InstalledMaterialArchive(const CPlugFilePack& pack);
    ~InstalledMaterialArchive() override;
    InstalledMaterialArchive(const InstalledMaterialArchive&) = delete;
    InstalledMaterialArchive& operator=(const InstalledMaterialArchive&) = delete;

    // The identifier is a file name under the pack's "Media\Material" folder.
    std::optional<ResolvedMaterialDefinition> ResolveMaterial(std::string_view identifier) const override;
    std::optional<ResolvedMaterialDefinition> ResolveMaterialPath(std::string_view plainPath) const override;

    // For tests and tools: what has been loaded so far, in load order.
    const std::vector<InstalledMaterialEntry>& Entries() const;

    struct State {
        const CPlugFilePack& pack;
        std::vector<InstalledMaterialEntry> cache;
        MaterialRemapTable remaps;
        bool remapsLoaded = false;
    };

private:
    std::unique_ptr<State> state_;
};

std::optional<MaterialAssetDefinition> LoadMaterialEntry(InstalledMaterialArchive::State& state,
                                                         const std::string& plainPath);

// The file under its plain path or, failing that, its hashed name in its folder.
bool ReadMaterialFileBytes(const CPlugFilePack& pack, const std::string& plainPath, std::vector<u8>& bytes);

// Replaces the table from the pack's collection and terrain modifiers; false,
// with the table unchanged, when a listed file cannot be read.
bool BuildMaterialRemapTable(const CPlugFilePack& pack, MaterialRemapTable& table);

}  // namespace DodoFormat

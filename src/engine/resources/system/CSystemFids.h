#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/system/AssetAudience.h"
#include "engine/resources/system/CSystemFidFile.h"

#include <string>
#include <string_view>
#include <vector>

// A folder of fids: owns its sub-folders and its file fids, so a fid's
// address names the file for as long as its folder lives.
class CSystemFids : public CMwNod {
public:
    CSystemFids() = default;
    explicit CSystemFids(std::string_view name) : name_(name) {}
    ~CSystemFids() override;

    const std::string& Name() const { return name_; }
    CSystemFids* Parent() const { return parent_; }
    // The names of the folders from the root's child down to this one,
    // joined with '\'; empty for a root.
    std::string Path() const;

    // The existing entry of that name, else a new one. Names compare exactly.
    CSystemFids* FindOrAddFolder(std::string_view name);
    CSystemFidFile* FindOrAddFile(std::string_view name, EAssetType assetType = EAssetType::Other);
    CSystemFids* FindFolder(std::string_view name) const;
    CSystemFidFile* FindFile(std::string_view name) const;

    const std::vector<CMwNodRef<CSystemFids>>& Folders() const { return folders_; }
    const std::vector<CMwNodRef<CSystemFidFile>>& Files() const { return files_; }

private:
    std::string name_;
    CSystemFids* parent_ = nullptr;
    std::vector<CMwNodRef<CSystemFids>> folders_;
    std::vector<CMwNodRef<CSystemFidFile>> files_;
};

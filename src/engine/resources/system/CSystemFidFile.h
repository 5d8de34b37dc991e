#pragma once

#include "engine/resources/system/CSystemFid.h"

#include <string>
#include <string_view>

class CSystemFids;

// The fid of one file in a folder of fids.
class CSystemFidFile : public CSystemFid {
public:
    CSystemFidFile() = default;
    CSystemFidFile(std::string_view fileName, EAssetType assetType) : CSystemFid(assetType), fileName_(fileName) {}
    ~CSystemFidFile() override = default;

    const std::string& FileName() const { return fileName_; }
    // Not counted: the folder owns its files.
    CSystemFids* Folder() const { return folder_; }
    // The folder path and the file name, joined with '\'.
    std::string FullName() const;

private:
    friend class CSystemFids;

    std::string fileName_;
    CSystemFids* folder_ = nullptr;
};

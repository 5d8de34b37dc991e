/*
 * Builds and searches a tree of folders and files. A parent holds counted references to its
 * children, while children hold plain pointers back, so the tree forms no reference cycle. Path
 * and FullName walk those back pointers up to the root.
 */
#include "engine/resources/system/CSystemFids.h"

CSystemFids::~CSystemFids()
{
    // Children kept alive elsewhere must not point back at a dead folder.
    for (const auto& folder : folders_) {
        folder->parent_ = nullptr;
    }
    for (const auto& file : files_) {
        file->folder_ = nullptr;
    }
}

std::string CSystemFids::Path() const
{
    // A folder without a parent is the root and leaves its own name out: a root R with child A and
    // grandchild B gives A\B for B.
    if (parent_ == nullptr) {
        return {};
    }
    std::string path = parent_->Path();
    if (!path.empty()) {
        path += '\\';
    }
    path += name_;
    return path;
}

CSystemFids* CSystemFids::FindOrAddFolder(std::string_view name)
{
    if (CSystemFids* found = FindFolder(name)) {
        return found;
    }
    CMwNodRef<CSystemFids> folder = MakeMwNod<CSystemFids>(name);
    folder->parent_ = this;
    folders_.push_back(folder);
    return folder.Get();
}

CSystemFidFile* CSystemFids::FindOrAddFile(std::string_view name, EAssetType assetType)
{
    // An existing file keeps its asset type; the one passed in counts only for a new file.
    if (CSystemFidFile* found = FindFile(name)) {
        return found;
    }
    CMwNodRef<CSystemFidFile> file = MakeMwNod<CSystemFidFile>(name, assetType);
    file->folder_ = this;
    files_.push_back(file);
    return file.Get();
}

CSystemFids* CSystemFids::FindFolder(std::string_view name) const
{
    for (const auto& folder : folders_) {
        if (folder->name_ == name) {
            return folder.Get();
        }
    }
    return nullptr;
}

CSystemFidFile* CSystemFids::FindFile(std::string_view name) const
{
    for (const auto& file : files_) {
        if (file->FileName() == name) {
            return file.Get();
        }
    }
    return nullptr;
}

std::string CSystemFidFile::FullName() const
{
    std::string path = folder_ != nullptr ? folder_->Path() : std::string();
    if (!path.empty()) {
        path += '\\';
    }
    path += fileName_;
    return path;
}

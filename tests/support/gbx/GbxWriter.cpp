/*
 * Collects the parts of an archive through setters and serialises them only in Build, which leaves
 * the writer unchanged and can be repeated. Folders live in a flat list whose 1-based positions
 * are their indexes; the reference table writes them as a nested tree, so the list must stay in
 * pre-order for a reader's numbering to agree. openPath_ holds the chain from a top-level folder
 * down to the last one added and enforces that order.
 */
#include "support/gbx/GbxWriter.h"

#include <algorithm>
#include <stdexcept>

namespace gbxtest {

GbxWriter& GbxWriter::SetVersion(u16 version)
{
    version_ = version;
    return *this;
}

GbxWriter& GbxWriter::SetFormat(std::string_view letters)
{
    // Build copies exactly four bytes from the format, and the fixed head size in BodyOffset
    // counts on them.
    if (letters.size() != 4) {
        throw std::invalid_argument("the format takes four letters");
    }
    format_ = std::string(letters);
    return *this;
}

GbxWriter& GbxWriter::SetClassId(u32 classId)
{
    classId_ = classId;
    return *this;
}

GbxWriter& GbxWriter::SetUserData(std::vector<u8> userData)
{
    userData_ = std::move(userData);
    return *this;
}

GbxWriter& GbxWriter::SetNodeCount(u32 nodeCount)
{
    nodeCount_ = nodeCount;
    nodeCountSet_ = true;
    return *this;
}

GbxWriter& GbxWriter::SetAncestorLevel(u32 level)
{
    ancestorLevel_ = level;
    return *this;
}

u32 GbxWriter::AddFolder(u32 parent, std::string name)
{
    if (parent != 0) {
        const auto open = std::find(openPath_.begin(), openPath_.end(), parent);
        if (open == openPath_.end()) {
            throw std::logic_error("folders must be added in pre-order");
        }
        // Closes everything below the parent. With folder 2 under folder 1 the path is {1, 2};
        // adding folder 3 under 1 makes it {1, 3}, and folder 2 can then take no more children.
        openPath_.erase(open + 1, openPath_.end());
    } else {
        openPath_.clear();
    }
    folders_.push_back(Folder{parent, std::move(name)});
    const u32 index = static_cast<u32>(folders_.size());
    openPath_.push_back(index);
    return index;
}

u32 GbxWriter::AddFolderPath(std::string_view path)
{
    // Index 0 stands for the top level, and it is also what an empty path returns.
    u32 parent = 0;
    while (!path.empty()) {
        const std::size_t separator = path.find('\\');
        const std::string_view name = path.substr(0, separator);
        path = separator == std::string_view::npos ? std::string_view() : path.substr(separator + 1);
        u32 existing = 0;
        // The search runs to the end, so the last of several equal siblings wins; it is the only
        // one that can still be on the open path.
        for (u32 i = 0; i < folders_.size(); ++i) {
            if (folders_[i].parent == parent && folders_[i].name == name) {
                existing = i + 1;
            }
        }
        parent = existing != 0 ? existing : AddFolder(parent, std::string(name));
        // Only folders on the open path can take new sub-folders in pre-order.
        if (existing != 0 && std::find(openPath_.begin(), openPath_.end(), existing) == openPath_.end()) {
            // This also applies when the whole path exists already, so a caller returning to a
            // closed folder should keep the index it got earlier.
            throw std::logic_error("folders must be added in pre-order");
        }
    }
    return parent;
}

GbxWriter& GbxWriter::AddExternalReference(u32 nodeIndex, std::string name, u32 folderIndex, u32 useFile)
{
    externals_.push_back(External{0, std::move(name), 0, nodeIndex, useFile, folderIndex});
    return *this;
}

GbxWriter& GbxWriter::AddResourceReference(u32 nodeIndex, u32 resourceIndex, u32 useFile)
{
    // Flag 4 marks a resource reference, which carries an index in place of a name and has no
    // folder.
    externals_.push_back(External{4, {}, resourceIndex, nodeIndex, useFile, 0});
    return *this;
}

u32 GbxWriter::NodeCount() const
{
    if (nodeCountSet_) {
        return nodeCount_;
    }
    // Starting from 1 keeps the count at 1 or more without any external references.
    u32 count = 1;
    for (const External& external : externals_) {
        count = std::max(count, external.nodeIndex);
    }
    return count;
}

void GbxWriter::WriteFolderLevel(ChunkWriter& out, u32 parent) const
{
    u32 count = 0;
    for (const Folder& folder : folders_) {
        count += folder.parent == parent ? 1 : 0;
    }
    out.U32(count);
    for (u32 i = 0; i < folders_.size(); ++i) {
        if (folders_[i].parent == parent) {
            out.String(folders_[i].name);
            // Folder i has index i + 1, which its children hold as parent. For Media containing
            // Solid, then Sound beside Media, the output is 2, Media, 1, Solid, 0, Sound, 0. The
            // recursion ends because AddFolder accepts only parents added earlier.
            WriteFolderLevel(out, i + 1);
        }
    }
}

std::vector<u8> GbxWriter::BuildReferenceTable() const
{
    ChunkWriter out;
    out.U32(NodeCount()).U32(static_cast<u32>(externals_.size()));
    // Without external references the table stops after its two counts, and any folders added are
    // left out.
    if (!externals_.empty()) {
        out.U32(ancestorLevel_);
        WriteFolderLevel(out, 0);
        for (const External& external : externals_) {
            out.U32(external.flags);
            if ((external.flags & 4) != 0) {
                out.U32(external.resourceIndex);
            } else {
                out.String(external.name);
            }
            out.U32(external.nodeIndex);
            // The useFile word exists from version 5 on, so the version must be set before the
            // table or BodyOffset is asked for.
            if (version_ >= 5) {
                out.U32(external.useFile);
            }
            if ((external.flags & 4) == 0) {
                out.U32(external.folderIndex);
            }
        }
    }
    return out.Data();
}

u32 GbxWriter::BodyOffset() const
{
    // The fixed head is 3 bytes of "GBX", 2 of version, 4 of format, 4 of class id and 4 of user
    // data size, 17 in all.
    return static_cast<u32>(17 + userData_.size() + BuildReferenceTable().size());
}

std::vector<u8> GbxWriter::Build() const
{
    ChunkWriter out;
    out.Bytes("GBX", 3).U16(version_).Bytes(format_.data(), 4).U32(classId_);
    out.U32(static_cast<u32>(userData_.size())).Bytes(userData_);
    out.Bytes(BuildReferenceTable());
    out.Bytes(body_.Data());
    return out.Data();
}

}  // namespace gbxtest

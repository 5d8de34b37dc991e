#pragma once

#include "engine/core/Types.h"
#include "support/gbx/ChunkWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace gbxtest {

// Builds a whole archive file: the head ("GBX", version, format letters,
// class id, user data), the reference table (node count, folders, external
// references) and the body written through Body().
class GbxWriter {
public:
    GbxWriter& SetVersion(u16 version);
    // Four letters after the version; not read by the parsers.
    GbxWriter& SetFormat(std::string_view letters);
    GbxWriter& SetClassId(u32 classId);
    GbxWriter& SetUserData(std::vector<u8> userData);
    // By default the node count is the largest external node index, at least 1.
    GbxWriter& SetNodeCount(u32 nodeCount);
    GbxWriter& SetAncestorLevel(u32 level);

    // Adds a folder under parent (0: the top level) and returns its 1-based
    // index. Folders are numbered in pre-order, so each new folder must sit
    // under the last one added or under one of its ancestors.
    u32 AddFolder(u32 parent, std::string name);
    // Adds the missing folders of a path like "Media\Solid" and returns the index of the last.
    u32 AddFolderPath(std::string_view path);

    GbxWriter& AddExternalReference(u32 nodeIndex, std::string name, u32 folderIndex, u32 useFile = 0);
    GbxWriter& AddResourceReference(u32 nodeIndex, u32 resourceIndex, u32 useFile = 0);

    ChunkWriter& Body() { return body_; }
    const ChunkWriter& Body() const { return body_; }

    // The reference table alone, as it follows the user data.
    std::vector<u8> BuildReferenceTable() const;
    std::vector<u8> Build() const;
    // Where the body starts in Build().
    u32 BodyOffset() const;

private:
    struct Folder {
        u32 parent = 0;
        std::string name;
    };
    struct External {
        u32 flags = 0;
        std::string name;
        u32 resourceIndex = 0;
        u32 nodeIndex = 0;
        u32 useFile = 0;
        u32 folderIndex = 0;
    };

    void WriteFolderLevel(ChunkWriter& out, u32 parent) const;
    u32 NodeCount() const;

    u16 version_ = 6;
    std::string format_ = "BUCR";
    u32 classId_ = 0;
    std::vector<u8> userData_;
    bool nodeCountSet_ = false;
    u32 nodeCount_ = 0;
    u32 ancestorLevel_ = 0;
    std::vector<Folder> folders_;
    std::vector<u32> openPath_;
    std::vector<External> externals_;
    ChunkWriter body_;
};

}  // namespace gbxtest

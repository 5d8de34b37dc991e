/*
 * Builds the pack path of a collection file, reads its bytes and parses its header, trying two
 * extensions in turn. The second is tried when the first file cannot be read or is empty, but not
 * when a file was read and its header fails to parse.
 */
#include "format/assets/collection/CollectionFile.h"

#include "format/assets/AssetFileLimits.h"
#include "format/pack/CPlugFilePack.h"

#include <limits>
#include <new>

namespace DodoFormat {

namespace collection_file_detail {

bool TryRead(CollectionFile& file, const CPlugFilePack& pack, std::string_view collectionName,
             std::string_view extension, bool& tooLong)
{
    tooLong = false;
    const std::string_view folder = "Collections\\";
    // The folder takes 12 characters and ".TMCollection.Gbx" 17, so a collection name of up to 226
    // fits.
    if (folder.size() + collectionName.size() + extension.size() > CollectionFile::MaxNameLength) {
        tooLong = true;
        return false;
    }
    file.name.assign(folder);
    file.name += collectionName;
    file.name += extension;
    file.bytes.clear();
    return pack.ReadFile(file.name, file.bytes, MaxAssetFileBytes) && !file.bytes.empty() &&
           file.bytes.size() <= std::numeric_limits<u32>::max();
}

}  // namespace collection_file_detail

bool OpenCollectionFile(CollectionFile& file, const CPlugFilePack* pack, std::string_view collectionName)
{
    if (pack == nullptr || collectionName.empty()) {
        return false;
    }
    try {
        bool tooLong = false;
        if (!collection_file_detail::TryRead(file, *pack, collectionName, ".TMCollection.Gbx", tooLong)) {
            // A name too long for the first extension is also too long for the second, which has
            // one character more.
            if (tooLong ||
                !collection_file_detail::TryRead(file, *pack, collectionName, ".TMElementColl.Gbx", tooLong)) {
                return false;
            }
        }
        file.header = AssetGbxHeader{};
        // The cast loses nothing, because TryRead refuses sizes above the u32 range.
        return ParseAssetGbxHeader(file.header, file.bytes.data(), static_cast<u32>(file.bytes.size()));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace DodoFormat

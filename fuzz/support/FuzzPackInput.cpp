/*
 * Translates between flat fuzz bytes and a list of pack files, and builds packs from such a list.
 * Decoding is lenient and keeps the files before a cut head, whereas encoding throws on a name it
 * cannot represent. OpenPackOf hands the files to the pack writer, and PackSeed goes the other
 * way, from a writer through an opened pack back to fuzz bytes.
 */
#include "fuzz/support/FuzzPackInput.h"

#include "format/assets/AssetFileLimits.h"

#include <algorithm>
#include <stdexcept>

namespace fuzzpack {

namespace {

constexpr u8 Compressed = 1;
constexpr u8 Encrypted = 2;
constexpr u8 ArchiveNode = 4;

// Reads forward through a buffer it does not own. The offset must not pass the size, or the
// unsigned subtraction in Remaining would wrap.
class InputReader {
public:
    InputReader(const u8* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Remaining() const { return size_ - offset_; }
    bool Byte(u8& value)
    {
        if (Remaining() < 1) {
            return false;
        }
        value = data_[offset_++];
        return true;
    }
    // The lowest byte comes first: 01 02 00 00 reads as 0x0201, or 513. With fewer than four bytes
    // left, neither the value nor the offset changes.
    bool Word(u32& value)
    {
        if (Remaining() < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<u32>(data_[offset_++]) << (8 * i);
        }
        return true;
    }
    // There is no bounds check here, so callers compare the count with Remaining first. The
    // pointer refers to the input buffer, not to a copy.
    const u8* Take(std::size_t count)
    {
        const u8* at = data_ + offset_;
        offset_ += count;
        return at;
    }

private:
    const u8* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

// Writes the byte order that InputReader::Word reads.
void PutWord(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

}  // namespace

std::vector<PackFile> DecodePackFiles(const u8* data, std::size_t size)
{
    std::vector<PackFile> files;
    InputReader reader(data, size);
    // Bytes after the 64th file are ignored.
    while (files.size() < MaxPackFiles) {
        u8 storage = 0;
        u8 nameLength = 0;
        PackFile file;
        // The order of these reads is the layout of a head, and the name length must be read
        // before it is compared.
        if (!reader.Byte(storage) || !reader.Word(file.classId) || !reader.Byte(nameLength) ||
            reader.Remaining() < nameLength) {
            break;
        }
        const u8* name = reader.Take(nameLength);
        file.name.assign(name, name + nameLength);
        u32 declared = 0;
        // A file whose content size is cut off is dropped whole, though its name was complete.
        if (!reader.Word(declared)) {
            break;
        }
        // A declared size of 1000 with 10 bytes left takes those 10, and the next round then finds
        // no head and stops.
        const std::size_t count = std::min<std::size_t>(declared, reader.Remaining());
        const u8* bytes = reader.Take(count);
        file.bytes.assign(bytes, bytes + count);
        file.compressed = (storage & Compressed) != 0;
        file.encrypted = (storage & Encrypted) != 0;
        file.archiveNode = (storage & ArchiveNode) != 0;
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<u8> EncodePackFiles(const std::vector<PackFile>& files)
{
    std::vector<u8> out;
    for (const PackFile& file : files) {
        // The length is stored in one byte. Cutting a longer name's length would make the decoder
        // take the rest of the name for content fields.
        if (file.name.size() > 0xFF) {
            throw std::length_error("pack file name too long for a fuzz input: " + file.name);
        }
        out.push_back(static_cast<u8>((file.compressed ? Compressed : 0) | (file.encrypted ? Encrypted : 0) |
                                      (file.archiveNode ? ArchiveNode : 0)));
        PutWord(out, file.classId);
        out.push_back(static_cast<u8>(file.name.size()));
        out.insert(out.end(), file.name.begin(), file.name.end());
        PutWord(out, static_cast<u32>(file.bytes.size()));
        out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    }
    return out;
}

std::unique_ptr<testpack::OpenedPack> OpenPackOf(const std::vector<PackFile>& files, const char* packName)
{
    testpack::PackWriter writer;
    for (const PackFile& file : files) {
        testpack::PackFileOptions options;
        options.compressed = file.compressed;
        options.encrypted = file.encrypted;
        options.classId = file.classId;
        options.archiveNode = file.archiveNode;
        writer.AddFile(file.name, file.bytes, options);
    }
    return testpack::OpenPack(writer, packName);
}

std::vector<u8> PackSeed(const testpack::PackWriter& writer, const char* packName)
{
    const std::unique_ptr<testpack::OpenedPack> opened = testpack::OpenPack(writer, packName);
    if (!opened) {
        throw std::runtime_error(std::string("the seed pack does not open: ") + packName);
    }
    const CPlugFilePack& pack = opened->pack;
    std::vector<PackFile> files;
    char name[512];
    for (const CPlugFilePack::FileEntry& entry : pack.Files()) {
        PackFile file;
        // A failure throws instead of skipping the entry, so a seed cannot quietly lose a file.
        if (!pack.GetFileFullName(entry, name, sizeof name) ||
            !pack.ExtractEntry(entry, file.bytes, DodoFormat::MaxAssetFileBytes)) {
            throw std::runtime_error("a seed pack entry does not read back");
        }
        file.name = name;
        file.classId = entry.classId;
        // The storage flags are copied along with the extracted content, so OpenPackOf can ask for
        // the same storage when it rebuilds the pack.
        file.compressed = entry.IsCompressed();
        file.encrypted = entry.IsEncrypted();
        file.archiveNode = entry.IsArchiveNode();
        files.push_back(std::move(file));
    }
    return EncodePackFiles(files);
}

}  // namespace fuzzpack

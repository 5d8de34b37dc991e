/*
 * Assembles a whole pack in memory. AddFile compresses a payload if asked and records how it is to
 * be stored, while encryption waits for Build, which receives the key. Build derives the folder
 * table from the full names, produces the stored bytes of each entry, encodes the head, seals it
 * with SealPackHead and appends the entries in the order they were added. Each encrypted part
 * takes its IV from WriterIv, so the same files and key give the same encrypted bytes again. Build
 * also records where the parts landed, for LastLayout.
 */
#include "support/pack/PackWriter.h"

#include "format/pack/PackLayout.h"
#include "support/gbx/CryptedStreamWriter.h"

#include <openssl/blowfish.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <stdexcept>

using namespace DodoFormat;

namespace testpack {
namespace pack_writer_detail {

void PutU32(std::vector<u8>& out, u32 value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

// The low half goes first, so all eight bytes end up little-endian.
void PutU64(std::vector<u8>& out, u64 value)
{
    PutU32(out, static_cast<u32>(value));
    PutU32(out, static_cast<u32>(value >> 32));
}

void PutName(std::vector<u8>& out, const std::string& name)
{
    PutU32(out, static_cast<u32>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

// A repeatable IV for each index. The + 1 matters: index 0 would otherwise start from a zero
// state, which the shift, xor and multiply steps leave at zero.
std::array<u8, 8> WriterIv(std::size_t index)
{
    std::array<u8, 8> iv{};
    u64 state = 0x9E3779B97F4A7C15ull * (index + 1);
    for (u8& byte : iv) {
        state ^= state >> 29;
        state *= 0xBF58476D1CE4E5B9ull;
        byte = static_cast<u8>(state >> 56);
    }
    return iv;
}

}  // namespace pack_writer_detail

PackKey MakePackKey(u8 seed)
{
    PackKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        // The sum wraps at 256: seed 250 gives 250 to 255, then 0 to 9.
        key[i] = static_cast<u8>(seed + i);
    }
    return key;
}

// Written against OpenSSL's own CBC mode so that the reader's chaining is
// checked against an independent implementation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::vector<u8> EncryptPackPayload(const PackKey& key, const std::array<u8, 8>& iv, const std::vector<u8>& payload)
{
    std::vector<u8> padded = payload;
    padded.resize((payload.size() + 7) / 8 * 8, 0);
    std::vector<u8> out(iv.begin(), iv.end());
    out.resize(8 + padded.size());
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
    // BF_cbc_encrypt overwrites the IV it is given with the last cipher block, so it works on a
    // copy.
    std::array<u8, 8> chain = iv;
    // An empty payload has no blocks, so its stored form is the IV alone.
    if (!padded.empty()) {
        BF_cbc_encrypt(padded.data(), out.data() + 8, static_cast<long>(padded.size()), &schedule, chain.data(),
                       BF_ENCRYPT);
    }
    return out;
}
#pragma GCC diagnostic pop

// Writes the payload in pieces and mixes each word in between them. With 10 bytes and feeds at 4
// and 10, it writes 4 bytes, mixes, writes 6, mixes, writes a last piece of 0 bytes and finishes.
std::vector<u8> EncryptPackPayloadWithFeeds(const PackKey& key, const std::array<u8, 8>& iv,
                                            const std::vector<u8>& payload, const std::vector<PayloadFeed>& feeds)
{
    gbxtest::CryptedStreamWriter writer(key, iv);
    std::size_t written = 0;
    for (const PayloadFeed& feed : feeds) {
        // Equal offsets are allowed and mix two words with no bytes between. A smaller offset
        // would make the unsigned length below wrap around.
        if (feed.payloadOffset < written || feed.payloadOffset > payload.size()) {
            throw std::logic_error("feeds must be in payload order and inside the payload");
        }
        writer.Write(payload.data() + written, feed.payloadOffset - written).Mix(feed.word);
        written = feed.payloadOffset;
    }
    writer.Write(payload.data() + written, payload.size() - written);
    return writer.Finish();
}

std::vector<u8> SealPackHead(const PackKey& key, const std::vector<u8>& plainHead)
{
    std::vector<u8> out(PackLayout::PackMagic.begin(), PackLayout::PackMagic.end());
    pack_writer_detail::PutU32(out, PackLayout::PackVersion);
    pack_writer_detail::PutU32(out, static_cast<u32>(plainHead.size()));

    // The code is computed over the prefix and the plain head. The head is joined to a copy
    // because only its encrypted form may reach the output.
    std::vector<u8> macInput = out;
    macInput.insert(macInput.end(), plainHead.begin(), plainHead.end());
    std::array<u8, 16> mac{};
    unsigned int macLength = 0;
    HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()), macInput.data(), macInput.size(), mac.data(),
         &macLength);
    out.insert(out.end(), mac.begin(), mac.end());

    // This index lies beyond those of the first 65535 entries, which Build numbers from 0.
    const std::vector<u8> encryptedHead = EncryptPackPayload(key, pack_writer_detail::WriterIv(0xFFFF), plainHead);
    out.insert(out.end(), encryptedHead.begin(), encryptedHead.end());  // IV, then the blocks
    return out;
}

std::vector<u8> ZlibCompress(const std::vector<u8>& bytes)
{
    // compressBound gives the worst case for the buffer; compress2 then replaces length with the
    // size really used, and the buffer is cut to it.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<u8> out(length);
    if (compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    out.resize(length);
    return out;
}

bool PackWriter::RemoveFile(const std::string& fullName)
{
    return std::erase_if(files_, [&](const File& file) { return file.fullName == fullName; }) != 0;
}

void PackWriter::AddFile(std::string fullName, std::vector<u8> bytes, PackFileOptions options)
{
    AddFile(std::move(fullName), std::move(bytes), options, {});
}

void PackWriter::AddFile(std::string fullName, std::vector<u8> bytes, PackFileOptions options,
                         std::vector<PayloadFeed> feeds)
{
    File file;
    file.fullName = std::move(fullName);
    // Taken before bytes may be moved away below, and always the uncompressed size.
    file.size = static_cast<u32>(bytes.size());
    file.classId = options.classId;
    std::vector<u8> payload = options.compressed ? ZlibCompress(bytes) : std::move(bytes);
    file.compressedSize = static_cast<u32>(payload.size());
    if (options.compressed) {
        file.flags |= PackLayout::FlagCompressed;
    }
    // An archive node wins over the encrypted option, which is true by default.
    const bool encrypted = options.encrypted && !options.archiveNode;
    if (options.archiveNode) {
        file.flags |= PackLayout::FlagArchiveNode;
    } else if (!encrypted) {
        // An encrypted entry gets neither this flag nor the archive node one, and that absence is
        // what tells Build to encrypt it.
        file.flags |= PackLayout::FlagStoredClear;
    }
    // Encryption needs the key, so it happens in Build; mark the payload for it.
    file.stored = std::move(payload);
    if (encrypted) {
        file.feeds = std::move(feeds);
    }
    files_.push_back(std::move(file));
}

// The sizes and flags are not compared with the bytes, so they may disagree on purpose. Only the
// entry's offset and folder are still worked out by Build.
void PackWriter::AddStoredEntry(std::string fullName, std::vector<u8> storedBytes, u32 size, u32 compressedSize,
                                u32 classId, u64 flags)
{
    File file;
    file.fullName = std::move(fullName);
    file.stored = std::move(storedBytes);
    file.size = size;
    file.compressedSize = compressedSize;
    file.classId = classId;
    file.flags = flags | (u64{1} << 63);  // bit 63 is cleared again in Build: "stored as given"
    files_.push_back(std::move(file));
}

std::vector<u8> PackWriter::Build(const PackKey& key) const
{
    constexpr u64 asGiven = u64{1} << 63;

    // Folders: every prefix of every full name, parents before children.
    std::vector<std::pair<u32, std::string>> folders;  // parent, name
    // Keyed by the whole path with its trailing separator, so folders of the same name under
    // different parents stay apart.
    std::map<std::string, u32> folderIndex;
    std::vector<std::pair<u32, std::string>> fileNames;  // folder, name
    for (const File& file : files_) {
        // A file with no separator in its name keeps this value, meaning no parent folder.
        u32 parent = InvalidEngineIndex;
        std::size_t start = 0;
        std::size_t separator = 0;
        // For "A\B\c.txt" this adds folder A without a parent and folder B under A, then leaves
        // "c.txt" as the file's name in B.
        while ((separator = file.fullName.find('\\', start)) != std::string::npos) {
            const std::string path = file.fullName.substr(0, separator + 1);
            auto found = folderIndex.find(path);
            if (found == folderIndex.end()) {
                // The index is the table size before the next line appends, so it names the row
                // being added.
                found = folderIndex.emplace(path, static_cast<u32>(folders.size())).first;
                folders.emplace_back(parent, file.fullName.substr(start, separator - start));
            }
            parent = found->second;
            start = separator + 1;
        }
        fileNames.emplace_back(parent, file.fullName.substr(start));
    }

    // Stored bytes of every entry, in order.
    std::vector<std::vector<u8>> stored;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const File& file = files_[i];
        const bool encrypted = (file.flags & (PackLayout::FlagStoredClear | PackLayout::FlagArchiveNode)) == 0;
        // The as-given mark must be tested too, since such an entry may have neither clear flag
        // and would otherwise be encrypted.
        if ((file.flags & asGiven) != 0 || !encrypted) {
            stored.push_back(file.stored);
        } else {
            stored.push_back(file.feeds.empty() ? EncryptPackPayload(key, pack_writer_detail::WriterIv(i), file.stored)
                                                : EncryptPackPayloadWithFeeds(key, pack_writer_detail::WriterIv(i),
                                                                              file.stored, file.feeds));
        }
    }

    // The head, whose data start depends on its own size.
    auto encodeHead = [&](u32 dataStart, std::vector<std::size_t>& offsets) {
        std::vector<u8> head;
        pack_writer_detail::PutU32(head, dataStart);
        pack_writer_detail::PutU32(head, static_cast<u32>(folders.size()));
        for (const auto& [parent, name] : folders) {
            pack_writer_detail::PutU32(head, parent);
            pack_writer_detail::PutName(head, name);
        }
        pack_writer_detail::PutU32(head, static_cast<u32>(files_.size()));
        offsets.clear();
        std::size_t offset = 0;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            const File& file = files_[i];
            pack_writer_detail::PutU32(head, fileNames[i].first);
            pack_writer_detail::PutName(head, fileNames[i].second);
            pack_writer_detail::PutU32(head, 0);  // unused
            pack_writer_detail::PutU32(head, file.size);
            pack_writer_detail::PutU32(head, file.compressedSize);
            pack_writer_detail::PutU32(head, file.classId);
            // Counted from the start of the data area: stored sizes of 24 and 16 put the third
            // entry at 40.
            pack_writer_detail::PutU32(head, static_cast<u32>(offset));
            pack_writer_detail::PutU64(head, file.flags & ~asGiven);
            offsets.push_back(offset);
            offset += stored[i].size();
        }
        // Padded to whole blocks here, so that encryption leaves its length unchanged.
        head.resize((head.size() + 7) / 8 * 8, 0);
        return head;
    };
    std::vector<std::size_t> offsets;
    // The first pass only measures the head. The data start is a fixed four-byte field, so filling
    // it in on the second pass cannot change the length.
    std::vector<u8> head = encodeHead(0, offsets);
    const u32 dataStart = static_cast<u32>(PackLayout::PackHeadOffset + head.size());
    head = encodeHead(dataStart, offsets);

    std::vector<u8> out = SealPackHead(key, head);
    // Replaced on every Build, so LastLayout describes only the latest one.
    layout_ = PackWriterLayout{};
    layout_.headOffset = PackLayout::PackHeadOffset;
    layout_.headSize = head.size();
    layout_.dataStart = dataStart;
    layout_.plainHead = head;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The output already holds the sealed head, so its size is the entry's absolute offset.
        layout_.entryOffsets.push_back(out.size());
        layout_.entryStoredSizes.push_back(stored[i].size());
        out.insert(out.end(), stored[i].begin(), stored[i].end());
    }
    return out;
}

}  // namespace testpack

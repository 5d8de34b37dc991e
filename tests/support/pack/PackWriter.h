#pragma once

#include "engine/core/Types.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace testpack {

using PackKey = std::array<u8, 16>;

// A key whose bytes are seed, seed + 1, ...: distinct seeds give distinct keys.
PackKey MakePackKey(u8 seed);

// A word fed into the decrypting stream before payload byte payloadOffset
// is delivered (see docs/formats/gbx.md, "Encrypted streams").
struct PayloadFeed {
    u32 payloadOffset = 0;
    u32 word = 0;
};

struct PackFileOptions {
    bool compressed = false;
    bool encrypted = true;
    u32 classId = 0;
    // Marks the entry as kept as an archive node (such entries are not encrypted).
    bool archiveNode = false;
};

// Where Build put the parts of the pack, for tests that damage them.
struct PackWriterLayout {
    std::size_t headOffset = 0;   // first byte of the encrypted head
    std::size_t headSize = 0;
    std::size_t dataStart = 0;
    std::vector<std::size_t> entryOffsets;  // absolute, in AddFile order
    std::vector<std::size_t> entryStoredSizes;
    // The head before it was sealed.
    std::vector<u8> plainHead;
};

// Writes synthetic installed packs. Full names use "\" between folders;
// folders are created in the order they first appear.
class PackWriter {
public:
    void AddFile(std::string fullName, std::vector<u8> bytes, PackFileOptions options = {});
    // With words fed into the stream of an encrypted entry, in payload order;
    // an entry in the clear ignores them.
    void AddFile(std::string fullName, std::vector<u8> bytes, PackFileOptions options, std::vector<PayloadFeed> feeds);

    // An entry whose bytes are stored exactly as given, with the table fields
    // as given (for fixtures that encode or damage entries themselves).
    void AddStoredEntry(std::string fullName, std::vector<u8> storedBytes, u32 size, u32 compressedSize, u32 classId,
                        u64 flags);

    // Drops every file of that full name; false when there was none.
    bool RemoveFile(const std::string& fullName);

    std::vector<u8> Build(const PackKey& key) const;
    const PackWriterLayout& LastLayout() const { return layout_; }

private:
    struct File {
        std::string fullName;
        std::vector<u8> stored;
        u32 size = 0;
        u32 compressedSize = 0;
        u32 classId = 0;
        u64 flags = 0;
        std::vector<PayloadFeed> feeds;
    };
    std::vector<File> files_;
    mutable PackWriterLayout layout_;
};

// The stored form of a payload under the pack cipher: the IV, then the
// payload padded with zeros to whole blocks, encrypted.
std::vector<u8> EncryptPackPayload(const PackKey& key, const std::array<u8, 8>& iv, const std::vector<u8>& payload);
// The same with words fed into the stream at their payload offsets.
std::vector<u8> EncryptPackPayloadWithFeeds(const PackKey& key, const std::array<u8, 8>& iv,
                                            const std::vector<u8>& payload, const std::vector<PayloadFeed>& feeds);

// The plain prefix, MAC, IV and encrypted head for a head given byte by byte
// (its length must be a multiple of 8); the data area is left to the caller.
std::vector<u8> SealPackHead(const PackKey& key, const std::vector<u8>& plainHead);

std::vector<u8> ZlibCompress(const std::vector<u8>& bytes);

}  // namespace testpack

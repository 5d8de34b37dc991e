#pragma once

#include "engine/core/Types.h"
#include "support/pack/OpenedPack.h"
#include "support/pack/PackWriter.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace fuzzpack {

// One file of a pack built from fuzzer input.
struct PackFile {
    std::string name;
    u32 classId = 0;
    bool compressed = false;
    bool encrypted = false;
    bool archiveNode = false;
    std::vector<u8> bytes;
};

inline constexpr std::size_t MaxPackFiles = 64;

// The input is a list of files, each: a storage byte (bit 0 compressed,
// bit 1 encrypted, bit 2 kept as an archive node), the class id (u32), the
// full name (u8 length, then its characters) and the content (u32 size, then
// the bytes; a size past the end takes what is left). A cut head ends the list.
std::vector<PackFile> DecodePackFiles(const u8* data, std::size_t size);
std::vector<u8> EncodePackFiles(const std::vector<PackFile>& files);

// A pack of those files under the name; null when it does not open.
std::unique_ptr<testpack::OpenedPack> OpenPackOf(const std::vector<PackFile>& files, const char* packName);

// A seed: the files a test writer put in a pack, read back through the pack reader.
std::vector<u8> PackSeed(const testpack::PackWriter& writer, const char* packName);

}  // namespace fuzzpack

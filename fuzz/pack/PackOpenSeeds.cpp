/*
 * Builds one pack whose entries vary in compression, encryption, class and node flags, then
 * returns it in two forms: finished, and as a plain head followed by the data area.
 */
#include "fuzz/support/SeedCorpus.h"
#include "support/pack/PackWriter.h"

#include <stdexcept>

// Whole packs under the fuzzer's key, and their heads unsealed behind the odd
// first byte and length that the fuzzer seals again.
std::vector<fuzzseed::Seed> QuenwickFuzzSeeds()
{
    std::vector<u8> pattern(3000);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The division comes first, so bytes come in runs of seven: indices 0 to 6 give 0, 7 to 13
        // give 31, and index 63 gives 279, which wraps to 23. Such runs leave something to
        // compress.
        pattern[i] = static_cast<u8>(i / 7 * 31);
    }
    testpack::PackWriter writer;
    writer.AddFile("Vudiriz\\Media\\Plain.txt", {'p', 'l', 'a', 'i', 'n'}, {.encrypted = false});
    writer.AddFile("Vudiriz\\Media\\Sub\\Encrypted.Gbx", pattern, {.classId = 0x09005000u});
    writer.AddFile("Vudiriz\\Compressed.Gbx", pattern, {.compressed = true, .encrypted = false});
    writer.AddFile("Both.Gbx", pattern, {.compressed = true, .classId = 0x03038000u});
    writer.AddFile("Vudiriz\\Node.Gbx", {1, 2, 3, 4}, {.archiveNode = true});
    const std::vector<u8> pack = writer.Build(testpack::MakePackKey(5));
    // Has to be read after Build, as it describes the pack written last.
    const testpack::PackWriterLayout& layout = writer.LastLayout();
    // The length travels in two bytes, so a larger head would be cut silently; the fuzzer also
    // rounds the length down to a multiple of eight.
    if (layout.plainHead.size() > 0xFFFF) {
        throw std::length_error("the seed pack's head does not fit the fuzzer's length field");
    }
    fuzzseed::Seed sealed = {1, static_cast<u8>(layout.plainHead.size()), static_cast<u8>(layout.plainHead.size() >> 8)};
    sealed.insert(sealed.end(), layout.plainHead.begin(), layout.plainHead.end());
    sealed.insert(sealed.end(), pack.begin() + static_cast<std::ptrdiff_t>(layout.dataStart), pack.end());
    return {pack, sealed};
}

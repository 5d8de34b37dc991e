/*
 * Feeds arbitrary bytes to the reference-table parser and checks the tables it accepts. A rejected
 * input ends the run quietly. An accepted one must keep its body offset within the data, agree
 * with LocateGbxBody on class and offset, and know the node index of each external reference;
 * otherwise the run aborts.
 */
#include "format/archive/GbxReferenceTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace DodoFormat;

// Inputs whose first byte is even get a valid head with no user data in
// front, so most runs reach the reference table instead of the magic check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize)
{
    // The margin of 32 leaves room for the 17 head bytes added below, so the final size still fits
    // in a u32.
    if (inputSize < 1 || inputSize > std::numeric_limits<u32>::max() - 32) {
        return 0;
    }
    std::vector<u8> bytes;
    if ((input[0] & 1u) == 0) {
        // The mask keeps the version byte even and at most 14; a first byte of 0x26 gives version
        // 6.
        const u8 head[17] = {'G', 'B', 'X', static_cast<u8>(input[0] & 0x0Eu), 0, 'B', 'U', 'C', 'R', 0, 0x90, 0x07, 0x09, 0, 0, 0, 0};
        bytes.assign(head, head + sizeof(head));
        bytes.insert(bytes.end(), input + 1, input + inputSize);
    } else {
        bytes.assign(input + 1, input + inputSize);
    }
    const u8* data = bytes.empty() ? nullptr : bytes.data();
    const size_t size = bytes.size();
    u32 classId = 0;
    GbxReferenceTable table;
    if (!ParseGbxReferenceTable(data, static_cast<u32>(size), classId, table)) {
        return 0;
    }
    if (table.bodyOffset > size || table.externals.size() > table.nodeCount) {
        std::abort();
    }
    u32 locatedClass = 0;
    u32 bodyOffset = 0;
    if (!LocateGbxBody(data, static_cast<u32>(size), locatedClass, bodyOffset) || bodyOffset != table.bodyOffset
        || locatedClass != classId) {
        std::abort();
    }
    for (const GbxExternalReference& reference : table.externals) {
        std::string path;
        ResolveGbxReferencePath(table, "Env\\Media\\Folder\\File.Gbx", reference, path);
        if (!table.HasNodeIndex(reference.nodeIndex)) {
            std::abort();
        }
    }
    return 0;
}

/*
 * Converts between raw fuzz bytes and a mode byte's five flags plus the file that follows them.
 * Decode ignores the top three bits, so 0xE3 reads like 3 and Encode writes it back as 3.
 */
#include "StaticSolidNodeFuzzInput.h"

namespace {

// Saved inputs store these bits, so changing a value changes what an existing corpus means.
constexpr u8 kEncrypted = 1;
constexpr u8 kCompressed = 2;
constexpr u8 kExpected = 4;
constexpr u8 kWithModelList = 8;
constexpr u8 kSingleEntry = 16;

}  // namespace

StaticSolidNodeFuzzInput StaticSolidNodeFuzzInput::Decode(const u8* data, std::size_t size)
{
    StaticSolidNodeFuzzInput input;
    if (size == 0) {
        return input;
    }
    const u8 mode = data[0];
    input.encrypted = (mode & kEncrypted) != 0;
    input.compressed = (mode & kCompressed) != 0;
    input.expected = (mode & kExpected) != 0;
    input.withModelList = (mode & kWithModelList) != 0;
    input.singleEntry = (mode & kSingleEntry) != 0;
    input.file.assign(data + 1, data + size);
    return input;
}

std::vector<u8> StaticSolidNodeFuzzInput::Encode() const
{
    u8 mode = 0;
    mode |= encrypted ? kEncrypted : 0;
    mode |= compressed ? kCompressed : 0;
    mode |= expected ? kExpected : 0;
    mode |= withModelList ? kWithModelList : 0;
    mode |= singleEntry ? kSingleEntry : 0;
    std::vector<u8> bytes{mode};
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

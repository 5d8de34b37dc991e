#include "format/assets/decoration/DecorationSize.h"
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/SampleFiles.h"

#include <cstddef>
#include <cstdint>

using namespace DodoFormat;

// The size of the pack's decoration that a fixed map names, and every file
// read alone as a decoration and as a decoration-size file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<fuzzpack::PackFile> files = fuzzpack::DecodePackFiles(data, size);
    const auto opened = fuzzpack::OpenPackOf(files, "Deco");
    if (!opened) {
        return 0;
    }
    ResolveDecorationSize(opened->pack, fuzzsample::DecorationMap());
    for (const fuzzpack::PackFile& file : files) {
        const u8* bytes = file.bytes.empty() ? nullptr : file.bytes.data();
        DecorationIdentity identity;
        ReadDecorationIdentity(bytes, file.bytes.size(), &identity, nullptr);
        ParseDecorationSizeFile(bytes, file.bytes.size());
    }
    return 0;
}

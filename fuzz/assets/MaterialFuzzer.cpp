#include "format/assets/material/InstalledMaterialArchive.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "format/assets/material/ShaderApplyFile.h"
#include "fuzz/support/FuzzPackInput.h"

#include <cstddef>
#include <cstdint>

using namespace DodoFormat;

// Every file of a pack resolved as a material, with its render definition
// and remaps read from the files they name; each file also read alone as a
// material and as a bitmap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<fuzzpack::PackFile> files = fuzzpack::DecodePackFiles(data, size);
    const auto opened = fuzzpack::OpenPackOf(files, "Stadium");
    if (!opened) {
        return 0;
    }
    InstalledMaterialArchive archive(opened->pack);
    for (const fuzzpack::PackFile& file : files) {
        archive.ResolveMaterialPath(file.name);
        const u8* bytes = file.bytes.empty() ? nullptr : file.bytes.data();
        const u32 byteCount = static_cast<u32>(file.bytes.size());
        ParsePlugMaterialGbx(bytes, byteCount);
        u32 render = 0;
        ReadBitmapFile(bytes, byteCount, render);
    }
    return 0;
}

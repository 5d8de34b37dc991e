#include "format/archive/ArchiveByteReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

using namespace DodoFormat;

// The first byte picks the id-table limit; the reader then walks the rest,
// each operation chosen by the low bits of the next byte it sees.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > std::numeric_limits<u32>::max()) {
        return 0;
    }
    ArchiveByteReader reader;
    if (!reader.Reset(data + 1, static_cast<u32>(size - 1), data[0] & 0x3Fu)) {
        std::abort();
    }
    DodoFormat::CMwIdArchiveCodec::Record record;
    std::string text;
    for (u32 step = 0; step < 4096 && reader.Remaining() > 0; ++step) {
        u8 op = 0;
        reader.ReadNat8(op);
        const u32 before = reader.Offset();
        u32 word = 0;
        float real = 0.0f;
        bool ok = false;
        switch (op & 7u) {
        case 0:
            ok = reader.ReadNat32(word);
            break;
        case 1:
            ok = reader.ReadReal(real);
            break;
        case 2:
            ok = reader.ReadString(text);
            break;
        case 3:
            ok = reader.Skip(op >> 3);
            break;
        case 4: {
            // A copy reads ahead without moving the original.
            ArchiveByteReader copy = reader;
            copy.ReadMwId(record);
            ok = reader.Offset() == before;
            if (!ok) {
                std::abort();
            }
            break;
        }
        default:
            ok = reader.ReadMwId(record);
            break;
        }
        if (reader.Offset() > reader.Size() || reader.IdTable().size() > reader.IdTableLimit()) {
            std::abort();
        }
        if (!ok && reader.Offset() != before) {
            std::abort();
        }
    }
    return 0;
}

/*
 * Writes the text of a CUDA source in which one session's packed data are constants. The generator
 * appends to a single string: the byte blocks, then the tuning and shape words, then two pointer
 * variables that start at zero and are filled once the module is loaded. Numbers go out as raw
 * bytes or 32-bit patterns, so no float is rounded on its way through text. The generator and the
 * readable listing share one shape count, so both cover the same whole records.
 */
#include "simulation/backends/cuda/CudaSessionFactsSource.h"

#include <cstdio>
#include <cstring>

namespace vantorel::simulation {

namespace cuda_session_facts_source_detail {

// Opens the namespace only; the functions that append it close it themselves with a final brace.
constexpr const char* ResearchNamespace = "namespace vantorel::simulation::cuda::research {\n";

// For the name "VantorelSessionScene" this emits the type VantorelSessionSceneStorageType, the
// constant VantorelSessionSceneStorage and the accessor VantorelSessionSceneBytes(). The alignment
// is that of the packed type, so the bytes can be read as that type. C linkage keeps the
// accessor's name unmangled for the link.
void AppendByteBlock(std::string& text, const char* name, std::size_t alignment, std::span<const u8> bytes)
{
    // One entry such as "0xffu," takes 6 characters and the null, which fits in 8.
    char literal[8];
    text += "struct alignas(" + std::to_string(alignment) + ") ";
    text += name;
    // The device compiler refuses a zero-length array: an empty block holds
    // one zero byte that no kernel reads, since the header's counts are zero.
    const std::size_t length = bytes.empty() ? 1 : bytes.size();
    text += "StorageType { unsigned char bytes[" + std::to_string(length) + "]; };\n__device__ __constant__ ";
    text += name;
    text += "StorageType ";
    text += name;
    text += "Storage = {{\n";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(literal, sizeof literal, "0x%02xu,", static_cast<unsigned>(bytes[i]));
        text += literal;
        if ((i + 1) % 16 == 0) {
            text += '\n';
        }
    }
    text += "}};\nextern \"C\" __device__ const unsigned char* ";
    text += name;
    text += "Bytes() { return ";
    text += name;
    text += "Storage.bytes; }\n";
}

// Little-endian word at a byte offset, cut at the limit and filled with zeros.
u32 WordAt(std::span<const u8> bytes, std::size_t offset, std::size_t limit) noexcept
{
    u32 word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = offset + i;
        // The limit stops at the end of the record and the size at the end of the data. With
        // offset 4 and limit 6, bytes 4 and 5 fill the low half of the word and the high half
        // stays zero.
        if (at < limit && at < bytes.size()) {
            word |= static_cast<u32>(bytes[at]) << (8 * i);
        }
    }
    return word;
}

// Pads to eight digits, so 1 becomes "00000001"; the caller adds the "0x" and the suffix.
std::string HexWord(u32 word)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(word));
    return text;
}

void AppendTuningWords(std::string& text, const CudaVehicleTuning& tuning)
{
    // Views the tuning as its bytes in memory, so the word indexes follow the layout of the
    // struct.
    const std::span<const u8> bytes(reinterpret_cast<const u8*>(&tuning), sizeof tuning);
    text += ResearchNamespace;
    // The general template is declared without a body; only the specialisations below have one. An
    // index past the last word therefore has no definition to link against.
    text += "template<unsigned int Index>\n__device__ unsigned int VantorelSessionTuningWord();\n";
    // Rounds up: 10 bytes make 3 words, and WordAt fills the missing bytes of the last one with
    // zeros.
    const std::size_t words = (bytes.size() + 3) / 4;
    for (std::size_t w = 0; w < words; ++w) {
        text += "template<> __device__ unsigned int VantorelSessionTuningWord<" + std::to_string(w) +
                ">() { return 0x" + HexWord(WordAt(bytes, 4 * w, bytes.size())) + "u; }\n";
    }
    text += "}\n";
}

void AppendShapeWords(std::string& text, std::span<const u8> shapes, u32 stride)
{
    text += ResearchNamespace;
    text += "template<unsigned int Index>\n__device__ unsigned int VantorelSessionShapeWord(unsigned int shapeIndex);\n";
    // The word count comes from the record type and not from the stride. With a shorter stride
    // each word of the record still gets its function, and the part beyond the stride reads as
    // zero.
    const std::size_t words = (sizeof(CudaVehicleCollisionShape) + 3) / 4;
    const u32 shapeCount = CudaSessionCollisionShapeCount(shapes, stride);
    for (std::size_t w = 0; w < words; ++w) {
        // The word index is fixed at compile time while the shape index is an argument, hence a
        // switch in each specialisation. Without shapes only the default case remains.
        text += "template<> __device__ unsigned int VantorelSessionShapeWord<" + std::to_string(w) +
                ">(unsigned int shapeIndex) { switch (shapeIndex) {\n";
        for (u32 s = 0; s < shapeCount; ++s) {
            const std::size_t base = static_cast<std::size_t>(s) * stride;
            // With a stride of 48, word 3 of shape 2 has base 96 and comes from bytes 108 to 111.
            // The limit of 144 keeps it out of the next shape.
            text += "case " + std::to_string(s) + "u: return 0x" + HexWord(WordAt(shapes, base + 4 * w, base + stride)) +
                    "u;\n";
        }
        text += "default: return 0u; } }\n";
    }
    text += "}\n";
}

// Emits a writable 64-bit variable, named with the suffix "Storage", and a getter for it.
// CudaSessionModule looks the variable up by that exact name, so C linkage and the suffix must
// stay.
void AppendPointerStore(std::string& text, const char* name)
{
    text += "extern \"C\" __device__ unsigned long long ";
    text += name;
    text += "Storage = 0ull;\n";
    text += "extern \"C\" __device__ unsigned long long ";
    text += name;
    text += "() { return ";
    text += name;
    text += "Storage; }\n";
}

// The span points at the record itself, so the record must outlive it.
template<typename Record>
std::span<const u8> BytesOf(const Record& record) noexcept
{
    return {reinterpret_cast<const u8*>(&record), sizeof record};
}

}  // namespace cuda_session_facts_source_detail

u32 CudaSessionCollisionShapeCount(std::span<const u8> collisionShapes, u32 stride) noexcept
{
    // A trailing partial record is not counted: 100 bytes with a stride of 48 give 2 shapes. The
    // test for zero avoids a division by zero.
    return stride == 0 ? 0u : static_cast<u32>(collisionShapes.size() / stride);
}

std::string GenerateCudaSessionFactsSource(const CudaSessionFacts& facts)
{
    using namespace cuda_session_facts_source_detail;
    std::string text;
    AppendByteBlock(text, "VantorelSessionConfiguration", alignof(CudaPackedStaticConfigurationHeader),
                    BytesOf(facts.configuration));
    AppendByteBlock(text, "VantorelSessionScene", alignof(CudaPackedSceneHeader), BytesOf(facts.scene));
    AppendByteBlock(text, "VantorelSessionCollisionShape", alignof(CudaVehicleCollisionShape), facts.collisionShapes);
    AppendByteBlock(text, "VantorelSessionCurveKey", alignof(CudaTuningCurveKey), facts.curveKeys);
    AppendTuningWords(text, facts.configuration.tuning);
    AppendShapeWords(text, facts.collisionShapes, facts.configuration.collisionShapes.stride);
    AppendPointerStore(text, "VantorelSessionConfigurationBase");
    AppendPointerStore(text, "VantorelSessionSceneBase");
    return text;
}

std::string DescribeCudaSessionCollisionShapes(std::span<const u8> collisionShapes, u32 stride)
{
    std::string text;
    const u32 count = CudaSessionCollisionShapeCount(collisionShapes, stride);
    char line[512];
    for (u32 s = 0; s < count; ++s) {
        // A stride shorter than the record leaves the rest of the record zero.
        u8 record[sizeof(CudaVehicleCollisionShape)]{};
        // Copies the smaller of the two sizes, so a longer stride never overruns the record. Going
        // through a copy also means the byte span needs no particular alignment.
        std::memcpy(record, collisionShapes.data() + static_cast<std::size_t>(s) * stride,
                    stride < sizeof record ? stride : sizeof record);
        CudaVehicleCollisionShape shape;
        std::memcpy(&shape, record, sizeof record);
        const GmBoxAligned& bounds = shape.localBounds;
        // Hexadecimal floats show the exact value, so two listings can be compared as text.
        std::snprintf(line, sizeof line, "shape[%u] center=(%a,%a,%a) radii=(%a,%a,%a) wheel=%u material=%u\n",
                      static_cast<unsigned>(s), static_cast<double>(bounds.center.x),
                      static_cast<double>(bounds.center.y), static_cast<double>(bounds.center.z),
                      static_cast<double>(bounds.halfExtents.x), static_cast<double>(bounds.halfExtents.y),
                      static_cast<double>(bounds.halfExtents.z), static_cast<unsigned>(shape.wheelIndex),
                      static_cast<unsigned>(shape.surfaceMaterial));
        text += line;
    }
    return text;
}

std::string CudaLinkArchitectureOption(int major, int minor)
{
    return "-arch=sm_" + std::to_string(major) + std::to_string(minor);
}

}  // namespace vantorel::simulation

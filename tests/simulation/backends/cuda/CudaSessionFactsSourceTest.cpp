/*
 * Checks the text of the CUDA source that bakes session data into byte blocks and per-word
 * accessors. Facts holds the inputs, its Source() generates the text, and the tests look for exact
 * fragments in it, count repeats or compare its end. As whole fragments are matched, a changed
 * space or line break in the generator fails here just like a changed value. The remaining checks
 * cover the helpers that describe shapes, count them and name the link architecture.
 */
#include "simulation/backends/cuda/CudaSessionFactsSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cuda_session_facts_source_test {

using namespace vantorel::simulation;

// The text between a block's opening and its closing braces.
std::string BlockLiterals(const std::string& source, const std::string& name)
{
    // The name also occurs in the block's type and in its accessor; the " = {{" after it singles
    // out the definition.
    const std::string open = name + "Storage = {{\n";
    const std::size_t begin = source.find(open);
    EXPECT_NE(begin, std::string::npos) << name;
    const std::size_t first = begin + open.size();
    // The cut ends right before the closing braces, so the newline of the last literal line stays
    // in the result.
    return source.substr(first, source.find("}};", first) - first);
}

// Counts matches that do not overlap, since each search resumes behind the last match. The part
// must not be empty: its length is the step, and a step of zero would find the same place forever.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Inputs of one generation. A fresh one has a value-initialised configuration and no shapes or
// curve keys, so a test sets just what it is about. The text is built anew on each Source() call,
// and changes made after the call do not reach a string already taken.
struct Facts {
    std::unique_ptr<CudaPackedStaticConfigurationHeader> configuration =
        std::make_unique<CudaPackedStaticConfigurationHeader>();
    CudaPackedSceneHeader scene;
    std::vector<u8> shapes;
    std::vector<u8> curveKeys;

    std::string Source() const { return GenerateCudaSessionFactsSource({*configuration, scene, shapes, curveKeys}); }
};

// The shapes' object bytes, back to back. The stride that belongs to them is therefore
// sizeof(CudaVehicleCollisionShape).
std::vector<u8> ShapeBytes(const std::vector<CudaVehicleCollisionShape>& shapes)
{
    std::vector<u8> bytes(shapes.size() * sizeof(CudaVehicleCollisionShape));
    std::memcpy(bytes.data(), shapes.data(), bytes.size());
    return bytes;
}

TEST(CudaSessionFactsSource, TheConfigurationHeaderIsOneHundredAndEightFullLinesOfByteLiterals)
{
    Facts facts;
    const std::string literals = BlockLiterals(facts.Source(), "VantorelSessionConfiguration");
    std::istringstream lines(literals);
    std::string line;
    std::size_t lineCount = 0;
    // getline drops the newline, so a line's size counts literals alone: 16 bytes of six
    // characters each, as in "0x46u,", make 96. Then 108 lines of 16 bytes are the header's 1728
    // bytes, with no short line at the end.
    while (std::getline(lines, line)) {
        ++lineCount;
        EXPECT_EQ(line.size(), 16u * 6u) << line;
    }
    EXPECT_EQ(lineCount, 108u);
    // The magic's first byte, little-endian: "KZCUDACF" ends in 'F'.
    EXPECT_EQ(literals.substr(0, 6), "0x46u,");
}

TEST(CudaSessionFactsSource, BlocksDeclareTheirAlignmentLengthAndCLinkageAccessor)
{
    Facts facts;
    // Sixteen bytes fill exactly one line, so the expected text below has one row of literals,
    // with its last comma kept before the newline.
    facts.curveKeys.assign(16, 0xAB);
    const std::string source = facts.Source();
    EXPECT_NE(source.find("struct alignas(8) VantorelSessionConfigurationStorageType { unsigned char bytes[1728]; };\n"
                          "__device__ __constant__ VantorelSessionConfigurationStorageType "
                          "VantorelSessionConfigurationStorage = {{\n"),
              std::string::npos);
    EXPECT_NE(source.find("struct alignas(8) VantorelSessionSceneStorageType { unsigned char bytes[184]; };"),
              std::string::npos);
    EXPECT_NE(source.find("struct alignas(4) VantorelSessionCurveKeyStorageType { unsigned char bytes[16]; };\n"
                          "__device__ __constant__ VantorelSessionCurveKeyStorageType VantorelSessionCurveKeyStorage = "
                          "{{\n0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,0xabu,"
                          "0xabu,0xabu,\n}};\nextern \"C\" __device__ const unsigned char* VantorelSessionCurveKeyBytes() "
                          "{ return VantorelSessionCurveKeyStorage.bytes; }\n"),
              std::string::npos);
}

// A zero-length array would not compile, so an empty block holds one zero byte.
TEST(CudaSessionFactsSource, NoShapesGiveAOneZeroByteBlockAndDefaultOnlyShapeWords)
{
    Facts facts;
    facts.configuration->collisionShapes.stride = sizeof(CudaVehicleCollisionShape);
    const std::string source = facts.Source();
    // The braces hold no literal at all. The array still has length 1, and aggregate
    // initialisation makes that byte zero.
    EXPECT_NE(source.find("struct alignas(4) VantorelSessionCollisionShapeStorageType { unsigned char bytes[1]; };\n"
                          "__device__ __constant__ VantorelSessionCollisionShapeStorageType "
                          "VantorelSessionCollisionShapeStorage = {{\n}};"),
              std::string::npos);
    // One accessor for each of 37 four-byte words, 148 bytes together. They exist even without
    // shapes, so code that names a word still compiles and gets 0 from the default branch.
    EXPECT_EQ(Count(source, "(unsigned int shapeIndex) { switch (shapeIndex) {\ndefault: return 0u; } }\n"), 37u);
    EXPECT_EQ(Count(source, "case "), 0u);
    EXPECT_EQ(DescribeCudaSessionCollisionShapes(facts.shapes, facts.configuration->collisionShapes.stride), "");
}

TEST(CudaSessionFactsSource, TuningWordsAreLittleEndianWordsOfTheTuningRecord)
{
    Facts facts;
    auto* tuning = reinterpret_cast<u8*>(&facts.configuration->tuning);
    for (std::size_t i = 0; i < sizeof(CudaVehicleTuning); ++i) {
        // Each byte holds its own offset modulo 256, so a returned word shows both where it was
        // read and in which byte order. Word 0 covers bytes 0 to 3 and, with the lowest byte
        // first, must read 0x03020100.
        tuning[i] = static_cast<u8>(i);
    }
    const std::string source = facts.Source();
    EXPECT_NE(source.find("namespace vantorel::simulation::cuda::research {\ntemplate<unsigned int Index>\n"
                          "__device__ unsigned int VantorelSessionTuningWord();\n"
                          "template<> __device__ unsigned int VantorelSessionTuningWord<0>() { return 0x03020100u; }\n"),
              std::string::npos);
    // Bytes 1040 to 1043 are 0x10 to 0x13 (1040 mod 256 is 16).
    EXPECT_NE(source.find("VantorelSessionTuningWord<260>() { return 0x13121110u; }\n}\n"), std::string::npos);
    // Words 0 to 260, which is 1044 bytes. The leading "template<>" leaves the primary template's
    // declaration out of the count.
    EXPECT_EQ(Count(source, "template<> __device__ unsigned int VantorelSessionTuningWord<"), 261u);
}

TEST(CudaSessionFactsSource, ShapeWordsSwitchOnTheShapeAndStopAtTheStride)
{
    std::vector<CudaVehicleCollisionShape> shapes(2);
    // Shape 0 keeps its defaults, so its wheel index comes out as 0xffffffff, the value for no
    // wheel, next to the 2 of shape 1.
    shapes[1].wheelIndex = 2;
    shapes[1].surfaceMaterial = 7;
    Facts facts;
    facts.configuration->collisionShapes = {0, 2, sizeof(CudaVehicleCollisionShape)};
    facts.shapes = ShapeBytes(shapes);
    const std::string source = facts.Source();
    // The wheel index is word 33 (byte 132); the body shape has none.
    EXPECT_NE(source.find("template<> __device__ unsigned int VantorelSessionShapeWord<33>(unsigned int shapeIndex) "
                          "{ switch (shapeIndex) {\ncase 0u: return 0xffffffffu;\ncase 1u: return 0x00000002u;\n"
                          "default: return 0u; } }\n"),
              std::string::npos);

    // A stride of 8 bytes: word 2 of shape 0 lies past its stride, in shape 1.
    Facts narrow;
    narrow.configuration->collisionShapes = {0, 2, 8};
    // At a stride of 8 these 16 bytes are two shapes. Word 0 is bytes 0 to 3 for shape 0, giving
    // 1, and bytes 8 to 11 for shape 1, giving 0x09090909.
    narrow.shapes = {1, 0, 0, 0, 2, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
    const std::string narrowSource = narrow.Source();
    EXPECT_NE(narrowSource.find("VantorelSessionShapeWord<0>(unsigned int shapeIndex) { switch (shapeIndex) {\n"
                                "case 0u: return 0x00000001u;\ncase 1u: return 0x09090909u;\n"),
              std::string::npos);
    // Word 2 starts at byte 8, which is not below the stride, so both shapes give 0. Without that
    // limit shape 0 would return its neighbour's 0x09090909, and shape 1 would read bytes 16 to
    // 19, behind the end of the data.
    EXPECT_NE(narrowSource.find("VantorelSessionShapeWord<2>(unsigned int shapeIndex) { switch (shapeIndex) {\n"
                                "case 0u: return 0x00000000u;\ncase 1u: return 0x00000000u;\n"),
              std::string::npos);
}

TEST(CudaSessionFactsSource, TheTwoPointerStoresStartAtZero)
{
    Facts facts;
    const std::string source = facts.Source();
    const std::string expected =
        "extern \"C\" __device__ unsigned long long VantorelSessionConfigurationBaseStorage = 0ull;\n"
        "extern \"C\" __device__ unsigned long long VantorelSessionConfigurationBase() { return "
        "VantorelSessionConfigurationBaseStorage; }\n"
        "extern \"C\" __device__ unsigned long long VantorelSessionSceneBaseStorage = 0ull;\n"
        "extern \"C\" __device__ unsigned long long VantorelSessionSceneBase() { return "
        "VantorelSessionSceneBaseStorage; }\n";
    // Must hold before the subtraction below, which would wrap around on a shorter text and make
    // substr throw.
    ASSERT_GE(source.size(), expected.size());
    // Comparing the tail also fixes that nothing follows the two stores. Unlike the byte blocks
    // they are not __constant__, and extern "C" keeps their names unmangled.
    EXPECT_EQ(source.substr(source.size() - expected.size()), expected);
}

TEST(CudaSessionFactsSource, ShapeLinesShowBoundsInHexadecimalWithWheelAndMaterial)
{
    std::vector<CudaVehicleCollisionShape> shapes(2);
    // These values are exact in binary, so the hexadecimal text can be compared literally: 1.5 is
    // 0x1.8p+0, -2 is -0x1p+1, 0.25 is 0x1p-2 and 3 is 0x1.8p+1.
    shapes[1].localBounds = GmBoxAligned::FromCenterHalfExtents({1.5f, -2.0f, 0.0f}, {0.25f, 1.0f, 3.0f});
    shapes[1].wheelIndex = 3;
    shapes[1].surfaceMaterial = 12;
    EXPECT_EQ(DescribeCudaSessionCollisionShapes(ShapeBytes(shapes), sizeof(CudaVehicleCollisionShape)),
              "shape[0] center=(0x0p+0,0x0p+0,0x0p+0) radii=(0x0p+0,0x0p+0,0x0p+0) wheel=4294967295 material=0\n"
              "shape[1] center=(0x1.8p+0,-0x1p+1,0x0p+0) radii=(0x1p-2,0x1p+0,0x1.8p+1) wheel=3 material=12\n");
}

TEST(CudaSessionFactsSource, ShapeCountAndArchitectureOption)
{
    const std::vector<u8> bytes(300);
    // 300 bytes hold two shapes of 148 with 4 bytes left over, and the incomplete third does not
    // count. A stride of zero gives no shapes instead of a division by zero.
    EXPECT_EQ(CudaSessionCollisionShapeCount(bytes, 148), 2u);
    EXPECT_EQ(CudaSessionCollisionShapeCount(bytes, 0), 0u);
    const struct {
        int major;
        int minor;
        const char* option;
    } cases[] = {{7, 5, "-arch=sm_75"}, {8, 6, "-arch=sm_86"}, {12, 0, "-arch=sm_120"}};
    for (const auto& c : cases) {
        // The option is the major and minor numbers written side by side, so 12 and 0 become 120.
        EXPECT_EQ(CudaLinkArchitectureOption(c.major, c.minor), c.option);
    }
}

}  // namespace cuda_session_facts_source_test

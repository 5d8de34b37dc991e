/*
 * Checks the surface records made from material flags, and the sizes and refusals of the variable
 * layouts in material and custom material chunks. The layout tests are tables of LayoutCase rows:
 * ExpectLayouts puts a row's chunk into a file built by WithExternal, parses it, and compares the
 * outcome and the bytes taken. The flags tests look at the Materials records of the archive
 * instead.
 */
#include "FamilyReaderFixture.h"

#include "support/static_solid/MaterialNodeWriters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace material_node_reader_test {

using DodoFormat::ArchivePool;
using DodoFormat::StaticSolidNodeKey;
using solidtest::MaterialClass;
using solidtest::StaticSolidFileWriter;

constexpr u32 kCustomClass = 0x0903A000u;
// The marker word that opens a block which states its own size.
constexpr u32 kSkip = 0x534B4950u;

// A material file whose node 1 is the external file Shader of Media.
solidtest::StaticSolidFile WithExternal(u32 rootClassId, const solidtest::NodeChunks& chunks)
{
    StaticSolidFileWriter writer(rootClassId);
    // Root 0, external file 1, and 2 and 3 as nodes of this file. The cases need both kinds,
    // because an entry that must be external is refused when it names node 2.
    writer.Gbx().SetNodeCount(4);
    writer.Gbx().AddExternalReference(1, "Shader.Gbx", writer.Gbx().AddFolderPath("Media"));
    chunks(writer);
    writer.Body().End();
    return writer.Build();
}

// One chunk after the external file, and the bytes its reader takes when it reads.
struct LayoutCase {
    const char* what;
    u32 chunk;
    std::function<void(gbxtest::ChunkWriter&)> payload;
    // Compared when read is true; the refused rows hold 0 here and it is not looked at.
    u32 consumed;
    bool read;
};

class MaterialNodeReaderTest : public solidtest::FamilyReaderTest {
protected:
    // The length of the array is deduced, so rows can be added without a count to keep in step.
    template <std::size_t N>
    void ExpectLayouts(u32 rootClassId, const LayoutCase (&cases)[N])
    {
        for (const LayoutCase& c : cases) {
            // A file of its own for each row, checked with EXPECT, lets the remaining rows run
            // after one has failed.
            const bool parsed = Parse(WithExternal(rootClassId, [&](StaticSolidFileWriter& writer) {
                writer.Body().U32(c.chunk);
                c.payload(writer.Body());
            }));
            EXPECT_EQ(parsed, c.read) << c.what;
            if (c.read) {
                EXPECT_EQ(Consumed(c.chunk), c.consumed) << c.what;
            }
        }
    }
};

TEST_F(MaterialNodeReaderTest, EachFlagsChunkRecordsTheSurfaceMaterialOfItsLowByte)
{
    ASSERT_TRUE(ParseNode(MaterialClass, [](StaticSolidFileWriter& writer) {
        // The low byte alone picks the material: 0xABCD1217 ends in 0x17, which is 23 and the golf
        // ball, 0x80000006 gives 6 for dirt, and 3 gives ice. The bits above it are set
        // differently to show that they do not matter.
        solidtest::WriteMaterialFlags(writer, 0xABCD1217u, MaterialClass + 0x02);
        solidtest::WriteMaterialFlags(writer, 0x80000006u, MaterialClass + 0x0A);
        solidtest::WriteMaterialFlags(writer, 0x00000003u, MaterialClass + 0x0E);
    }));
    const auto& records = Records<ArchivePool::Materials>();
    // A later flags chunk adds a record and does not replace the earlier one, so a single node has
    // three under the same key, in stream order.
    ASSERT_EQ(records.size(), 3u);
    const EPlugSurfaceMaterialId expected[] = {EPlugSurfaceMaterialId_GolfBall, EPlugSurfaceMaterialId_Dirt,
                                               EPlugSurfaceMaterialId_Ice};
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].key, (StaticSolidNodeKey{0, 0}));
        EXPECT_TRUE(records[i].definition.material.surface.IsDefined());
        EXPECT_EQ(records[i].definition.material.surface.MaterialId(), expected[i]);
        // A flags chunk defines the surface and leaves the asset and the dirt remap unset.
        EXPECT_FALSE(records[i].definition.material.asset.IsValid());
        EXPECT_FALSE(records[i].definition.remaps.terrainModifierDirt.has_value());
    }
    EXPECT_EQ(Consumed(MaterialClass + 0x02), 4u);
}

TEST_F(MaterialNodeReaderTest, WithoutAnArchiveAFlagsChunkIsReadAndNothingKept)
{
    ASSERT_TRUE(Parse(solidtest::NodeFile(MaterialClass,
                                          [](StaticSolidFileWriter& writer) { solidtest::WriteMaterialFlags(writer, 23); }),
                      {false, false}));
    // The flags word is still taken, so that the stream stands at the next chunk id.
    EXPECT_EQ(Consumed(MaterialClass + 0x02), 4u);
    EXPECT_TRUE(Records<ArchivePool::Materials>().empty());
}

TEST_F(MaterialNodeReaderTest, ParameterListsAreReferencesOrInlineEntries)
{
    // A reference other than none stands for the whole list, 4 bytes. After none come a count and
    // the entries, each a word, a kind and a reference: two of them give 4 + 4 + 2 * 12 = 32. Kind
    // 0 names a node and kind 1 an external file. Chunk +0x09 adds two references to an entry, 4 +
    // 4 + 20 = 28, and +0x0C ends with one more word.
    const LayoutCase cases[] = {
        {"a reference ends the chunk", MaterialClass + 0x08, [](gbxtest::ChunkWriter& b) { b.NodeRef(2); }, 4, true},
        {"no entries", MaterialClass + 0x08, [](gbxtest::ChunkWriter& b) { b.NoNode().U32(0); }, 8, true},
        {"no entries, then words", MaterialClass + 0x0C, [](gbxtest::ChunkWriter& b) { b.NoNode().U32(0).U32(0); }, 12,
         true},
        {"a node entry and an external one", MaterialClass + 0x08,
         [](gbxtest::ChunkWriter& b) { b.NoNode().U32(2).U32(0).U32(0).NodeRef(2).U32(0).U32(1).NodeRef(1); }, 32,
         true},
        {"two more externals per entry", MaterialClass + 0x09,
         [](gbxtest::ChunkWriter& b) { b.NoNode().U32(1).U32(0).U32(1).NodeRef(1).NoNode().NodeRef(1); }, 28, true},
        {"an entry kind above 1", MaterialClass + 0x08,
         [](gbxtest::ChunkWriter& b) { b.NoNode().U32(1).U32(0).U32(2).NodeRef(2); }, 0, false},
        {"an external entry naming a node", MaterialClass + 0x08,
         [](gbxtest::ChunkWriter& b) { b.NoNode().U32(1).U32(0).U32(1).NodeRef(2); }, 0, false},
    };
    ExpectLayouts(MaterialClass, cases);
}

TEST_F(MaterialNodeReaderTest, CustomMaterialChunksTakeTheirLayouts)
{
    // Writes one named register table: a count, the name, rows, columns and a word, then the cells
    // and a closing word.
    auto table = [](u32 rows, u32 columns) {
        return [rows, columns](gbxtest::ChunkWriter& b) {
            b.U32(1).Id("Register").U32(rows).U32(columns).U32(1);
            // 0x100000 times 0x100000 is 2 to the 40th, which wraps to 0 in 32 bits. The bound on
            // rows keeps cells out of that file whatever the product is, and the reader has to
            // refuse the table instead of taking it as one with no cells.
            for (u32 i = 0; i < rows * columns && rows < 0x1000; ++i) {
                b.U32(i);
            }
            b.U32(0);
        };
    };
    // The registers of 2 by 3 take 4 for the count, 20 for the name (12 and 8 letters), 12 for
    // rows, columns and the word after them, 24 for 6 cells and 4 for the closing word. Chunks
    // +0x0F and +0x11 get the same block of 8 bytes, but +0x11 accepts a block of one word and
    // refuses this one.
    const LayoutCase cases[] = {
        {"mask bit 0: 4 more bytes", kCustomClass + 0x0D,
         [](gbxtest::ChunkWriter& b) { b.U32(1).U32(0).U32(0).U32(0).U32(0); }, 20, true},
        {"mask bit 1: none", kCustomClass + 0x0D, [](gbxtest::ChunkWriter& b) { b.U32(2).U32(0).U32(0).U32(0); }, 16,
         true},
        {"a skippable block", kCustomClass + 0x0F, [](gbxtest::ChunkWriter& b) { b.U32(kSkip).U32(8).U32(1).U32(2); },
         16, true},
        {"a word block of 8 bytes", kCustomClass + 0x11,
         [](gbxtest::ChunkWriter& b) { b.U32(kSkip).U32(8).U32(1).U32(2); }, 0, false},
        {"a word block", kCustomClass + 0x11, [](gbxtest::ChunkWriter& b) { b.U32(kSkip).U32(4).U32(1); }, 12, true},
        {"a block without its marker", kCustomClass + 0x0F, [](gbxtest::ChunkWriter& b) { b.U32(0).U32(0); }, 0,
         false},
        {"registers of 2 by 3", kCustomClass + 0x0A, table(2, 3), 4 + 20 + 12 + 24 + 4, true},
        {"registers whose size passes 32 bits", kCustomClass + 0x0A, table(0x100000, 0x100000), 0, false},
        {"a name flag above 1", kCustomClass + 0x0C, [](gbxtest::ChunkWriter& b) { b.U32(1).Id("Name").U32(2); }, 0,
         false},
        {"bitmaps", kCustomClass + 0x06, [](gbxtest::ChunkWriter& b) { b.U32(1).Id("Diffuse").U32(0).NodeRef(1); },
         4 + 4 + 4 + 4 + 7 + 4 + 4, true},
        {"an unlisted chunk of the strict class", kCustomClass + 0x05, [](gbxtest::ChunkWriter& b) { b.U32(0); }, 0,
         false},
    };
    ExpectLayouts(kCustomClass, cases);
}

}  // namespace material_node_reader_test

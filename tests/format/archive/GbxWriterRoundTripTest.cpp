/*
 * Builds files with the test writer and reads them back with the production parser and byte
 * reader, so that other tests can rely on the writer's output. The reference table is parsed first
 * because it supplies the body offset to seek to. From there the body is read in stored order, and
 * each read must consume exactly what the writer put there. The last test covers the order in
 * which the writer accepts folders.
 */
#include "format/archive/ArchiveByteReader.h"
#include "format/archive/GbxReferenceTable.h"
#include "support/gbx/GbxWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace gbx_writer_round_trip_test {

using namespace DodoFormat;

using Codec = DodoFormat::CMwIdArchiveCodec;
using gbxtest::ChunkWriter;
using gbxtest::GbxWriter;

// A body walked the way the node readers walk it: known chunks are read,
// unknown skippable ones are stepped over by their size.
TEST(GbxWriter, BodyChunksSkipChunksAndIdsReadBack)
{
    GbxWriter writer;
    writer.SetClassId(0x0A030000u);
    writer.AddFolderPath("Media\\Solid");
    // Adding the same path again returns the existing folder. The parsed table therefore has two
    // folders, not four, and the reference points at number 2.
    writer.AddExternalReference(2, "Car.Solid.Gbx", writer.AddFolderPath("Media\\Solid"));
    ChunkWriter& body = writer.Body();
    body.BeginChunk(0x0A030001u).Id("Body").Real(1.5f).NodeRef(2).EndChunk();
    body.BeginChunk(0x0A030077u, true).U32(1).U32(2).Id("Hidden").EndChunk();
    body.BeginChunk(0x0A030002u).Id("Body").NoNode().EndChunk();
    body.End();
    const std::vector<u8> file = writer.Build();

    u32 classId = 0;
    GbxReferenceTable table;
    ASSERT_TRUE(ParseGbxReferenceTable(file.data(), static_cast<u32>(file.size()), classId, table));
    EXPECT_EQ(table.folders.Paths(), (std::vector<std::string>{"Media\\", "Media\\Solid\\"}));
    EXPECT_EQ(table.externals[0].folderIndex, 2u);

    ArchiveByteReader reader;
    ASSERT_TRUE(reader.Reset(file.data(), static_cast<u32>(file.size()), 32));
    ASSERT_TRUE(reader.Seek(table.bodyOffset));
    u32 chunk = 0;
    Codec::Record id;
    float real = 0.0f;
    u32 node = 0;

    ASSERT_TRUE(reader.ReadNat32(chunk));
    EXPECT_EQ(chunk, 0x0A030001u);
    ASSERT_TRUE(reader.ReadMwId(id));
    EXPECT_EQ(id.name, "Body");
    ASSERT_TRUE(reader.ReadReal(real));
    // Comparing the bits demands an exact copy of the float, with no tolerance.
    EXPECT_EQ(std::bit_cast<u32>(real), std::bit_cast<u32>(1.5f));
    ASSERT_TRUE(reader.ReadNat32(node));
    // The stored node reference is 2, the index given to the external above, which links body and
    // table.
    EXPECT_TRUE(table.HasNodeIndex(node));

    u32 skip = 0;
    u32 size = 0;
    ASSERT_TRUE(reader.ReadNat32(chunk));
    ASSERT_TRUE(reader.ReadNat32(skip));
    EXPECT_EQ(skip, ChunkWriter::SkipMarker);
    ASSERT_TRUE(reader.ReadNat32(size));
    // The size counts the bytes after the size word, so this lands on the next chunk id without
    // interpreting the contents.
    ASSERT_TRUE(reader.Skip(size));

    ASSERT_TRUE(reader.ReadNat32(chunk));
    EXPECT_EQ(chunk, 0x0A030002u);
    // "Hidden" went into the writer's table but the reader skipped it, so the
    // back reference to "Body" (entry 1) still resolves.
    ASSERT_TRUE(reader.ReadMwId(id));
    EXPECT_EQ(id.name, "Body");
    ASSERT_TRUE(reader.ReadNat32(node));
    // NoNode is stored as a word with all bits set, distinct from a node index.
    EXPECT_EQ(node, 0xFFFFFFFFu);
    ASSERT_TRUE(reader.ReadNat32(chunk));
    EXPECT_EQ(chunk, ChunkWriter::EndMarker);
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(GbxWriter, FoldersMustBeAddedInPreOrder)
{
    GbxWriter writer;
    const u32 a = writer.AddFolder(0, "A");
    writer.AddFolder(0, "B");
    // Adding B closes the subtree of A. A late child of A would belong before B in the file and
    // shift the index already handed out for B, so the writer throws instead.
    EXPECT_THROW(writer.AddFolder(a, "Late"), std::logic_error);
}

}  // namespace gbx_writer_round_trip_test

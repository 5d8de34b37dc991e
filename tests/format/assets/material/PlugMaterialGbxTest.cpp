/*
 * Feeds hand-written material files to ParsePlugMaterialGbx and checks the surface id it returns,
 * or that it refuses the file. MaterialFile wraps a body in a file with a node table, and
 * SurfaceOf reduces the parse to an optional number, so a refusal stays distinct from surface 0.
 * The table-driven tests cover the flags word, node references, in-place nodes and the custom
 * material node. The rest deal with cut, overlong and very deeply nested input.
 */
#include "format/archive/ids/PlugIds.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "support/gbx/GbxWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace plug_material_gbx_test {

using namespace DodoFormat;

// End closes a node as well as the whole body, so a body with a nested node needs one for each.
// Skip stands between a chunk id and a byte size and lets a reader step over a chunk it does not
// know.
constexpr u32 End = 0xFACADE01u;
constexpr u32 Skip = 0x534B4950u;

// A material file of nodeCount nodes whose node 1 is an external reference,
// with the body written by `body` and closed by the end marker.
std::vector<u8> MaterialFile(const std::function<void(gbxtest::ChunkWriter&)>& body, u32 classId = PlugIds::Material::ClassId,
                             u32 nodeCount = 8)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(classId).SetNodeCount(nodeCount);
    // The folder has to be added first, because the external reference is made with the index
    // returned here.
    const u32 folder = gbx.AddFolderPath("Media\\Texture");
    gbx.AddExternalReference(1, "Rock.Texture.Gbx", folder);
    // This helper writes nothing to the body afterwards, so the callback has to write the end
    // marker itself.
    body(gbx.Body());
    return gbx.Build();
}

std::optional<u32> SurfaceOf(const std::vector<u8>& file)
{
    const std::optional<MaterialSurfaceDefinition> surface =
        ParsePlugMaterialGbx(file.data(), static_cast<u32>(file.size()));
    if (!surface) {
        return std::nullopt;
    }
    // An accepted file must give a defined surface even if it has no flags chunk.
    EXPECT_TRUE(surface->IsDefined());
    return static_cast<u32>(surface->MaterialId());
}

TEST(MaterialFlagsTest, FoldingByChunk)
{
    struct Case {
        u32 value;
        u32 chunk;
        u32 expected;
    };
    // For chunk 0x09079002 the bits 0x01E00000 are cleared and the top bit is set, so 0x01E0007F
    // becomes 0x8000007F. For 0x0907900A only the top bit is set. Words from the other two chunks
    // pass through unchanged.
    const Case cases[] = {
        {0xFFFFFFFFu, 0x09079002u, 0xFE1FFFFFu},
        {0x01E0007Fu, 0x09079002u, 0x8000007Fu},
        {0x00000005u, 0x0907900Au, 0x80000005u},
        {0x7FFFFFFFu, 0x0907900Au, 0xFFFFFFFFu},
        {0x00000005u, 0x0907900Eu, 0x00000005u},
        {0x12345678u, 0x09079001u, 0x12345678u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeMaterialFlags(c.value, c.chunk), c.expected) << std::hex << c.chunk << " " << c.value;
    }
}

TEST(PlugMaterialGbxTest, SurfaceComesFromTheLastFlagsChunk)
{
    struct Case {
        const char* what;
        std::function<void(gbxtest::ChunkWriter&)> body;
        u32 surface;
    };
    // The surface is the low byte of the folded flags: 0xFFFFFF7F gives 127 and 0x00000102 gives
    // 2. The word in chunk 0x0907900F is read to keep the position right but does not replace the
    // 4 set before it.
    const Case cases[] = {
        {"no flags chunk", [](gbxtest::ChunkWriter&) {}, 0},
        {"low byte kept unclamped", [](gbxtest::ChunkWriter& b) { b.U32(0x09079002u).U32(0xFFFFFF7Fu); }, 127},
        {"later chunk wins", [](gbxtest::ChunkWriter& b) { b.U32(0x09079002u).U32(3).U32(0x0907900Au).U32(6); }, 6},
        {"unchanged word", [](gbxtest::ChunkWriter& b) { b.U32(0x0907900Eu).U32(0x00000102u); }, 2},
        {"ignored word", [](gbxtest::ChunkWriter& b) { b.U32(0x0907900Au).U32(4).U32(0x0907900Fu).U32(9); }, 4},
        {"skippable chunk", [](gbxtest::ChunkWriter& b) { b.U32(0x09079099u).U32(Skip).U32(2).U8(1).U8(2); }, 0},
    };
    for (const Case& c : cases) {
        const std::vector<u8> file = MaterialFile([&](gbxtest::ChunkWriter& b) {
            c.body(b);
            b.U32(End);
        });
        EXPECT_EQ(SurfaceOf(file), std::optional<u32>(c.surface)) << c.what;
    }
}

TEST(PlugMaterialGbxTest, NodeReferences)
{
    struct Case {
        const char* what;
        std::function<void(gbxtest::ChunkWriter&)> body;
        bool accepted;
    };
    // MaterialFile declares 8 nodes and makes node 1 external, so index 9 is out of range, and
    // index 4 is in range but not external.
    const Case cases[] = {
        {"none", [](gbxtest::ChunkWriter& b) { b.U32(0x09079001u).NoNode(); }, true},
        {"external", [](gbxtest::ChunkWriter& b) { b.U32(0x09079007u).NodeRef(1); }, true},
        {"index 0", [](gbxtest::ChunkWriter& b) { b.U32(0x09079001u).NodeRef(0); }, false},
        {"above the node count", [](gbxtest::ChunkWriter& b) { b.U32(0x0907900Bu).NodeRef(9); }, false},
        {"unknown inline class", [](gbxtest::ChunkWriter& b) { b.U32(0x09079001u).NodeRef(2).U32(0x09005000u); }, false},
        {"inline shader apply, then back reference",
         [](gbxtest::ChunkWriter& b) {
             // The first mention of node 2 carries its class id and contents; later mentions are
             // the bare index.
             b.U32(0x09079001u).NodeRef(2).U32(0x09026000u);
             // The node refers to itself while it is still being read. That has to count as
             // already known, or the reader would expect a class id here.
             b.U32(0x09026004u).U32(0).U32(0x09026002u).U32(1).NodeRef(2).U32(End);
             b.U32(0x09079007u).NodeRef(2);
         },
         true},
        {"inline bitmap binding",
         [](gbxtest::ChunkWriter& b) {
             // These chunks have to come in this order. The refused case below starts directly
             // with 0x09047009, leaving out the two that belong before it.
             b.U32(0x09079001u).NodeRef(3).U32(0x09012000u);
             b.U32(0x0907E008u).Id("Diffuse").NodeRef(1).U32(0).U32(0);
             b.U32(0x09047007u).U32(0).NoNode().U8(1);
             for (int i = 0; i < 6; ++i) {
                 b.U32(0);
             }
             b.U32(0x09047009u).U32(0).U32(0x09012004u).U32(0).U32(End);
         },
         true},
        {"bitmap binding with chunks out of order",
         [](gbxtest::ChunkWriter& b) {
             b.U32(0x09079001u).NodeRef(3).U32(0x09012000u);
             b.U32(0x09047009u).U32(0).U32(End);
         },
         false},
        {"parameter list with a leading reference has no list",
         [](gbxtest::ChunkWriter& b) { b.U32(0x09079008u).NodeRef(1); }, true},
        {"inline parameter list",
         [](gbxtest::ChunkWriter& b) {
             // The leading reference is none, so an entry count follows, here 2. With a real
             // reference in that place, as in the case above, the chunk ends there.
             b.U32(0x0907900Cu).NoNode().U32(2);
             // The second word of an entry is its kind. Kinds 0 and 1 appear in accepted lists,
             // while the next case shows kind 2 being refused.
             b.U32(7).U32(1).NodeRef(1).NoNode().NodeRef(1);
             b.U32(7).U32(0).NoNode().NoNode().NoNode();
             b.U32(2).U32(5).U32(6);
         },
         true},
        {"list entry of kind 2", [](gbxtest::ChunkWriter& b) { b.U32(0x09079008u).NoNode().U32(1).U32(0).U32(2).NoNode(); },
         false},
        {"extra reference that is not external",
         [](gbxtest::ChunkWriter& b) { b.U32(0x09079009u).NoNode().U32(1).U32(0).U32(1).NodeRef(1).NodeRef(4).NoNode(); },
         false},
    };
    for (const Case& c : cases) {
        const std::vector<u8> file = MaterialFile([&](gbxtest::ChunkWriter& b) {
            c.body(b);
            b.U32(End);
        });
        EXPECT_EQ(SurfaceOf(file).has_value(), c.accepted) << c.what;
    }
}

TEST(PlugMaterialGbxTest, CustomMaterialNode)
{
    struct Case {
        const char* what;
        std::function<void(gbxtest::ChunkWriter&)> node;
        bool accepted;
    };
    const Case cases[] = {
        {"all chunks",
         [](gbxtest::ChunkWriter& b) {
             b.U32(0x0903A004u).U32(1).U32(9);
             b.U32(0x0903A006u).U32(1).Id("Tex").U32(0).NodeRef(1);
             b.U32(0x0903A00Au).U32(1).Id("Colors").U32(2).U32(1).U32(1).U32(0).U32(0).U32(0);
             b.U32(0x0903A00Cu).U32(1).Id("Tex").U32(1);
             b.U32(0x0903A00Du).U32(1).U32(0).U32(0).U32(0).U32(0);
             b.U32(0x0903A00Fu).U32(Skip).U32(1).U8(0);
             // This chunk must state a size of exactly 4. The case below states 5 and does supply
             // 5 bytes, and is refused all the same.
             b.U32(0x0903A011u).U32(Skip).U32(4).U32(0);
         },
         true},
        {"size other than 4", [](gbxtest::ChunkWriter& b) { b.U32(0x0903A011u).U32(Skip).U32(5).U32(0).U8(0); }, false},
        {"unlisted chunk", [](gbxtest::ChunkWriter& b) { b.U32(0x0903A005u); }, false},
        {"id index beyond the strings read",
         [](gbxtest::ChunkWriter& b) { b.U32(0x0903A00Cu).U32(1).IdWord(3).IdWord(0x40000002u).U32(0); }, false},
        {"id index of a string read",
         [](gbxtest::ChunkWriter& b) {
             // The 3 precedes the first id only. 0x40000000 introduces a new string, A, and
             // 0x40000001 then refers back to it as string 1. In the refused case above, index 2
             // is used before a string has been read.
             b.U32(0x0903A00Cu).U32(2).IdWord(3).IdWord(0x40000000u).String("A").U32(0).IdWord(0x40000001u).U32(1);
         },
         true},
    };
    for (const Case& c : cases) {
        const std::vector<u8> file = MaterialFile([&](gbxtest::ChunkWriter& b) {
            b.U32(0x09079001u).NodeRef(2).U32(0x0903A000u);
            c.node(b);
            // The first marker closes the custom material node and the second closes the material
            // around it.
            b.U32(End);
            b.U32(End);
        });
        EXPECT_EQ(SurfaceOf(file).has_value(), c.accepted) << c.what;
    }
}

TEST(PlugMaterialGbxTest, RejectsMalformedFiles)
{
    const std::vector<u8> good = MaterialFile([](gbxtest::ChunkWriter& b) { b.U32(0x0907900Au).U32(5).U32(End); });
    // Proves that the unmodified file is accepted, so the refusals below come from the damage done
    // to it.
    ASSERT_EQ(SurfaceOf(good), std::optional<u32>(5));

    std::vector<u8> trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(SurfaceOf(trailing));

    // Cuts the file at each possible length, so a missing bounds check at one particular field
    // would show.
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(ParsePlugMaterialGbx(good.data(), static_cast<u32>(size))) << size;
    }
    EXPECT_FALSE(ParsePlugMaterialGbx(nullptr, 0));

    // The file's class id is a chunk id of the material class, not the class itself.
    EXPECT_FALSE(SurfaceOf(MaterialFile([](gbxtest::ChunkWriter& b) { b.U32(End); }, 0x09079001u)));
    EXPECT_FALSE(SurfaceOf(MaterialFile([](gbxtest::ChunkWriter& b) {
        // The chunk claims 100 bytes while only the 4 of the end marker remain.
        b.U32(0x09079099u).U32(Skip).U32(100).U32(End);
    })));
    // An unknown chunk without the Skip word has no usable size, so the reader cannot step over it
    // and must refuse.
    EXPECT_FALSE(SurfaceOf(MaterialFile([](gbxtest::ChunkWriter& b) { b.U32(0x09079099u).U32(0).U32(0).U32(End); })));
}

// Reading a node inside a node can use up the call stack if depth is unlimited. The chain here is
// complete and well formed, which leaves its depth as the reason for refusal.
TEST(PlugMaterialGbxTest, DeepInlineChainIsRefusedNotOverflowed)
{
    constexpr u32 Depth = 5000;
    const std::vector<u8> file = MaterialFile(
        [](gbxtest::ChunkWriter& b) {
            b.U32(0x09079001u);
            for (u32 node = 2; node < Depth; ++node) {
                // Each node opens a list of one reference, and the next pass fills it with the
                // following node. Nodes 2 to 4999 thus nest 4998 levels deep, and the reference to
                // no node after the loop ends the chain.
                b.NodeRef(node).U32(0x09026000u).U32(0x09026002u).U32(1);
            }
            b.NoNode();
            for (u32 node = 2; node < Depth; ++node) {
                b.U32(End);
            }
            b.U32(End);
        },
        PlugIds::Material::ClassId, Depth);
    // The node count was raised to Depth so that no index is out of range, which would be refused
    // for another reason.
    EXPECT_FALSE(SurfaceOf(file));
}

}  // namespace plug_material_gbx_test

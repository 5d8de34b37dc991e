/*
 * Checks how a stored node index is classified against a reference table, and how repeated visits
 * to internal nodes are told apart. An index listed among the externals is external, another index
 * within the node count is internal, and a reserved value means no node.
 */
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/NodeReference.h"
#include "support/gbx/ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace node_reference_test {

using namespace DodoFormat;

TEST(NodeReference, ClassifiesIndicesAgainstTheTable)
{
    GbxReferenceTable table;
    table.nodeCount = 4;
    GbxExternalReference external;
    external.nodeIndex = 2;
    external.name = "File.Gbx";
    table.externals.push_back(external);

    struct Case {
        u32 index;
        bool valid;
        NodeReference::EKind kind;
    };
    // Indices run from 1 to nodeCount inclusive: with 4 nodes, 4 is still valid while 0 and 5 are
    // refused. The kind in the refused rows is a filler that is not compared.
    const Case cases[] = {{NoneNodeIndex, true, NodeReference::EKind::None},
                          {2, true, NodeReference::EKind::External},
                          {4, true, NodeReference::EKind::Internal},
                          {0, false, {}},
                          {5, false, {}},
                          {0xFFFFFFFEu, false, {}}};
    for (const Case& c : cases) {
        gbxtest::ChunkWriter w;
        w.U32(c.index);
        const std::vector<u8> bytes = w.Data();
        ByteCursor cursor(bytes.data(), static_cast<u32>(bytes.size()));
        NodeReference reference;
        ASSERT_EQ(ReadNodeReference(cursor, table, reference), c.valid) << c.index;
        // A valid index consumes its four bytes; a refused one leaves the cursor at the start.
        EXPECT_EQ(cursor.Offset(), c.valid ? 4u : 0u) << c.index;
        if (c.valid) {
            EXPECT_EQ(reference.kind, c.kind) << c.index;
            EXPECT_EQ(reference.external != nullptr, c.kind == NodeReference::EKind::External) << c.index;
        }
    }
}

TEST(NodeReference, AnInternalNodeIsVisitedOnce)
{
    InternalNodeVisits visits;
    ASSERT_TRUE(visits.Reset(3));
    EXPECT_TRUE(visits.FirstVisit(3));
    EXPECT_FALSE(visits.FirstVisit(3));
    EXPECT_TRUE(visits.Visited(3));
    EXPECT_FALSE(visits.Visited(1));
    // Index 4 lies beyond the 3 nodes given to Reset, so it can't count as a first visit.
    EXPECT_FALSE(visits.FirstVisit(4));
    ASSERT_TRUE(visits.Reset(3));
    EXPECT_FALSE(visits.Visited(3));
}

}  // namespace node_reference_test

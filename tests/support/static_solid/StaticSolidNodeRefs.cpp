/*
 * Makes callables that write a node reference only when run, so a chunk writer can place a whole
 * nested node at the exact spot where its layout has the reference.
 */
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <utility>

namespace solidtest {

NodeRefWriter NoNodeRef()
{
    return [](StaticSolidFileWriter& writer) { writer.Body().NoNode(); };
}

NodeRefWriter NodeRefTo(u32 index)
{
    return [index](StaticSolidFileWriter& writer) { writer.Body().NodeRef(index); };
}

NodeRefWriter InlineNodeRef(u32 index, u32 classId, NodeChunks chunks)
{
    // The closure owns the chunks, so it may outlive this call and run repeatedly.
    return [index, classId, chunks = std::move(chunks)](StaticSolidFileWriter& writer) {
        writer.InlineNode(index, classId);
        chunks(writer);
        writer.Body().End();
    };
}

StaticSolidFile NodeFile(u32 rootClassId, const NodeChunks& chunks, u32 nodeCount)
{
    StaticSolidFileWriter writer(rootClassId);
    writer.Gbx().SetNodeCount(nodeCount);
    chunks(writer);
    writer.Body().End();
    return writer.Build();
}

}  // namespace solidtest

/*
 * Drives the load of static-solid nodes from a pack into an archive as a worklist.
 * ReadStaticSolidArchiveNodes walks the pending names, ReadNamedNode matches each to a pack
 * candidate, and ReadStaticSolidArchiveNode loads, parses and appends it, queuing the names it
 * refers to, which the same walk then reaches. Clear and encrypted bodies differ in when their
 * dependencies are collected, but both are parsed after a snapshot, so a failed parse can be
 * undone. ReadStaticSolidArchiveBody stands apart: it reads one entry straight from the pack's
 * bytes, with no queue and no snapshot.
 */
#include "format/static_solid/loading/StaticSolidArchiveLoading.h"

#include "format/pack/CPlugFilePack.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/body/ArchiveBodyDecoding.h"
#include "format/static_solid/loading/StaticSolidDependencies.h"
#include "format/static_solid/loading/StaticSolidNameQueues.h"
#include "format/static_solid/loading/StaticSolidNodeDecoding.h"
#include "format/static_solid/loading/StaticSolidPendingNames.h"

#include <limits>

namespace DodoFormat {

namespace static_solid_archive_loading_detail {

// Unparsable still lets the node join the archive, subject to the class check for expected names;
// LoadFailed ends the whole load.
enum class NodeParse { Parsed, Unparsable, LoadFailed };

// A body stored in the clear is decoded in one go; its dependencies are
// queued before it is parsed and stay queued if the parse fails.
NodeParse ParseClearNode(StaticSolidArchive& archive, const StaticSolidArchiveNode& node, ArchiveMemorySpan stored,
                         StaticSolidModelList* modelList, StaticSolidPendingNames* names, ArchiveBodyBuffer& body)
{
    if (!DecodeArchiveBody(archive.PackKey(), node, stored, &body)) {
        return NodeParse::Unparsable;
    }
    switch (CollectNodeDependencies(node, body.Data(), body.Size(), archive, names)) {
    case DependencyCollection::Failed:
        return NodeParse::LoadFailed;
    case DependencyCollection::UnreadableHead:
        // Nothing could parse it either: the node joins without a body,
        // as any other node that cannot be parsed.
        body.Reset();
        return NodeParse::Unparsable;
    case DependencyCollection::Collected:
        break;
    }
    const StaticSolidArchiveSnapshot snapshot = archive.CaptureSnapshot(modelList);
    if (ParseDecodedNode(node, body.Data(), body.Size(), &archive, modelList, archive.NodeCount(), nullptr)) {
        return NodeParse::Parsed;
    }
    body.Reset();
    // A failed rollback may leave records of the broken parse behind, so it ends the load instead
    // of passing as an unparsable node.
    return archive.RollBackToSnapshot(snapshot, modelList) ? NodeParse::Unparsable : NodeParse::LoadFailed;
}

// An encrypted body decodes only while it is parsed; its dependencies are
// queued once the parse has succeeded.
NodeParse ParseEncryptedNode(StaticSolidArchive& archive, const StaticSolidArchiveNode& node, ArchiveMemorySpan stored,
                             StaticSolidModelList* modelList, StaticSolidPendingNames* names,
                             ArchiveBodyBuffer& body)
{
    const StaticSolidArchiveSnapshot snapshot = archive.CaptureSnapshot(modelList);
    if (DecodeAndParseNode(archive.PackKey(), node, stored, &archive, modelList, archive.NodeCount(), &body,
                           nullptr)) {
        // CollectDependencies reports an unreadable head as plain failure, so after a successful
        // parse it ends the load, where the clear path would carry on with a node without a body.
        return CollectDependencies(node, body.Data(), body.Size(), archive, names) ? NodeParse::Parsed
                                                                                   : NodeParse::LoadFailed;
    }
    return archive.RollBackToSnapshot(snapshot, modelList) ? NodeParse::Unparsable : NodeParse::LoadFailed;
}

}  // namespace static_solid_archive_loading_detail

bool ReadStaticSolidArchiveNode(StaticSolidArchive& archive, StaticSolidArchiveNode& node,
                                StaticSolidModelList* modelList, StaticSolidPendingNames* names, bool expected)
{
    using namespace static_solid_archive_loading_detail;
    if (names == nullptr || archive.PackKey() == nullptr) {
        return false;
    }
    // Counted before the parse can add records, so that QueueFileReferences at the end can start
    // at the first reference this node brought in.
    const u32 firstFileReference = archive.Pools().Count(static_cast<u32>(ArchivePool::FileReferences));
    if (!node.LoadBytes(archive.Pack())) {
        return false;
    }
    const ArchiveMemorySpan stored = node.Bytes();
    if (!stored.HasData()) {
        return false;
    }
    ArchiveBodyBuffer body;
    const NodeParse parse = node.encrypted ? ParseEncryptedNode(archive, node, stored, modelList, names, body)
                                           : ParseClearNode(archive, node, stored, modelList, names, body);
    if (parse == NodeParse::LoadFailed) {
        return false;
    }
    if (parse == NodeParse::Parsed) {
        node.TakeBody(body);
    } else {
        // Only a node asked for as expected has to pass the class check; an optional one that
        // cannot be parsed joins without it.
        if (expected && !CheckNodeClass(archive.PackKey(), node, stored)) {
            return false;
        }
        node.MarkParsed();
    }
    // The decoded body is what the archive keeps; the stored copy is not read again.
    std::vector<u8>().swap(node.storedBytes);
    // The node joins only after its parse, so the NodeCount passed to the parser was the index it
    // takes here.
    if (!archive.TryAppend(std::move(node))) {
        return false;
    }
    return QueueFileReferences(archive, names, firstFileReference);
}

bool ReadNamedNode(StaticSolidArchive& archive, const StaticSolidPendingName& pending,
                   const PackEntryCandidateList* candidates, StaticSolidModelList* modelList,
                   StaticSolidPendingNames* names, u32* missingCount)
{
    if (candidates == nullptr || names == nullptr) {
        return false;
    }
    // A name can be queued before its node has joined: a clear node that refers to itself may
    // queue its own name while being read. This test turns such repeats into a successful no-op.
    if (pending.fileName.empty() || archive.ContainsNode(pending.fileName)) {
        return true;
    }
    const PackEntryCandidate* candidate = FindPackEntryCandidate(*candidates, pending.fileName);
    if (candidate == nullptr) {
        // The counter stops at the largest u32 instead of wrapping to 0, and a file without a
        // candidate does not fail the load.
        if (pending.expected && missingCount != nullptr && *missingCount != std::numeric_limits<u32>::max()) {
            ++*missingCount;
        }
        return true;
    }
    StaticSolidArchiveNode node;
    if (archive.Pack() == nullptr || !node.InitializeFromCandidate(*candidate, archive.Pack()->DataStart())) {
        return false;
    }
    return ReadStaticSolidArchiveNode(archive, node, modelList, names, pending.expected);
}

bool ReadStaticSolidArchiveNodes(StaticSolidPendingNames* names, const PackEntryCandidateList* candidates,
                                 StaticSolidArchive* archive, StaticSolidModelList* modelList, u32* missingCount)
{
    if (names == nullptr || candidates == nullptr || archive == nullptr) {
        return false;
    }
    // Count is read again on each pass because reading a node can append names; the walk ends once
    // it has caught up with them.
    for (u32 i = 0; i < names->Count(); ++i) {
        // A copy: reading may grow the list.
        const StaticSolidPendingName pending = names->At(i);
        if (!ReadNamedNode(*archive, pending, candidates, modelList, names, missingCount)) {
            return false;
        }
    }
    return true;
}

bool ReadStaticSolidArchiveBody(StaticSolidArchive& archive, const CPlugFilePack& pack, const PackFileEntry& entry,
                                u32 entryIndex, u32 nextIndex, std::string_view name, std::string_view path,
                                ArchiveBodyBuffer* bodyOut, ArchiveParseSummary* summary)
{
    if (bodyOut == nullptr) {
        return false;
    }
    StaticSolidArchiveNode node;
    // The offset is tested first so the subtraction cannot wrap. With a pack of 100 bytes and an
    // offset of 90, 10 bytes remain, and a stored size of 20 is refused.
    if (!node.InitializeFromEntry(entry, pack.DataStart(), entryIndex, nextIndex, name, path)
        || node.absoluteDataOffset > pack.Size() || pack.Size() - node.absoluteDataOffset < node.storedSize) {
        return false;
    }
    // Taken before the append, which raises the count, so it is the new node's own index. The node
    // is not moved into the archive because it is still read below.
    const u32 archiveNodeIndex = archive.NodeCount();
    if (!archive.TryAppend(node)) {
        return false;
    }
    const ArchiveMemorySpan stored = ArchiveMemorySpan::From(pack.Bytes() + node.absoluteDataOffset, node.storedSize);
    if (node.encrypted) {
        return DecodeAndParseNode(pack.Key().data(), node, stored, &archive, nullptr, archiveNodeIndex, bodyOut,
                                  summary);
    }
    // An entry kept in the clear is decoded as such, not deciphered.
    if (DecodeArchiveBody(pack.Key().data(), node, stored, bodyOut)
        && ParseDecodedNode(node, bodyOut->Data(), bodyOut->Size(), &archive, nullptr, archiveNodeIndex, summary)) {
        return true;
    }
    bodyOut->Reset();
    return false;
}

}  // namespace DodoFormat

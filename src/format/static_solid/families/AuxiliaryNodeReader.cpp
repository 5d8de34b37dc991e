/*
 * Steps over chunk bodies by table, without storing a record. ReadAuxiliaryNodeChunk checks the
 * context once, picks a table by class id and lets ReadListedChunk run the handler found there;
 * the classes in the 0x04 range have an entry point of their own, which tries a base table before
 * the class tables. Ids and node references are walked as such and not as plain bytes, because
 * they go through the id table and the node-reference reader that the context borrows from the
 * stream.
 */
#include "format/archive/ids/PlugIds.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/families/PlugNodeReaders.h"

// Nodes that are only walked: shader parts, bitmap bindings and a few
// small plug classes.

namespace DodoFormat {

namespace auxiliary_node_reader_detail {

namespace F = ArchiveFields;

// Class ids with the low 12 bits clear; a chunk id adds its number, so chunk 9 of the base is
// 0x04001009.
constexpr u32 kEngine04Base = 0x04001000u;
constexpr u32 kEngine04First = 0x04005000u;
constexpr u32 kEngine04Second = 0x04007000u;

// A u32 flag that must be 0 or 1.
bool ReadBooleanWord(ArchiveChunkContext& context, u32& flag)
{
    return context.reader->ReadU32(flag) && flag <= 1;
}

// A bitmap reference with a byte flag; the flag announces 24 bytes.
bool ReadBitmapReference(ArchiveChunkContext& context, u32)
{
    // Flag 0 makes the body 5 bytes plus the reference, flag 1 makes it 29 plus the reference; 2
    // and above fail before the skip.
    u8 flag = 0;
    return WalkChunk<F::Bytes(4), F::NodeRef>(context, 0) && context.reader->Read(&flag, 1) && flag <= 1
        && context.reader->Skip(flag == 1 ? 24 : 0);
}

// Optional reference block: a flag, a reference and, when the flag is
// set, a list of ids with 16 bytes each and a list of 16-byte entries.
bool ReadOptionalReferenceBlock(ArchiveChunkContext& context)
{
    u32 flag = 0;
    // The reference is read even when the flag is 0; only the two lists depend on it.
    if (!ReadBooleanWord(context, flag) || !WalkChunk<F::NodeRef>(context, 0)) {
        return false;
    }
    if (flag == 0) {
        return true;
    }
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveLongCount, count)) {
        return false;
    }
    // Each entry starts with an id that has to pass through the id table, so the entries are
    // walked singly. The second list is plain bytes and is skipped in one step.
    for (u32 i = 0; i < count; ++i) {
        if (!WalkChunk<F::Id, F::Bytes(16)>(context, 0)) {
            return false;
        }
    }
    return WalkChunk<F::LongCountedBlocks(16)>(context, 0);
}

bool ReadShaderPassParameters(ArchiveChunkContext& context, u32)
{
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveLongCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!WalkChunk<F::Id>(context, 0)) {
            return false;
        }
    }
    // Both blocks follow the ids even when they are unused: with two zero flags, two references
    // are still read.
    return ReadOptionalReferenceBlock(context) && ReadOptionalReferenceBlock(context);
}

constexpr auto kBitmapBindingChunks = MakeChunkTable<ArchiveChunkContext>({
    {PlugIds::BitmapBinding::LastChunk, WalkChunk<F::Bytes(4)>},
    {PlugIds::BitmapBindingBase::WordChunk, WalkChunk<F::Bytes(4)>},
    {PlugIds::BitmapBindingBase::BitmapChunk, ReadBitmapReference},
    {PlugIds::SamplerName::NameChunk, WalkChunk<F::Id, F::NodeRef, F::Bytes(8)>},
});

// A node of this one class may carry chunks numbered under Shader, ShaderApplyBase and
// ShaderApply, so a single table lists all three.
constexpr auto kShaderApplyChunks = MakeChunkTable<ArchiveChunkContext>({
    {PlugIds::Shader::PassesChunk, WalkChunk<F::NodeRef, F::LongNodeRefList, F::NodeRef, F::LongNodeRefList>},
    {PlugIds::Shader::FlagsChunk, WalkChunk<F::Bytes(8), F::Bytes(4), F::NodeRef, F::Bytes(2)>},
    {PlugIds::ShaderApplyBase::Chunk(0x003), WalkChunk<F::Bytes(88)>},
    {PlugIds::ShaderApply::BindingsChunk, WalkChunk<F::LongNodeRefList>},
    {PlugIds::ShaderApply::Chunk(0x004), WalkChunk<F::Bytes(4)>},
    {PlugIds::ShaderApply::Chunk(0x008), WalkChunk<F::Bytes(8)>},
});

constexpr auto kShaderPassChunks = MakeChunkTable<ArchiveChunkContext>({
    {PlugIds::ShaderPass::ReferencesChunk, WalkChunk<F::LongNodeRefList>},
    {PlugIds::ShaderPass::WordChunk, WalkChunk<F::Bytes(4)>},
    {PlugIds::ShaderPass::ParametersChunk, ReadShaderPassParameters},
});

// An empty WalkChunk accepts its chunk and reads nothing, whereas an id absent from the table is
// refused. Entries 0 to 8 must therefore stay listed.
constexpr auto kEngine04Chunks = MakeChunkTable<ArchiveChunkContext>({
    {kEngine04Base + 0x0, WalkChunk<>},
    {kEngine04Base + 0x1, WalkChunk<>},
    {kEngine04Base + 0x2, WalkChunk<>},
    {kEngine04Base + 0x3, WalkChunk<>},
    {kEngine04Base + 0x4, WalkChunk<>},
    {kEngine04Base + 0x5, WalkChunk<>},
    {kEngine04Base + 0x6, WalkChunk<>},
    {kEngine04Base + 0x7, WalkChunk<>},
    {kEngine04Base + 0x8, WalkChunk<>},
    {kEngine04Base + 0x9, WalkChunk<F::Bytes(52)>},
});

constexpr auto kEngine04FirstChunks = MakeChunkTable<ArchiveChunkContext>({
    {kEngine04First, WalkChunk<F::Bytes(8)>},
});

constexpr auto kEngine04SecondChunks = MakeChunkTable<ArchiveChunkContext>({
    {kEngine04Second + 0x0, WalkChunk<F::Bytes(12)>},
    {kEngine04Second + 0x1, WalkChunk<F::Bytes(16)>},
    {kEngine04Second + 0x2, WalkChunk<F::Bytes(24)>},
    {kEngine04Second + 0x3, WalkChunk<F::Bytes(12)>},
    {kEngine04Second + 0x4, WalkChunk<F::Bytes(16)>},
    {kEngine04Second + 0x5, WalkChunk<F::Bytes(8)>},
});

}  // namespace auxiliary_node_reader_detail

bool ReadAuxiliaryNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace auxiliary_node_reader_detail;
    // ReadBooleanWord and ReadBitmapReference use the reader without testing it, so they rely on
    // this check.
    if (context.reader == nullptr || context.idTable == nullptr || context.nodeRefReader == nullptr) {
        return false;
    }
    switch (classId) {
    case PlugIds::BitmapBinding::ClassId:
        return ReadListedChunk(kBitmapBindingChunks, context, chunkId);
    case PlugIds::ShaderApply::ClassId:
        return ReadListedChunk(kShaderApplyChunks, context, chunkId);
    case PlugIds::ShaderPass::ClassId:
        return ReadListedChunk(kShaderPassChunks, context, chunkId);
    default:
        return false;
    }
}

bool ReadEngine04NodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace auxiliary_node_reader_detail;
    // Base chunks are accepted whatever the class id: 0x04001009 skips 52 bytes under either
    // class. Other ids are looked up by class. The context is not checked here because
    // WalkChunkField tests the reader itself.
    if (kEngine04Chunks.Find(chunkId) != nullptr) {
        return ReadListedChunk(kEngine04Chunks, context, chunkId);
    }
    if (classId == kEngine04First) {
        return ReadListedChunk(kEngine04FirstChunks, context, chunkId);
    }
    return classId == kEngine04Second && ReadListedChunk(kEngine04SecondChunks, context, chunkId);
}

bool ReadCountedNodeRefChunk(ArchiveChunkContext& context, u32 chunkId)
{
    using namespace auxiliary_node_reader_detail;
    // The accepted chunk id equals the class id, which is chunk number 0 of that class.
    return chunkId == PlugIds::OptionalScene::ClassId && WalkChunk<F::Bytes(4), F::NodeRefList>(context, chunkId);
}

}  // namespace DodoFormat

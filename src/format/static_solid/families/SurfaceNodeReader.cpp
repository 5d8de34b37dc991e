/*
 * Reads collision surfaces and their geometries and turns them into pool records. A surface names
 * a geometry and a list of materials, each either a node reference or a 16-bit id; a geometry
 * holds one shape, whose mesh form is kept as three array spans. Materials referenced from outside
 * the file are looked up in the archive's material repository and entered as material nodes. When
 * the context has no archive, the chunks are read to the same end, but no material or geometry
 * records are made.
 */
#include "engine/resources/material/MaterialAssetRepository.h"
#include "format/archive/ids/PlugIds.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/families/PlugNodeReaders.h"
#include "format/static_solid/loading/StaticSolidDependencies.h"
#include "format/static_solid/stream/ArchiveMwIdTable.h"
#include "format/static_solid/stream/ArchiveNodeRefTable.h"
#include "format/static_solid/stream/ArchiveParseReport.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

#include <array>
#include <bit>
#include <new>
#include <optional>
#include <vector>

// Collision surfaces and their geometries.

namespace DodoFormat {

namespace surface_node_reader_detail {

namespace F = ArchiveFields;

constexpr u32 kMaterialClass = PlugIds::Material::ClassId;
constexpr u32 kGeometryClass = 0x0900F000u;
constexpr u32 kMeshArrayVersion = 3;
// Widths of one element in each mesh array, multiplied by the count from the stream: 10 vertices
// span 120 bytes, 10 triangles 320.
constexpr u32 kVertexWidth = 12;
constexpr u32 kTriangleWidth = 32;
constexpr u32 kCellWidth = 32;

// The values are those found in the stream. The gap from 2 to 5 is deliberate to keep: such a kind
// makes ReadShapeParameters fail.
enum class ShapeKind : u32 { Sphere = 0, Ellipsoid = 1, Box = 6, Mesh = 7 };

// A referenced material is resolved before its entry is added, so a failed lookup adds no entry
// for it. Entries added earlier in the loop are not taken back.
bool AppendSurfaceMaterials(ArchiveChunkContext& context, const std::vector<ArchiveSurfaceMaterialRecord>& entries)
{
    for (const ArchiveSurfaceMaterialRecord& entry : entries) {
        if ((entry.referenced != 0 && !ResolveSurfaceMaterial(context, entry.material))
            || !context.PoolWriter().Add<ArchivePool::SurfaceMaterials>(entry)) {
            return false;
        }
    }
    return true;
}

bool ReadSurface(ArchiveChunkContext& context, u32)
{
    const ArchivePoolWriter writer = context.PoolWriter();
    const StaticSolidNodeKey surface = writer.Key(context.currentNodeIndex);
    u32 geometry = NoArchiveNode;
    u32 count = 0;
    if (!ReadChunkNodeRef(context, geometry) || !ReadChunkCount(context, MaxArchiveListCount, count)) {
        return false;
    }
    // Entries are gathered first and added to the pool only after the whole list is read, so a
    // list that breaks off halfway leaves none of its entries there.
    std::vector<ArchiveSurfaceMaterialRecord> entries;
    u32 referenced = 0;
    try {
        for (u32 i = 0; i < count; ++i) {
            ArchiveSurfaceMaterialRecord entry;
            entry.key = surface;
            entry.index = i;
            // An entry without a reference keeps this none key; the referenced field tells the two
            // forms apart.
            entry.material = {NoArchiveNode, NoArchiveNode};
            u32 flag = 0;
            if (!context.reader->ReadU32(flag)) {
                return false;
            }
            // A set flag is followed by a node reference, a clear one by a 16-bit surface material
            // id. The two differ in length, so the flag must be honoured for the next entry to
            // line up.
            if (flag != 0) {
                u32 material = 0;
                if (!ReadChunkNodeRef(context, material)) {
                    return false;
                }
                entry.referenced = 1;
                entry.material = {context.archiveNodeIndex, material};
                ++referenced;
            } else if (!context.reader->ReadU16(entry.surfaceMaterialId)) {
                return false;
            }
            entries.push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (context.archive != nullptr && !AppendSurfaceMaterials(context, entries)) {
        return false;
    }
    // A surface without geometry gets no surface record, though its material entries are already
    // in the pool by now.
    if (!IsArchiveNodeIndex(geometry)) {
        return true;
    }
    // The last three numbers are all materials, those by reference and those by id: a list of 5
    // with 2 references gives 5, 2 and 3.
    return writer.Add<ArchivePool::Surfaces>({surface, writer.Key(geometry), count, referenced, count - referenced});
}

// Version 3, vertices, triangles, version 3 again, octree cells.
bool ReadMeshArrays(ArchiveChunkContext& context, SurfaceGeometryArrays& arrays)
{
    ArchiveBodyReader& reader = *context.reader;
    // Reads the count that leads each array, then moves past the elements; the span is handed on
    // for the array's place.
    auto readArray = [&](u32 width, ArchiveByteSpan& span) {
        u32 count = 0;
        return reader.ReadU32(count) && SkipChunkArray(context, count, width, span);
    };
    u32 version = 0;
    // The version word is read into the same variable twice and must be 3 both times. The second
    // test sits between triangles and cells, so it also catches an array whose count was wrong.
    if (!reader.ReadU32(version) || version != kMeshArrayVersion || !readArray(kVertexWidth, arrays.vertices)
        || !readArray(kTriangleWidth, arrays.triangles) || !reader.ReadU32(version) || version != kMeshArrayVersion
        || !readArray(kCellWidth, arrays.cells)) {
        return false;
    }
    context.report->CountMesh();
    return true;
}

bool ReadShapeParameters(ArchiveChunkContext& context, u32 kind, SurfaceGeometryArrays& arrays)
{
    // A kind from the stream that matches no enumerator falls through the switch and fails. The
    // sizes of the three simple shapes are skipped, so only a mesh leaves anything in the arrays.
    switch (static_cast<ShapeKind>(kind)) {
    case ShapeKind::Sphere:
        return context.reader->Skip(4);
    case ShapeKind::Ellipsoid:
        return context.reader->Skip(12);
    case ShapeKind::Box:
        return context.reader->Skip(24);
    case ShapeKind::Mesh:
        return ReadMeshArrays(context, arrays);
    }
    return false;
}

// An id, six values of which the difference of the first and the fourth
// enters the cipher, the shape and its local material.
bool ReadGeometryShape(ArchiveChunkContext& context, u32)
{
    if (context.feedbackSink == nullptr || !SkipArchiveMwId(*context.idTable, *context.reader)) {
        return false;
    }
    ArchiveSurfaceGeometryRecord record;
    for (float& value : record.leadingValues) {
        if (!context.reader->ReadFloat(value)) {
            return false;
        }
    }
    // The bit pattern of the float is fed, not a converted integer: 1.5 and 0.5 give 1.0, fed as
    // 0x3F800000. The feed must stay between the six values and the shape kind, because it changes
    // the cipher state for what is read later.
    const float difference = record.leadingValues[0] - record.leadingValues[3];
    if (!context.feedbackSink->Feed(std::bit_cast<u32>(difference), true)
        || !context.reader->ReadU32(record.shapeKind)
        || !ReadShapeParameters(context, record.shapeKind, record.arrays)) {
        return false;
    }
    context.report->CountSurfaceGeometry();
    if (!context.reader->ReadU16(record.localMaterial)) {
        return false;
    }
    // By now the chunk is fully consumed, so reading without an archive ends at the same position
    // and merely keeps no record.
    if (context.archive == nullptr) {
        return true;
    }
    record.key = context.PoolWriter().Key(context.currentNodeIndex);
    return context.PoolWriter().Add<ArchivePool::SurfaceGeometries>(record);
}

// The first id equals the one ReadSurfaceChunk accepts, but in a geometry node it holds just an
// id. The two entry points therefore cannot stand in for each other.
constexpr auto kGeometryChunks = MakeChunkTable<ArchiveChunkContext>({
    {PlugIds::Surface::ClassId + 0x00, WalkChunk<F::Id>},
    {PlugIds::Surface::ClassId + 0x01, WalkChunk<F::Bytes(4)>},
    {kGeometryClass + 0x00, WalkChunk<>},
    {kGeometryClass + 0x03, WalkChunk<F::Id, F::Bytes(24)>},
    {kGeometryClass + 0x04, ReadGeometryShape},
});

}  // namespace surface_node_reader_detail

// False means that the key has no slot or that memory ran out. A slot that is neither a material
// node nor a named external still returns true, with the kind left at its default, so callers must
// look at the kind.
bool ClassifyMaterialReference(const ArchiveChunkContext& context, const StaticSolidNodeKey& key,
                               MaterialReference& reference)
{
    using namespace surface_node_reader_detail;
    reference = MaterialReference{};
    const ArchiveNodeRefSlot* slot =
        context.nodeRefs != nullptr && IsArchiveNodeIndex(key.nodeRefIndex) ? context.nodeRefs->Slot(key.nodeRefIndex)
                                                                            : nullptr;
    if (slot == nullptr) {
        return false;
    }
    reference.key = key;
    // The class is tested before the external flag, so an external slot that already carries the
    // material class is not looked up by name again.
    if (slot->classId == kMaterialClass) {
        reference.kind = MaterialReference::Kind::MaterialNode;
    } else if (slot->external && !slot->name.empty()) {
        reference.kind = MaterialReference::Kind::External;
        try {
            reference.name = slot->name;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

// Only external references need work here. A material node, an unknown slot, or a context without
// archive, reference table or repository returns true and adds nothing.
bool ResolveSurfaceMaterial(ArchiveChunkContext& context, const StaticSolidNodeKey& materialKey)
{
    using namespace surface_node_reader_detail;
    MaterialReference reference;
    if (context.archive == nullptr || context.nodeRefs == nullptr
        || !ClassifyMaterialReference(context, materialKey, reference)
        || reference.kind != MaterialReference::Kind::External) {
        return true;
    }
    const MaterialAssetRepository* repository = context.archive->MaterialRepository();
    if (repository == nullptr) {
        return true;
    }
    const u32 node = materialKey.nodeRefIndex;
    std::optional<ResolvedMaterialDefinition> definition;
    try {
        // The full path is tried first, as it is more exact than the bare name. The name is the
        // fallback when there are no folders, the path does not resolve, or the repository has
        // nothing under it.
        ResolvedExternalPath resolved;
        if (context.folders != nullptr
            && ResolveExternalRefPath(*context.folders, context.archive->Pack(), context.nodeRefs->ExportSlot(node),
                                      resolved)) {
            definition = repository->ResolveMaterialPath(resolved.assetPath);
        }
        if (!definition) {
            definition = repository->ResolveMaterial(reference.name);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // With a repository present, a material found by neither way is an error, and it fails the
    // surface chunk that asked for it.
    if (!definition) {
        return false;
    }
    const ArchivePoolWriter writer = context.PoolWriter();
    // The slot gets its class first, then come the node instance and the definition under the same
    // key. The chain stops at the first refusal.
    return context.nodeRefs->SetNodeClass(node, kMaterialClass)
        && writer.Add<ArchivePool::NodeInstances>({materialKey, kMaterialClass, 0, CMwId()})
        && writer.Add<ArchivePool::Materials>({materialKey, *definition});
}

bool ReadSurfaceChunk(ArchiveChunkContext& context, u32 chunkId)
{
    using namespace surface_node_reader_detail;
    return chunkId == PlugIds::Surface::ClassId && context.nodeRefs != nullptr && ReadSurface(context, chunkId);
}

// The id table is demanded here because ReadGeometryShape dereferences it without a test.
bool ReadSurfaceGeometryChunk(ArchiveChunkContext& context, u32 chunkId)
{
    using namespace surface_node_reader_detail;
    return context.idTable != nullptr && ReadListedChunk(kGeometryChunks, context, chunkId);
}

}  // namespace DodoFormat

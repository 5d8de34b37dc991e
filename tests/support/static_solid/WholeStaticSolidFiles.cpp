/*
 * Assembles complete static-solid files from the node writers: a solid with a tree, visual and
 * surface, a tuning set, and scenes that place one solid. Nodes are nested as callables and are
 * written when the enclosing chunk reaches them, so the lambdas run from the outside in. Node
 * indices are chosen by hand and must differ within a file. Each builder sets the node count, and
 * external references where it has them, before the root's chunks are ended and the file is built.
 */
#include "support/static_solid/WholeStaticSolidFiles.h"

#include "support/static_solid/MaterialNodeWriters.h"
#include "support/static_solid/SceneNodeWriters.h"
#include "support/static_solid/SolidNodeWriters.h"
#include "support/static_solid/SurfaceNodeWriters.h"
#include "support/static_solid/TreeNodeWriters.h"
#include "support/static_solid/VehicleNodeWriters.h"
#include "support/static_solid/VisualNodeWriters.h"

#include <array>
#include <string>

namespace solidtest {

namespace whole_static_solid_files_detail {

constexpr u32 kTuningSetClass = 0x0A030000u;

// One triangle in the plane y = 0, with its normal along +y and plane distance 0. The single cell,
// centred at (2, 0, 2) with half extents (2, 0, 2), spans 0 to 4 in x and z and so just encloses
// it. The first and fourth leading values differ by 1.0, which makes the cipher feed nonzero.
GeometryShape TriangleShape()
{
    GeometryShape shape;
    shape.kind = MeshShape;
    shape.localMaterial = 0;
    shape.leadingValues = {1.5f, 0.25f, 0, 0.5f, 0, 0};
    shape.mesh.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    shape.mesh.triangles = {{{0, 1, 0}, 0.0f, {0, 1, 2}, 1}};
    shape.mesh.cells = {{1, {2, 0, 2}, {2, 0, 2}, 0}};
    return shape;
}

// The visual (3) is written before the surface (4), which holds the geometry (5), so indices rise
// in the order a reader meets the nodes. Shader, material and the fifth reference keep their
// default of no node.
NodeRefWriter ChildTree()
{
    return InlineNodeRef(2, TreeClass, [](StaticSolidFileWriter& writer) {
        TreeReferences references;
        references.visual = InlineNodeRef(3, IndexedTrianglesClass, [](StaticSolidFileWriter& visual) {
            // Both bits are needed, since the encoder would drop the normals or colours below if
            // theirs were clear.
            const u32 flags = VisualNormalBit | VisualColourBit;
            WriteIndexedVisual(visual, flags,
                               {{{0, 0, 0}, PackVisualNormal(0, 0x1FF, 0), PackVisualColour(255, 255, 255, 255)},
                                {{4, 0, 0}, PackVisualNormal(0, 0x1FF, 0), PackVisualColour(255, 0, 0, 255)},
                                {{0, 0, 4}, PackVisualNormal(0, 0x1FF, 0), PackVisualColour(0, 0, 255, 255)}},
                               {0, 1, 2});
        });
        references.surface = InlineNodeRef(4, SurfaceClass, [](StaticSolidFileWriter& surface) {
            // The table covers both entry forms: a material node, then an id stored in place.
            WriteSurface(surface, InlineGeometry(5, TriangleShape()),
                         {SurfaceMaterialEntry{InlineMaterial(6, 16), 0}, SurfaceMaterialEntry{std::nullopt, 3}});
        });
        WriteTreeIdentifier(writer, "Child");
        WriteTreeReferences(writer, references);
    });
}

}  // namespace whole_static_solid_files_detail

StaticSolidFile WholeSolidFile()
{
    StaticSolidFileWriter writer(SolidClass);
    writer.Gbx().SetNodeCount(8);
    SolidParameters parameters;
    parameters.mass = 80.0f;
    // The identity matrix, row by row.
    parameters.inertia = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    parameters.linearFluidFriction = 0.1f;
    WriteSolidParameters(writer, parameters);
    WriteSolidTree(writer, InlineNodeRef(1, TreeClass, [](StaticSolidFileWriter& tree) {
                       WriteTreeIdentifier(tree, "Root");
                       CPlugTree::SFlags flags;
                       flags.collisionEnabled = true;
                       // Makes WriteTreeState store the location below; without this flag it would
                       // be left out. It is an identity rotation followed by the translation (5,
                       // 6, 7).
                       flags.usesLocation = true;
                       WriteTreeState(tree, flags, ArchiveLocation{1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7});
                       // The child tree is written inside this chunk, complete with its end
                       // marker, before the root tree's own end.
                       WriteTreeChildren(tree, {whole_static_solid_files_detail::ChildTree()});
                   }));
    writer.Body().End();
    return writer.Build();
}

StaticSolidFile TuningSetFile(std::string_view tuningName)
{
    StaticSolidFileWriter writer(whole_static_solid_files_detail::kTuningSetClass);
    writer.Gbx().SetNodeCount(2);
    writer.Body().U32(whole_static_solid_files_detail::kTuningSetClass).U32(0).U32(1);
    // The callable is made and run at once, so the captured view of the name is still valid. It
    // writes the tuning's end marker itself, and the End below closes only the root.
    InlineNodeRef(1, CarTuningClass, [tuningName](StaticSolidFileWriter& tuning) {
        WriteTuningName(tuning, tuningName);
    })(writer);
    writer.Body().U32(0).End();
    return writer.Build();
}

namespace whole_static_solid_files_detail {

// A scene of one placement of the scene mobil of solid, stored inline.
StaticSolidFile SceneOfOneModel(StaticSolidFileWriter& writer, const NodeRefWriter& solid)
{
    // A local array, because its address is handed on and it has to last until the scene is
    // written.
    const std::array<u32, 3> words = {0x00080001u, 0x123u, 0};
    // The mobil takes index 2, so the solid passed in must use others. The placement has an
    // identity rotation and the translation (10, 0, -10).
    WriteModelScene(writer, {InlineSceneMobil(2, "Placed", solid, &words)},
                    {{NoNodeRef(), ArchiveLocation{1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, -10}}});
    writer.Body().End();
    // The file is finished here, so callers must have set the node count and external references
    // on the writer beforehand.
    return writer.Build();
}

}  // namespace whole_static_solid_files_detail

StaticSolidFile SceneOfOneModelFile()
{
    // Only described here; nothing is written until the scene reaches the mobil's solid.
    const NodeRefWriter solid = InlineNodeRef(3, SolidClass, [](StaticSolidFileWriter& writer) {
        WriteSolidTree(writer, InlineNodeRef(4, TreeClass, [](StaticSolidFileWriter& tree) {
                           WriteTreeIdentifier(tree, "Model");
                       }));
    });
    StaticSolidFileWriter writer(SceneClass);
    writer.Gbx().SetNodeCount(6);
    return whole_static_solid_files_detail::SceneOfOneModel(writer, solid);
}

StaticSolidFile SceneOfExternalModelFile(std::string_view solidFileName)
{
    // The same number goes into the reference table and into the solid's tree reference, which is
    // how the two are tied together. It must not be the index of an inline node: the mobil has 2
    // and the solid 3.
    constexpr u32 externalReference = 5;
    StaticSolidFileWriter writer(SceneClass);
    writer.Gbx().SetNodeCount(6);
    // The folder is added while the arguments are evaluated, so it exists before the reference
    // that uses it.
    writer.Gbx().AddExternalReference(externalReference, std::string(solidFileName),
                                      writer.Gbx().AddFolderPath("Media\\Solid"));
    const NodeRefWriter solid = InlineNodeRef(3, SolidClass, [](StaticSolidFileWriter& solidWriter) {
        WriteSolidExternalTree(solidWriter, externalReference, NoNodeRef());
    });
    return whole_static_solid_files_detail::SceneOfOneModel(writer, solid);
}

}  // namespace solidtest

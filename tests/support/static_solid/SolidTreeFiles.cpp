/*
 * Turns an in-memory tree description into the bytes of a solid file, and builds flat meshes,
 * visuals and shapes to put into it. TreeWriter works in two passes: Tree walks the description,
 * numbers the nodes and nests closures, and those closures write the nodes later, when the solid's
 * body is written. The node count is therefore complete only after the walk. NestedTreesFile
 * bypasses the closures and writes its chain in a loop. VisualOfMesh turns a mesh into vertices
 * and indices that a tree can show.
 */
#include "support/static_solid/SolidTreeFiles.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "support/static_solid/MaterialNodeWriters.h"
#include "support/static_solid/SolidNodeWriters.h"

#include <algorithm>
#include <cmath>

namespace solidtest {

namespace solid_tree_files_detail {

// Node indices in the order the nodes are written: a tree, then its
// surface and geometry, then its children.
class TreeWriter {
public:
    NodeRefWriter Tree(const SolidTree& tree)
    {
        // Numbers are taken on the walk, before the children. A root with a shape and one bare
        // child gives tree 1, surface 2, geometry 3 and child 4.
        const u32 treeIndex = next_++;
        std::optional<NodeRefWriter> surface;
        if (tree.shape.has_value()) {
            const u32 surfaceIndex = next_++;
            const u32 geometryIndex = next_++;
            const NodeRefWriter geometry = InlineGeometry(geometryIndex, *tree.shape);
            const std::vector<SurfaceMaterialEntry> materials = {{std::nullopt, tree.surfaceMaterialId}};
            surface = InlineNodeRef(surfaceIndex, SurfaceClass, [geometry, materials](StaticSolidFileWriter& writer) {
                WriteSurface(writer, geometry, materials);
            });
        }
        std::optional<NodeRefWriter> visual;
        std::optional<NodeRefWriter> material;
        if (tree.visual.has_value()) {
            visual = InlineVisual(next_++, *tree.visual);
            // The material gets the index after its visual; both exist or neither does, which lets
            // the writer below read *material after testing visual only.
            material = InlineMaterial(next_++, tree.visual->surfaceMaterialId);
        }
        std::vector<NodeRefWriter> children;
        for (const SolidTree& child : tree.children) {
            children.push_back(Tree(child));
        }
        CPlugTree::SFlags flags;
        flags.collisionEnabled = true;
        flags.usesLocation = tree.location.has_value();
        // Everything is captured by value: the locals end with this call, while the writer runs
        // after the whole walk is done.
        return InlineNodeRef(treeIndex, TreeClass, [tree, surface, visual, material, children,
                                                    flags](StaticSolidFileWriter& writer) {
            // Children go into the file ahead of this tree's own surface and visual, although
            // their indices are higher.
            if (!children.empty()) {
                WriteTreeChildren(writer, children);
            }
            if (!tree.name.empty()) {
                WriteTreeIdentifier(writer, tree.name);
            }
            TreeReferences references;
            if (surface.has_value()) {
                references.surface = *surface;
            }
            if (visual.has_value()) {
                references.visual = *visual;
                references.material = *material;
            }
            WriteTreeReferences(writer, references);
            WriteTreeState(writer, flags, tree.location);
        });
    }

    // One more than the last index used, which counts the solid itself: four numbered nodes give
    // 5.
    u32 NodeCount() const { return next_; }

private:
    // The box of the vertices, as the streams chunk stores it: centre, then half extents.
    static NodeRefWriter InlineVisual(u32 index, const TreeVisual& visual)
    {
        std::array<float, 3> low{};
        std::array<float, 3> high{};
        for (std::size_t i = 0; i < visual.vertices.size(); ++i) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                const float value = visual.vertices[i].position[axis];
                low[axis] = i == 0 ? value : std::min(low[axis], value);
                high[axis] = i == 0 ? value : std::max(high[axis], value);
            }
        }
        std::array<float, 6> bounds{};
        // With x from -1 to 3 the centre is 1 and the half extent 2; no vertices leave all six
        // values zero.
        for (std::size_t axis = 0; axis < 3; ++axis) {
            bounds[axis] = (low[axis] + high[axis]) * 0.5f;
            bounds[axis + 3] = (high[axis] - low[axis]) * 0.5f;
        }
        return InlineNodeRef(index, IndexedTrianglesClass, [visual, bounds](StaticSolidFileWriter& writer) {
            const u32 flags = VisualNormalBit | VisualColourBit;
            WriteVisualStreams(writer, flags, static_cast<u32>(visual.vertices.size()), {}, bounds);
            WriteVisualArrays(writer, EncodeVisualVertices(flags, visual.vertices));
            WriteVisualIndices(writer, visual.indices);
        });
    }

    u32 next_ = 1;
};

}  // namespace solid_tree_files_detail

StaticSolidFile SolidFileOfTrees(const SolidTree& root)
{
    solid_tree_files_detail::TreeWriter trees;
    const NodeRefWriter tree = trees.Tree(root);
    // Borrowing tree by reference is enough here because the file's bytes are complete before this
    // function returns.
    return NodeFile(SolidClass, [&tree](StaticSolidFileWriter& writer) { WriteSolidTree(writer, tree); },
                    trees.NodeCount());
}

StaticSolidFile SolidFileOfTrees(const SolidTree& root, const SolidParameters& parameters)
{
    solid_tree_files_detail::TreeWriter trees;
    const NodeRefWriter tree = trees.Tree(root);
    return NodeFile(
        SolidClass,
        [&tree, &parameters](StaticSolidFileWriter& writer) {
            WriteSolidParameters(writer, parameters);
            WriteSolidTree(writer, tree);
        },
        trees.NodeCount());
}

StaticSolidFile NestedTreesFile(u32 depth)
{
    StaticSolidFileWriter writer(SolidClass);
    writer.Gbx().SetNodeCount(depth + 1);
    // The solid's tree chunk, as WriteSolidTree writes it, then the chain.
    writer.Body().U32(SolidClass + 0x0D).U32(0).U32(0);
    // Each tree but the last opens a children chunk of one entry, and the node written by the next
    // pass is that entry.
    for (u32 level = 1; level <= depth; ++level) {
        writer.InlineNode(level, TreeClass);
        if (level < depth) {
            writer.Body().U32(TreeClass + 0x06).U32(0).U32(1);
        }
    }
    // The trees were left open as the chain grew, so the ends come together: one per tree and one
    // for the solid, three for depth 2.
    for (u32 level = 0; level <= depth; ++level) {
        writer.Body().End();
    }
    return writer.Build();
}

ArchiveLocation TranslationLocation(float x, float y, float z)
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
}

MeshArrays FlatSquareMesh(float centerX, float centerZ, float halfSize, float y)
{
    MeshArrays mesh;
    mesh.vertices = {{centerX - halfSize, y, centerZ - halfSize},
                     {centerX + halfSize, y, centerZ - halfSize},
                     {centerX + halfSize, y, centerZ + halfSize},
                     {centerX - halfSize, y, centerZ + halfSize}};
    // Counter-clockwise seen from above, so the normals point up.
    mesh.triangles = {{{0.0f, 1.0f, 0.0f}, -y, {0, 2, 1}, 0}, {{0.0f, 1.0f, 0.0f}, -y, {0, 3, 2}, 0}};
    return mesh;
}

MeshArrays FlatSectorMesh(float centerX, float centerZ, float radius, float y, float firstAngle, float lastAngle,
                          u32 segments)
{
    MeshArrays mesh;
    mesh.vertices.push_back({centerX, y, centerZ});
    for (u32 i = 0; i <= segments; ++i) {
        const float angle =
            firstAngle + (lastAngle - firstAngle) * (static_cast<float>(i) / static_cast<float>(segments));
        mesh.vertices.push_back({centerX + radius * CIcos(angle), y, centerZ + radius * CIsin(angle)});
    }
    // Vertex 0 is the centre and the arc starts at 1, so two segments make triangles over corners
    // 0, 1, 2 and 0, 2, 3.
    for (u32 i = 1; i <= segments; ++i) {
        const std::array<float, 3>& a = mesh.vertices[0];
        const std::array<float, 3>& b = mesh.vertices[i];
        const std::array<float, 3>& c = mesh.vertices[i + 1];
        // The y of (b - a) x (c - a): wound so that the normal points up.
        const float up = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
        // Going from the x axis towards z gives a negative value: b - a = (1, 0, 0) and c - a =
        // (0, 0, 1) give -1, so the last two corners are swapped.
        const std::array<u32, 3> corners = up > 0.0f ? std::array<u32, 3>{0, i, i + 1} : std::array<u32, 3>{0, i + 1, i};
        // The offset -y makes dot(normal, p) - y zero for points at height y.
        mesh.triangles.push_back({{0.0f, 1.0f, 0.0f}, -y, corners, 0});
    }
    return mesh;
}

TreeVisual VisualOfMesh(const MeshArrays& mesh, u32 colour, u8 surfaceMaterialId)
{
    TreeVisual visual;
    visual.surfaceMaterialId = surfaceMaterialId;
    for (const std::array<float, 3>& position : mesh.vertices) {
        // The normal stays 0 until a triangle that uses the vertex supplies one.
        visual.vertices.push_back({position, 0, colour});
    }
    constexpr float fieldScale = 511.0f;
    for (const MeshTriangle& triangle : mesh.triangles) {
        const u32 normal = PackVisualNormal(static_cast<s32>(std::lround(triangle.normal[0] * fieldScale)),
                                            static_cast<s32>(std::lround(triangle.normal[1] * fieldScale)),
                                            static_cast<s32>(std::lround(triangle.normal[2] * fieldScale)));
        for (const u32 corner : triangle.vertices) {
            // A vertex shared by several triangles keeps the last one's normal, which makes no
            // difference for a flat mesh.
            visual.vertices[corner].normal = normal;
            visual.indices.push_back(static_cast<u16>(corner));
        }
    }
    return visual;
}

GeometryShape BoundedShape(u32 kind, std::array<float, 3> center, std::array<float, 3> halfExtents, u16 localMaterial)
{
    GeometryShape shape;
    shape.kind = kind;
    shape.localMaterial = localMaterial;
    shape.leadingValues = {center[0], center[1], center[2], halfExtents[0], halfExtents[1], halfExtents[2]};
    return shape;
}

}  // namespace solidtest

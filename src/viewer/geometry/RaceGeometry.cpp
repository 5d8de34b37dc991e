/*
 * Loads vertex and index bytes into a Qt Quick 3D geometry, either as plain vertices or as an
 * indexed mesh split by material. Each function starts from a cleared geometry, sets data and
 * bounds, and finishes with an update. The bytes are not checked against the declared layout, so
 * the caller must supply a matching stride and offsets.
 */
#include "viewer/geometry/RaceGeometry.h"

namespace quenwick::viewer {

RaceGeometry::RaceGeometry() = default;

RaceGeometry::~RaceGeometry() = default;

void SetRaceGeometryData(RaceGeometry& geometry, const QByteArray& vertices, int stride,
                         QQuick3DGeometry::PrimitiveType primitive, bool hasColor, const QVector3D& boundsMin,
                         const QVector3D& boundsMax)
{
    // Attributes are added, not replaced, so those of an earlier load must be dropped first.
    geometry.clear();
    geometry.setPrimitiveType(primitive);
    geometry.setStride(stride);
    geometry.setVertexData(vertices);
    geometry.setBounds(boundsMin, boundsMax);
    geometry.addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0, QQuick3DGeometry::Attribute::F32Type);
    if (hasColor) {
        // The position takes three floats, 12 bytes. A colour is four floats, so position and
        // colour together need a stride of at least 28.
        geometry.addAttribute(QQuick3DGeometry::Attribute::ColorSemantic, 12, QQuick3DGeometry::Attribute::F32Type);
    }
    // Tells the renderer that the geometry has changed; it comes last so that the new state is
    // complete.
    geometry.update();
}

void SetRaceGeometryMesh(RaceGeometry& geometry, const QByteArray& vertices, const QByteArray& indices, int stride,
                         const RaceGeometryMeshAttributes& attributes, const QVector3D& boundsMin,
                         const QVector3D& boundsMax, const QList<RaceGeometrySubset>& subsets)
{
    using Attribute = QQuick3DGeometry::Attribute;
    geometry.clear();
    geometry.setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
    geometry.setStride(stride);
    geometry.setVertexData(vertices);
    geometry.setIndexData(indices);
    geometry.setBounds(boundsMin, boundsMax);
    geometry.addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
    geometry.addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    // Offsets do not close up when an attribute is absent: without tangents, the first texture
    // coordinates still start at byte 36. A colour at 52 takes 16 bytes, so such a mesh needs a
    // stride of at least 68.
    const std::pair<bool, std::pair<Attribute::Semantic, int>> optional[] = {
        {attributes.normal, {Attribute::NormalSemantic, 12}},
        {attributes.tangent, {Attribute::TangentSemantic, 24}},
        {attributes.texCoord0, {Attribute::TexCoord0Semantic, 36}},
        {attributes.texCoord1, {Attribute::TexCoord1Semantic, 44}},
        {attributes.color, {Attribute::ColorSemantic, 52}},
    };
    for (const auto& [present, semanticAndOffset] : optional) {
        if (present) {
            geometry.addAttribute(semanticAndOffset.first, semanticAndOffset.second, Attribute::F32Type);
        }
    }
    // List order decides the names, "material_0" onwards. Each subset gets the bounds of the whole
    // mesh, which may be larger than its own triangles, and its index range must fit in an int.
    for (qsizetype index = 0; index < subsets.size(); ++index) {
        geometry.addSubset(static_cast<int>(subsets[index].first), static_cast<int>(subsets[index].second), boundsMin,
                           boundsMax,
                           QStringLiteral("material_%1").arg(index));
    }
    geometry.update();
}

void ClearRaceGeometry(RaceGeometry& geometry)
{
    geometry.clear();
    geometry.setVertexData(QByteArray());
    geometry.setIndexData(QByteArray());
    geometry.setBounds(QVector3D(), QVector3D());
    geometry.update();
}

}  // namespace quenwick::viewer

#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtGui/QVector3D>
#include <QtQuick3D/QQuick3DGeometry>

#include <cstdint>
#include <utility>

namespace quenwick::viewer {

// A mesh the viewer hands to a Qt Quick 3D model. Made without a parent; its
// creator owns it and must keep it alive while a model shows it.
class RaceGeometry : public QQuick3DGeometry {
    Q_OBJECT

public:
    RaceGeometry();
    ~RaceGeometry() override;
};

// Non-indexed vertices: a position, then a colour at byte 12 when asked for.
void SetRaceGeometryData(RaceGeometry& geometry, const QByteArray& vertices, int stride,
                         QQuick3DGeometry::PrimitiveType primitive, bool hasColor, const QVector3D& boundsMin,
                         const QVector3D& boundsMax);

struct RaceGeometryMeshAttributes {
    bool normal = false;
    bool tangent = false;
    bool texCoord0 = false;
    bool texCoord1 = false;
    bool color = false;
};

// (first index, index count) of one material's triangles.
using RaceGeometrySubset = std::pair<std::uint32_t, std::uint32_t>;

// An indexed triangle mesh of 32-bit indices, its attributes at fixed offsets
// (normal 12, tangent 24, uv0 36, uv1 44, colour 52).
void SetRaceGeometryMesh(RaceGeometry& geometry, const QByteArray& vertices, const QByteArray& indices, int stride,
                         const RaceGeometryMeshAttributes& attributes, const QVector3D& boundsMin,
                         const QVector3D& boundsMax, const QList<RaceGeometrySubset>& subsets);

// Leaves nothing to draw.
void ClearRaceGeometry(RaceGeometry& geometry);

}  // namespace quenwick::viewer

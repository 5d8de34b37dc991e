#pragma once

#include "search/targets/CustomVolume.h"

#include <QtQuick3D/QQuick3DGeometry>

#include <vector>

namespace quenwick::viewer {

// The mesh of one custom volume: its polygon extruded from its plane by its
// depth, as a plain triangle list of positions for a see-through material
// that shows both faces. Its target model owns two and swaps them after each
// rebuild, so the mesh QML shows is never rewritten in place.
class CustomVolumeGeometry final : public QQuick3DGeometry {
    Q_OBJECT

public:
    CustomVolumeGeometry();
    ~CustomVolumeGeometry() override;

    // Replaces the whole mesh. A polygon the ear clipping cannot cut into
    // triangles (fewer than three vertices, or no ear left) gives an empty
    // mesh with its bounds at the origin.
    void rebuild(const QString& plane, const QVector3D& origin, float depth,
                 const std::vector<quenwick::PlanePoint>& polygon);
};

}  // namespace quenwick::viewer

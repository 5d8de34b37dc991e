/*
 * Converts points between plane coordinates and world space by adding or subtracting the origin on
 * the axes that one shared table picks, so both directions agree on which axis is u, v and normal.
 */
#include "app/targets/custom_volume/CustomVolumePlane.h"

namespace quenwick::app {

namespace custom_volume_plane_detail {

struct PlaneAxes {
    int u;
    int v;
    int normal;
};

// For "xz", u cross v points along -y, so an outline turns the other way about its normal than in
// "xy" or "yz".
PlaneAxes axesOf(const QString& plane)
{
    if (plane == QLatin1String("xy")) {
        return {0, 1, 2};
    }
    if (plane == QLatin1String("yz")) {
        return {1, 2, 0};
    }
    return {0, 2, 1};
}

}  // namespace custom_volume_plane_detail

bool isValidPlane(const QString& plane)
{
    return plane == QLatin1String("xy") || plane == QLatin1String("xz") || plane == QLatin1String("yz");
}

QVector3D planeToWorld(const QString& plane, const QVector3D& origin, PlanePoint point, float offset)
{
    const auto axes = custom_volume_plane_detail::axesOf(plane);
    QVector3D world = origin;
    world[axes.u] = origin[axes.u] + static_cast<float>(point.u);
    world[axes.v] = origin[axes.v] + static_cast<float>(point.v);
    world[axes.normal] = origin[axes.normal] + offset;
    return world;
}

PlanePoint worldToPlane(const QString& plane, const QVector3D& origin, const QVector3D& world)
{
    const auto axes = custom_volume_plane_detail::axesOf(plane);
    // The subtraction runs in float, so the widened result carries single precision at best.
    const float u = world[axes.u] - origin[axes.u];
    const float v = world[axes.v] - origin[axes.v];
    return {static_cast<double>(u), static_cast<double>(v)};
}

}  // namespace quenwick::app

/*
 * Generates a triangle mesh of the unit sphere around the origin from a grid of latitude and
 * longitude. Each grid cell gives two triangles, except at the poles, where one of them would have
 * no area. Winding is settled per triangle by testing its normal, so the order in which corners
 * are listed does not matter.
 */
#include "viewer/geometry/UnitSphere.h"

#include <cmath>

namespace quenwick::viewer {

namespace unit_sphere_detail {

using vantorel::Vector3;

constexpr int Bands = 12;
constexpr int Steps = 20;
constexpr float Pi = 3.1415927f;

// Angles are in radians. Latitude runs from -Pi/2 at the bottom to Pi/2 at the top.
Vector3 PointAt(float latitude, float longitude)
{
    return {std::cos(latitude) * std::cos(longitude), std::sin(latitude), std::cos(latitude) * std::sin(longitude)};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Minus(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Winds the triangle so that its normal points the way its centre does.
ViewerTriangle Outward(const Vector3& a, const Vector3& b, const Vector3& c)
{
    // The sum is three times the centre; dividing is needless because just the sign of the dot
    // product is used. The test relies on the sphere being centred on the origin.
    const Vector3 centre{a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
    if (Dot(centre, Cross(Minus(b, a), Minus(c, a))) >= 0.0f) {
        return {a, b, c};
    }
    return {a, c, b};
}

}  // namespace unit_sphere_detail

ViewerTriangles BuildUnitSphereTriangles()
{
    using namespace unit_sphere_detail;
    ViewerTriangles triangles;
    // 12 bands of 20 cells with 2 triangles make 480, less 20 at each pole. Adjust it along with
    // Bands or Steps; a wrong value costs memory or reallocation, not correctness.
    triangles.reserve(440);
    for (int band = 0; band < Bands; ++band) {
        const float latitude0 = static_cast<float>(band) * Pi / static_cast<float>(Bands) - Pi / 2.0f;
        const float latitude1 = static_cast<float>(band + 1) * Pi / static_cast<float>(Bands) - Pi / 2.0f;
        for (int step = 0; step < Steps; ++step) {
            const float longitude0 = static_cast<float>(step) * 2.0f * Pi / static_cast<float>(Steps);
            const float longitude1 = static_cast<float>(step + 1) * 2.0f * Pi / static_cast<float>(Steps);
            const Vector3 a = PointAt(latitude0, longitude0);
            const Vector3 b = PointAt(latitude0, longitude1);
            const Vector3 c = PointAt(latitude1, longitude1);
            const Vector3 d = PointAt(latitude1, longitude0);
            // In the first band a and b are both the bottom pole, so this triangle would collapse
            // to a line.
            if (band != 0) {
                triangles.push_back(Outward(a, b, c));
            }
            // In the last band c and d meet at the top pole.
            if (band != Bands - 1) {
                triangles.push_back(Outward(a, c, d));
            }
        }
    }
    return triangles;
}

}  // namespace quenwick::viewer

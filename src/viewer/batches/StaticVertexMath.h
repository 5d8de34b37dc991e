#pragma once

#include "viewer/batches/StaticVisualBatch.h"

#include <array>
#include <cstdint>

// Vector rules the batch builder applies to every vertex, in single precision.
namespace quenwick::viewer::static_vertex_math {

using Vec3 = std::array<float, 3>;

Vec3 Add(const Vec3& a, const Vec3& b);
Vec3 Subtract(const Vec3& a, const Vec3& b);
Vec3 Scale(const Vec3& a, float s);
float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);

// Unit length within 1e-5 stays, near zero becomes zero; a vector of no
// length at all becomes the fallback.
Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback);
Vec3 SafeNormalizeNormal(const Vec3& v);

Vec3 TangentFromNormal(const Vec3& normal);
Vec3 TangentFromReference(const Vec3& reference, const Vec3& normal);

enum class Axis : std::uint8_t { X = 0, Y = 1, Z = 2 };
Axis DominantAxis(const Vec3& v);

// The plane a dominant axis projects on: (U, V), the height across it and
// the world directions of U and V.
struct Projection {
    float u = 0.0f;
    float v = 0.0f;
    float height = 0.0f;
};
Projection Project(Axis axis, const Vec3& position);
Vec3 UDirection(Axis axis);
Vec3 VDirection(Axis axis);

struct WorldTransform {
    Vec3 basisX{1.0f, 0.0f, 0.0f};
    Vec3 basisY{0.0f, 1.0f, 0.0f};
    Vec3 basisZ{0.0f, 0.0f, 1.0f};
    Vec3 translation{};
};
WorldTransform ToWorldTransform(const vantorel::experimental::PhysicsSandboxTransform& transform);
Vec3 TransformPoint(const WorldTransform& transform, const Vec3& p);

// Position by the transform, normal by its inverse transpose (by the
// rotation itself when it is degenerate), tangent kept across the normal.
StaticVisualVertex transformStaticVertex(const StaticVisualVertex& vertex, const WorldTransform& transform);

}  // namespace quenwick::viewer::static_vertex_math

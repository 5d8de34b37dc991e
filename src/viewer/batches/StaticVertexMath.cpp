/*
 * Supplies single-precision vector arithmetic and, built on it, the step that carries a mesh
 * vertex into world space. The position goes through the full transform, the normal through cross
 * products of the basis vectors, and the tangent is then bent to lie across the finished normal,
 * so the normal has to come first. The axis functions choose a projection plane from a normal and
 * share one convention for U and V, so a change to one must be made in the others. No state is
 * kept here.
 */
#include "viewer/batches/StaticVertexMath.h"

#include <cmath>

namespace quenwick::viewer::static_vertex_math {

Vec3 Add(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

Vec3 Subtract(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 Scale(const Vec3& a, float s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback)
{
    // The negated comparison also sends a NaN vector to the fallback. The limit is on the squared
    // length, so a vector up to about 1e-6 long counts as having no direction.
    if (!(Dot(v, v) > 1e-12f)) {
        return fallback;
    }
    const float length = std::hypot(v[0], v[1], v[2]);
    if (std::fabs(length - 1.0f) <= 1e-5f) {
        return v;
    }
    // Reached for lengths between about 1e-6 and 1e-5: the result is then zero and not the
    // fallback, so a caller can receive a vector that is not of unit length.
    if (length <= 1e-5f) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {v[0] / length, v[1] / length, v[2] / length};
}

Vec3 SafeNormalizeNormal(const Vec3& v)
{
    return SafeNormalize(v, {0.0f, 1.0f, 0.0f});
}

Vec3 TangentFromNormal(const Vec3& normal)
{
    // Y is the helper axis unless the normal lies within about 26 degrees of it, where the cross
    // product would shrink towards zero. For the normal (0, 1, 0) the helper is X and the tangent
    // comes out as (0, 0, 1).
    const Vec3 a = std::fabs(normal[1]) < 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
    const Vec3 t = Cross(a, normal);
    return Dot(t, t) > 1e-12f ? SafeNormalize(t, {1.0f, 0.0f, 0.0f}) : Vec3{1.0f, 0.0f, 0.0f};
}

Vec3 TangentFromReference(const Vec3& reference, const Vec3& normal)
{
    // Takes away the part of the reference along the normal, which must be of unit length for this
    // to work. Normal (0, 1, 0) and reference (1, 1, 0) leave (1, 0, 0); a reference parallel to
    // the normal leaves nothing, and the tangent then comes from the normal alone.
    const Vec3 t = Subtract(reference, Scale(normal, Dot(normal, reference)));
    return Dot(t, t) > 1e-12f ? SafeNormalize(t, TangentFromNormal(normal)) : TangentFromNormal(normal);
}

Axis DominantAxis(const Vec3& v)
{
    const float x = std::fabs(v[0]);
    const float y = std::fabs(v[1]);
    const float z = std::fabs(v[2]);
    // Ties go to Y first and to X before Z: (1, 1, 1) gives Y, (1, 0, 1) gives X.
    if (y >= z && y >= x) {
        return Axis::Y;
    }
    return z > x ? Axis::Z : Axis::X;
}

Projection Project(Axis axis, const Vec3& p)
{
    // Must agree with UDirection and VDirection. For axis X the point (1, 2, 3) gives u 3, v 2 and
    // height 1.
    switch (axis) {
    case Axis::X:
        return {p[2], p[1], p[0]};
    case Axis::Y:
        return {p[0], p[2], p[1]};
    case Axis::Z:
        break;
    }
    return {p[0], p[1], p[2]};
}

Vec3 UDirection(Axis axis)
{
    return axis == Axis::X ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{1.0f, 0.0f, 0.0f};
}

Vec3 VDirection(Axis axis)
{
    return axis == Axis::Y ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
}

WorldTransform ToWorldTransform(const vantorel::experimental::PhysicsSandboxTransform& transform)
{
    const auto vec = [](const vantorel::Vector3& v) { return Vec3{v.x, v.y, v.z}; };
    return {vec(transform.basisX), vec(transform.basisY), vec(transform.basisZ), vec(transform.translation)};
}

Vec3 TransformPoint(const WorldTransform& transform, const Vec3& p)
{
    const Vec3 rotated =
        Add(Add(Scale(transform.basisX, p[0]), Scale(transform.basisY, p[1])), Scale(transform.basisZ, p[2]));
    return Add(rotated, transform.translation);
}

StaticVisualVertex transformStaticVertex(const StaticVisualVertex& vertex, const WorldTransform& transform)
{
    const auto rotate = [&transform](const Vec3& v) {
        return Add(Add(Scale(transform.basisX, v[0]), Scale(transform.basisY, v[1])), Scale(transform.basisZ, v[2]));
    };
    StaticVisualVertex result = vertex;
    result.position = TransformPoint(transform, vertex.position);

    // The cofactor matrix's columns; divided by the determinant they give
    // the inverse transpose, which keeps normals normal under any scale.
    const Vec3 cofactorX = Cross(transform.basisY, transform.basisZ);
    const Vec3 cofactorY = Cross(transform.basisZ, transform.basisX);
    const Vec3 cofactorZ = Cross(transform.basisX, transform.basisY);
    // Stretching X by 2 gives determinant 2 and cofactors (1, 0, 0), (0, 2, 0) and (0, 0, 2), so
    // the normal (1, 1, 0) becomes (0.5, 1, 0). Dividing also keeps the sign right for a mirroring
    // transform, whose determinant is negative.
    const float determinant = Dot(transform.basisX, cofactorX);
    Vec3 normal;
    if (std::fabs(determinant) > 1e-12f) {
        const Vec3 n = vertex.normal;
        const Vec3 adjugate = Add(Add(Scale(cofactorX, n[0]), Scale(cofactorY, n[1])), Scale(cofactorZ, n[2]));
        normal = {adjugate[0] / determinant, adjugate[1] / determinant, adjugate[2] / determinant};
    } else {
        normal = rotate(vertex.normal);
    }
    result.normal = SafeNormalizeNormal(normal);
    result.tangent = TangentFromReference(rotate(vertex.tangent), result.normal);
    return result;
}

}  // namespace quenwick::viewer::static_vertex_math

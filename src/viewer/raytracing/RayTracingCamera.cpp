/*
 * Turns the view's camera and the car's ellipsoids into the bytes of the shader's camera block.
 * WorldEllipsoids() takes the car-local entries to world space, and SameEllipsoids() tells whether
 * two such snapshots differ enough to matter. FillRayTracingCameraBlock() derives the camera's
 * axes and packs them with the counts, the frame size and the ellipsoids. The functions keep no
 * state between calls and work from their arguments alone.
 */
#include "viewer/raytracing/RayTracingCamera.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace quenwick::viewer {

namespace ray_tracing_camera_detail {

using Vec4 = std::array<float, 4>;

// Built from four-float entries only, so the C++ layout has no padding and matches std140. The
// initialisers matter: ellipsoid slots that are not filled go out as zeros.
struct CameraBlock {
    Vec4 cameraOrigin{};
    Vec4 cameraForward{};
    Vec4 cameraRight{};
    Vec4 cameraUp{};
    Vec4 sunDirection{};
    Vec4 viewportFrame{};
    Vec4 renderInfo{};
    Vec4 carColor{};
    std::array<Vec4, RayTracingMaximumEllipsoids> ellipsoidCenter{};
    std::array<Vec4, RayTracingMaximumEllipsoids> ellipsoidRadii{};
    std::array<Vec4, RayTracingMaximumEllipsoids> ellipsoidInverseRotation{};
};
// Eight entries of 16 bytes make 128, and three arrays of 16 such entries make 768, together 896.
// Adding a field means changing the constant and the shader too.
static_assert(sizeof(CameraBlock) == RayTracingCameraBlockBytes);

Vec4 Point(const QVector3D& v)
{
    return {v.x(), v.y(), v.z(), 0.0f};
}

QVector3D VectorOf(const QVariant& value)
{
    return value.canConvert<QVector3D>() ? value.value<QVector3D>() : QVector3D();
}

QQuaternion QuaternionOf(const QVariant& value)
{
    return value.canConvert<QQuaternion>() ? value.value<QQuaternion>() : QQuaternion();
}

// The direction, or the fallback when the vector is (nearly) zero.
QVector3D DirectionOr(const QVector3D& vector, const QVector3D& fallback)
{
    // The squared limit stands for a length of 1e-4, above the 1e-5 at which
    // NormalizedForTracing() gives zero, so a zero vector cannot come out of that branch.
    return vector.lengthSquared() <= 1e-8f ? fallback : NormalizedForTracing(vector);
}

}  // namespace ray_tracing_camera_detail

using namespace ray_tracing_camera_detail;

QVector3D NormalizedForTracing(const QVector3D& vector)
{
    const float length = vector.length();
    if (std::fabs(length - 1.0f) <= 1e-5f) {
        return vector;
    }
    if (length < 1e-5f) {
        return {};
    }
    return vector / length;
}

std::vector<EllipsoidSnapshot> WorldEllipsoids(const QVector3D& carPosition, const QQuaternion& carRotation,
                                               const QVariantList& entries)
{
    // rotatedVector() would also scale the offset if the quaternion were not of unit length.
    const QQuaternion car = carRotation.normalized();
    std::vector<EllipsoidSnapshot> ellipsoids;
    const auto count = std::min<qsizetype>(entries.size(), RayTracingMaximumEllipsoids);
    ellipsoids.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QVariantMap entry = entries[i].toMap();
        EllipsoidSnapshot snapshot;
        // With the car at (10, 0, 0) and turned 90 degrees about y, a local position of (0, 0, 1)
        // turns into (1, 0, 0) and the centre lands at (11, 0, 0).
        snapshot.centre = carPosition + car.rotatedVector(VectorOf(entry.value(QStringLiteral("position"))));
        // The entry's own rotation applies first and the car's second, hence this product order.
        // The inverse takes world vectors into the ellipsoid's own axes.
        snapshot.inverseRotation = (car * QuaternionOf(entry.value(QStringLiteral("rotation")))).normalized().inverted();
        snapshot.radii = VectorOf(entry.value(QStringLiteral("radii")));
        ellipsoids.push_back(snapshot);
    }
    return ellipsoids;
}

bool SameEllipsoids(const std::vector<EllipsoidSnapshot>& a, const std::vector<EllipsoidSnapshot>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A quaternion and its negative are the same rotation, hence the absolute value. For unit
        // quaternions the limit corresponds to a turn of about 0.16 degrees.
        if ((a[i].centre - b[i].centre).lengthSquared() >= 1e-8f || (a[i].radii - b[i].radii).lengthSquared() >= 1e-8f
            || std::fabs(QQuaternion::dotProduct(a[i].inverseRotation, b[i].inverseRotation)) <= 0.999999f) {
            return false;
        }
    }
    return true;
}

QSize RayTracingWorkGroups(const QSize& outputSize)
{
    constexpr int groupSize = 8;
    // Rounds up so that a partial group still covers the last pixels: 1920 x 1080 gives 240 x 135,
    // while a width of 1921 gives 241.
    return {(outputSize.width() + groupSize - 1) / groupSize, (outputSize.height() + groupSize - 1) / groupSize};
}

QByteArray FillRayTracingCameraBlock(const RayTracingCamera& camera, const QSize& outputSize,
                                     std::uint32_t triangleCount, std::uint32_t nodeCount,
                                     const std::vector<EllipsoidSnapshot>& ellipsoids, bool clipSpaceYDown)
{
    // A target that coincides with the position leaves no direction, so the camera then looks
    // along negative z.
    const QVector3D forward = DirectionOr(camera.target - camera.position, QVector3D(0.0f, 0.0f, -1.0f));
    // The cross product vanishes when the view runs parallel to the up vector. Looking straight
    // down, right falls back to x, and the next line then yields an up of (0, 0, -1).
    const QVector3D right = DirectionOr(QVector3D::crossProduct(forward, camera.up), QVector3D(1.0f, 0.0f, 0.0f));
    // Derived anew from the other two axes, so it is perpendicular to forward even when camera.up
    // is not.
    const QVector3D up = DirectionOr(QVector3D::crossProduct(right, forward), QVector3D(0.0f, 1.0f, 0.0f));
    const auto ellipsoidCount = std::min<std::size_t>(ellipsoids.size(), RayTracingMaximumEllipsoids);

    CameraBlock block;
    block.cameraOrigin = Point(camera.position);
    block.cameraForward = Point(forward);
    block.cameraRight = Point(right);
    block.cameraUp = Point(up);
    block.sunDirection = Point(NormalizedForTracing(QVector3D(-0.45f, 0.82f, -0.35f)));
    block.viewportFrame = {static_cast<float>(outputSize.width()), static_cast<float>(outputSize.height()),
                           clipSpaceYDown ? 1.0f : 0.0f, static_cast<float>(triangleCount)};
    // The first entry is the tangent of half the vertical angle: 55 degrees gives about 0.52. The
    // counts travel as floats, which hold whole numbers exactly up to 16777216.
    block.renderInfo = {std::tan(camera.fieldOfView * 0.017453292f * 0.5f), static_cast<float>(nodeCount),
                        static_cast<float>(ellipsoidCount), camera.aspect};
    block.carColor = {0.12f, 0.78f, 0.68f, 0.24f};
    for (std::size_t i = 0; i < ellipsoidCount; ++i) {
        const EllipsoidSnapshot& ellipsoid = ellipsoids[i];
        const QQuaternion& q = ellipsoid.inverseRotation;
        block.ellipsoidCenter[i] = Point(ellipsoid.centre);
        block.ellipsoidRadii[i] = Point(ellipsoid.radii);
        // The scalar goes last, in the shader's w, so the components are written out one by one.
        block.ellipsoidInverseRotation[i] = {q.x(), q.y(), q.z(), q.scalar()};
    }

    QByteArray bytes(static_cast<qsizetype>(RayTracingCameraBlockBytes), Qt::Uninitialized);
    // Overwrites the whole uninitialised array, as the assertion on the block's size guarantees
    // equal lengths.
    std::memcpy(bytes.data(), &block, sizeof(block));
    return bytes;
}

}  // namespace quenwick::viewer

/*
 * Turns typed text, JSON and double coordinates into single-precision points and back. Values are
 * narrowed to float first and range-checked afterwards, so the checks judge the number that will
 * really be stored. A refusal is an empty optional, not a clamped or partly filled point.
 */
#include "app/targets/TargetNumbers.h"

#include <QtCore/QJsonValue>
#include <QtCore/QtNumeric>

#include <algorithm>
#include <cmath>

namespace quenwick::app {

namespace target_numbers_detail {

bool withinBound(float value, float bound)
{
    return std::isfinite(value) && std::fabs(value) <= bound;
}

}  // namespace target_numbers_detail

std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool fuzzyEqual(float current, double next)
{
    // qFuzzyCompare is relative and hardly ever matches when one side is 0. Shifted by 1, a
    // current 0 and a next of 1e-13 compare as 1 and 1.0000000000001, which count as equal.
    return qFuzzyCompare(static_cast<double>(current) + 1.0, next + 1.0);
}

int axisIndex(const QString& axis)
{
    if (axis == QLatin1String("x")) {
        return 0;
    }
    if (axis == QLatin1String("y")) {
        return 1;
    }
    return axis == QLatin1String("z") ? 2 : -1;
}

bool isWithin(const Vector3f& point, float bound)
{
    return std::all_of(point.begin(), point.end(),
                       [&](float component) { return target_numbers_detail::withinBound(component, bound); });
}

std::optional<Vector3f> singlePrecisionPoint(double x, double y, double z, float bound)
{
    // A double too large for a float, such as 1e39, narrows to infinity here and is then refused
    // by isWithin.
    const Vector3f point{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    return isWithin(point, bound) ? std::optional<Vector3f>(point) : std::nullopt;
}

std::optional<Vector3f> translatedPoint(const Vector3f& point, double dx, double dy, double dz, float deltaBound,
                                        float resultBound)
{
    const auto delta = singlePrecisionPoint(dx, dy, dz, deltaBound);
    // The test is on the narrowed delta, so a move as small as 1e-50 on each axis is already zero
    // and refused.
    if (!delta || (*delta == Vector3f{0.0f, 0.0f, 0.0f})) {
        return std::nullopt;
    }
    Vector3f moved{};
    for (std::size_t axis = 0; axis < moved.size(); ++axis) {
        moved[axis] = point[axis] + (*delta)[axis];
        // Two finite terms can still overflow in their sum, so the result needs its own check.
        if (!target_numbers_detail::withinBound(moved[axis], resultBound)) {
            return std::nullopt;
        }
    }
    return moved;
}

QString settingText(float value)
{
    return QString::number(static_cast<double>(value), 'g', 15);
}

QVector3D toVector3D(const Vector3f& point)
{
    return {point[0], point[1], point[2]};
}

QJsonArray toJsonArray(const Vector3f& point)
{
    return {static_cast<double>(point[0]), static_cast<double>(point[1]), static_cast<double>(point[2])};
}

std::optional<Vector3f> readJsonVector(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 3) {
        return std::nullopt;
    }
    Vector3f point{};
    for (qsizetype axis = 0; axis < 3; ++axis) {
        point[static_cast<std::size_t>(axis)] = static_cast<float>(array.at(axis).toDouble(qQNaN()));
    }
    return point;
}

}  // namespace quenwick::app

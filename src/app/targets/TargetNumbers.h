#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QString>
#include <QtGui/QVector3D>

#include <array>
#include <limits>
#include <optional>

// The numbers of target geometry: held in single precision, typed as text,
// stored as JSON numbers.
namespace quenwick::app {

using Vector3f = std::array<float, 3>;

inline constexpr float kUnbounded = std::numeric_limits<float>::max();

// The whole text as a C-locale number (blanks around it allowed).
std::optional<double> readNumber(const QString& text);

// Whether a typed number would leave a stored component as it is: Qt's
// fuzzy comparison of 1 + each, in double precision.
bool fuzzyEqual(float current, double next);

// "x", "y", "z" (exactly) to 0, 1, 2; anything else to -1.
int axisIndex(const QString& axis);

// Every component finite and at most the bound in magnitude.
bool isWithin(const Vector3f& point, float bound);

// Each component in single precision, finite and at most the bound in
// magnitude.
std::optional<Vector3f> singlePrecisionPoint(double x, double y, double z, float bound);

// The point moved by the deltas, in single precision: refused when a delta
// leaves its bound, when every delta is zero, or when the result leaves its
// bound.
std::optional<Vector3f> translatedPoint(const Vector3f& point, double dx, double dy, double dz, float deltaBound,
                                        float resultBound);

// Fifteen significant digits of the value widened to double, the form the
// evaluation targets' settings take.
QString settingText(float value);

QVector3D toVector3D(const Vector3f& point);

QJsonArray toJsonArray(const Vector3f& point);

// An array of exactly three numbers in single precision; a value that is
// not a number reads as NaN, so a finiteness check refuses it.
std::optional<Vector3f> readJsonVector(const QJsonValue& value);

}  // namespace quenwick::app

/*
 * Sizes the transparent whiteboard image and writes images to disk as PNG, encoding them
 * completely before the target file is opened.
 */
#include "viewer/whiteboard/WhiteboardPng.h"

#include <QtCore/QBuffer>
#include <QtCore/QSaveFile>

#include <cmath>

namespace quenwick::viewer {

bool SaveWhiteboardPng(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty()) {
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    return file.write(bytes) == bytes.size() && file.commit();
}

QSize WhiteboardImageSize(double planeWidth, double planeHeight)
{
    // A zero height gives infinity or NaN here, and both are refused by the check below.
    const double aspect = planeWidth / planeHeight;
    if (!std::isfinite(aspect) || aspect <= 0.0) {
        return {};
    }
    constexpr double kLongSide = 2048.0;
    // Rounds the short side to the nearest pixel: a 16 by 10 plane gives 2048 by 1280, a 10 by 16
    // plane 1280 by 2048. At an aspect of 5000 the height rounds to 0 and is raised to 1.
    const double width = aspect >= 1.0 ? kLongSide : std::floor(aspect * kLongSide + 0.5);
    const double height = aspect >= 1.0 ? std::floor(kLongSide / aspect + 0.5) : kLongSide;
    return {std::max(int(width), 1), std::max(int(height), 1)};
}

}  // namespace quenwick::viewer

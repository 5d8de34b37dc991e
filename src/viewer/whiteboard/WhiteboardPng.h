#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace quenwick::viewer {

// Encodes the image as PNG in memory, then replaces the file only when every
// byte was written (QSaveFile). False for a null image or an empty path.
bool SaveWhiteboardPng(const QImage& image, const QString& path);

// The transparent export's size: 2048 pixels on the long side, the other in
// the plane's aspect ratio, at least 1; an empty size when the aspect is not
// finite and positive.
QSize WhiteboardImageSize(double planeWidth, double planeHeight);

}  // namespace quenwick::viewer

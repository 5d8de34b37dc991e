#pragma once

#include "viewer/whiteboard/WhiteboardItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QVector3D>

#include <optional>

// A placed drawing: whiteboard items pinned to a plane of one map, with the
// camera it was drawn from.
namespace quenwick::viewer {

struct WhiteboardBoard {
    QString id;
    QString name;
    QString mapKey;
    QString mapName;
    bool visible = true;
    // 1 when the projection fields were captured; 0 when they hold the
    // defaults (a board read from an older set).
    int projectionVersion = 0;
    QString projection = QStringLiteral("perspective-vertical");
    double fieldOfView = 55.0;
    double planeDistance = 1.0;
    double viewportWidth = 1024.0;
    double viewportHeight = 576.0;
    double contentX = 0.0;
    double contentY = 0.0;
    double contentWidth = 1.0;
    double contentHeight = 1.0;
    double canvasWidth = 1024.0;
    double canvasHeight = 576.0;
    QVector3D target;
    double yaw = 0.0;
    double pitch = 0.0;
    double distance = 38.0;
    QVector3D planePosition;
    double planeWidth = 10.0;
    double planeHeight = 6.0;
    QList<WhiteboardItem> items;
};

inline constexpr int kWhiteboardMaximumBoardCount = 128;
inline constexpr int kWhiteboardMaximumBoardNameLength = 120;
inline constexpr int kWhiteboardMaximumMapNameLength = 512;
inline constexpr double kWhiteboardMaximumCoordinate = 10000000.0;

// The map's display name without the game's $-formatting codes and control
// characters, whitespace simplified, at most 512 characters.
QString NormalizeWhiteboardMapName(const QString& name);

// Whitespace simplified, at most 120 characters.
QString NormalizeWhiteboardBoardName(const QString& name);

// The camera and plane fields of a capture map, or nothing when a key is
// missing, not a finite number or out of range, or the projection is another.
// Fills only the projection, camera and plane fields of the result.
std::optional<WhiteboardBoard> ReadWhiteboardCapture(const QVariantMap& capture);

}  // namespace quenwick::viewer

/*
 * Builds the board-set JSON from the boards in memory, the counterpart of ParseWhiteboardBoardSet.
 * SerializeWhiteboardBoardSet converts each board with BoardToJson, which converts each of its
 * items with ItemToJson, and wraps the result with the format name and version. The member names,
 * types and format text must match what the reader looks up. No limit is checked here, so a value
 * outside the reader's ranges is written but makes the whole document fail to load.
 */
#include "viewer/whiteboard/WhiteboardBoardSet.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quenwick::viewer {

namespace whiteboard_board_set_writer_detail {

QJsonArray VectorToJson(const QVector3D& vector)
{
    // Widening float to double is exact, so the reader's narrowing gives back the same components.
    return QJsonArray{double(vector.x()), double(vector.y()), double(vector.z())};
}

// The item's id is left out; the reader assigns a new one. `points` and `erasures` are written
// even when empty, because the reader requires both arrays.
QJsonObject ItemToJson(const WhiteboardItem& item)
{
    QJsonArray points;
    for (const QPointF& point : item.points) {
        points.append(QJsonArray{point.x(), point.y()});
    }
    QJsonArray erasures;
    for (const WhiteboardErasure& erasure : item.erasures) {
        erasures.append(QJsonObject{{QStringLiteral("x"), erasure.x},
                                    {QStringLiteral("y"), erasure.y},
                                    {QStringLiteral("radius"), erasure.radius}});
    }
    // HexArgb keeps the colour's alpha, which the default form of name() would drop.
    return {
        {QStringLiteral("type"), item.type},
        {QStringLiteral("x"), item.x},
        {QStringLiteral("y"), item.y},
        {QStringLiteral("width"), item.width},
        {QStringLiteral("height"), item.height},
        {QStringLiteral("color"), item.color.name(QColor::HexArgb)},
        {QStringLiteral("strokeWidth"), item.strokeWidth},
        {QStringLiteral("fontSize"), item.fontSize},
        {QStringLiteral("text"), item.text},
        {QStringLiteral("points"), points},
        {QStringLiteral("erasures"), erasures},
    };
}

QJsonObject BoardToJson(const WhiteboardBoard& board)
{
    QJsonArray items;
    for (const WhiteboardItem& item : board.items) {
        items.append(ItemToJson(item));
    }
    // Works on a copy, so the board keeps its clean name. "A$B" is written as "A$$B".
    QString mapName = board.mapName;
    mapName.replace(QStringLiteral("$"), QStringLiteral("$$"));
    // QJsonObject orders members by key, so the order of this list has no effect on the output.
    return {
        {QStringLiteral("id"), board.id},
        {QStringLiteral("name"), board.name},
        {QStringLiteral("mapKey"), board.mapKey},
        {QStringLiteral("mapName"), mapName},
        {QStringLiteral("visible"), board.visible},
        {QStringLiteral("projectionVersion"), board.projectionVersion},
        {QStringLiteral("projection"), board.projection},
        {QStringLiteral("fieldOfView"), board.fieldOfView},
        {QStringLiteral("planeDistance"), board.planeDistance},
        {QStringLiteral("viewportWidth"), board.viewportWidth},
        {QStringLiteral("viewportHeight"), board.viewportHeight},
        {QStringLiteral("contentX"), board.contentX},
        {QStringLiteral("contentY"), board.contentY},
        {QStringLiteral("contentWidth"), board.contentWidth},
        {QStringLiteral("contentHeight"), board.contentHeight},
        {QStringLiteral("canvasWidth"), board.canvasWidth},
        {QStringLiteral("canvasHeight"), board.canvasHeight},
        {QStringLiteral("target"), VectorToJson(board.target)},
        {QStringLiteral("yaw"), board.yaw},
        {QStringLiteral("pitch"), board.pitch},
        {QStringLiteral("distance"), board.distance},
        {QStringLiteral("planePosition"), VectorToJson(board.planePosition)},
        {QStringLiteral("planeWidth"), board.planeWidth},
        {QStringLiteral("planeHeight"), board.planeHeight},
        {QStringLiteral("items"), items},
    };
}

}  // namespace whiteboard_board_set_writer_detail

QByteArray SerializeWhiteboardBoardSet(const std::vector<WhiteboardBoard>& boards, const QString& setName,
                                       WhiteboardDocumentForm form)
{
    // With no boards this stays an empty array, which the reader accepts only with MayBeEmpty.
    QJsonArray drawings;
    for (const WhiteboardBoard& board : boards) {
        drawings.append(whiteboard_board_set_writer_detail::BoardToJson(board));
    }
    // The version is 3 for every board. One that was read from a version 2 document is written
    // with projectionVersion 0 and its default projection values, which satisfy the reader's
    // version 3 checks.
    const QJsonObject document{
        {QStringLiteral("format"), QStringLiteral("Quenwick whiteboard set")},
        {QStringLiteral("version"), 3},
        {QStringLiteral("name"), setName},
        {QStringLiteral("boards"), drawings},
    };
    return QJsonDocument(document).toJson(form == WhiteboardDocumentForm::Compact ? QJsonDocument::Compact
                                                                                 : QJsonDocument::Indented);
}

}  // namespace quenwick::viewer

/*
 * Turns the bytes of a board-set document into whiteboard boards or into one error message.
 * ParseWhiteboardBoardSet is the entry for documents: ReadBoardSet checks the outer object, hands
 * each entry to ReadBoard, and that hands each item to ReadItem, with smaller readers filling the
 * same object in turn. A failed check throws BoardSetReadError from any depth and the entry point
 * catches it, so the steps between need no failure tests. The read is all or nothing: one bad
 * point refuses the whole document.
 */
#include "viewer/whiteboard/WhiteboardBoardSet.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <cmath>
#include <limits>

namespace quenwick::viewer {

namespace whiteboard_board_set_reader_detail {

// The first failed check of a read, with its message.
struct BoardSetReadError {
    // ParseWhiteboardBoardSet copies this text to its caller's `error`.
    QString message;
};

// Marked [[noreturn]], so code after a check can rely on the check having passed. Call it only
// beneath ReadBoardSet, where ParseWhiteboardBoardSet catches the throw.
[[noreturn]] void FailBoardSetRead(const char* message)
{
    throw BoardSetReadError{QString::fromLatin1(message)};
}

// Both bounds are inclusive, and `*value` is written only once the number has passed, so a refused
// member leaves the field as it was. INFINITY as `high` means no upper bound, because
// ReadWhiteboardNumber already refuses infinite numbers.
bool ReadRangedNumber(const QJsonObject& object, const char* key, double low, double high, double* value)
{
    double number = 0.0;
    if (!ReadWhiteboardNumber(object, QLatin1String(key), &number) || number < low || number > high) {
        return false;
    }
    *value = number;
    return true;
}

// The integral value of a member, or -1.
int ReadIntegralMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing member comes back as an undefined value, so it ends here as -1 just like a member
    // of the wrong type.
    if (!value.isDouble()) {
        return -1;
    }
    const double number = value.toDouble();
    // The limit of 1e9 keeps the cast to int in range. 3.0 gives 3 and 2.5 gives -1. A stored -1
    // looks the same as a failure, so this suits only members whose valid values are not negative.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 1e9) {
        return -1;
    }
    return int(number);
}

void ReadBoardIdentity(const QJsonObject& object, WhiteboardBoard& board)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue mapKey = object.value(QLatin1String("mapKey"));
    const QJsonValue mapName = object.value(QLatin1String("mapName"));
    const QJsonValue visible = object.value(QLatin1String("visible"));
    // The types are tested before any conversion, because toString() and toBool() turn a wrong
    // type into an empty string or false without reporting it.
    if (!id.isString() || !name.isString() || !mapKey.isString() || !mapName.isString() || !visible.isBool()) {
        FailBoardSetRead("A drawing has invalid identity or map data.");
    }
    board.id = id.toString();
    board.name = NormalizeWhiteboardBoardName(name.toString());
    board.mapKey = mapKey.toString().trimmed();
    const QString rawMapName = mapName.toString();
    board.mapName = NormalizeWhiteboardMapName(rawMapName);
    board.visible = visible.toBool();
    // The names are tested for emptiness after cleaning, so a board name of spaces alone is
    // refused, while an empty map key is accepted. The raw map name may be longer than the clean
    // one because the writer doubles each "$": 512 of them arrive as 1024 characters.
    if (board.id.isEmpty() || board.id.size() > 120 || board.name.isEmpty() || board.mapKey.size() > 4096 ||
        rawMapName.size() > 4096 || board.mapName.isEmpty()) {
        FailBoardSetRead("A drawing has invalid identity or map data.");
    }
}

// ReadBoard calls this for version 3 only; there every projection member is required, and -1 from
// a missing projectionVersion fails the first test.
void ReadBoardProjection(const QJsonObject& object, WhiteboardBoard& board)
{
    const int projectionVersion = ReadIntegralMember(object, "projectionVersion");
    const QJsonValue projection = object.value(QLatin1String("projection"));
    // The chain stops at the first failure, so the sums at its end use only members that were just
    // read. The content rectangle is held in fractions: contentX 0.25 with contentWidth 0.75
    // passes, while a width of 0.76 reaches 1.01 and is refused. The extra 0.000001 absorbs
    // rounding in the sum. The separate tests against 0.0 are needed because the range includes
    // zero.
    const bool read =
        (projectionVersion == 0 || projectionVersion == 1) && projection.isString() &&
        projection.toString() == QLatin1String("perspective-vertical") &&
        ReadRangedNumber(object, "fieldOfView", 1.0, 179.0, &board.fieldOfView) &&
        ReadRangedNumber(object, "planeDistance", 0.01, 1000000.0, &board.planeDistance) &&
        ReadRangedNumber(object, "viewportWidth", 1.0, 8192.0, &board.viewportWidth) &&
        ReadRangedNumber(object, "viewportHeight", 1.0, 8192.0, &board.viewportHeight) &&
        ReadRangedNumber(object, "contentX", 0.0, 1.0, &board.contentX) &&
        ReadRangedNumber(object, "contentY", 0.0, 1.0, &board.contentY) &&
        ReadRangedNumber(object, "contentWidth", 0.0, INFINITY, &board.contentWidth) &&
        ReadRangedNumber(object, "contentHeight", 0.0, INFINITY, &board.contentHeight) &&
        ReadRangedNumber(object, "canvasWidth", 1.0, 8192.0, &board.canvasWidth) &&
        ReadRangedNumber(object, "canvasHeight", 1.0, 8192.0, &board.canvasHeight) && board.contentWidth > 0.0 &&
        board.contentHeight > 0.0 && board.contentX + board.contentWidth <= 1.000001 &&
        board.contentY + board.contentHeight <= 1.000001;
    if (!read) {
        FailBoardSetRead("A drawing has invalid projection data.");
    }
    // The projection string is not copied, since the one accepted value equals the default that
    // the board already holds.
    board.projectionVersion = projectionVersion;
}

void ReadBoardCamera(const QJsonObject& object, WhiteboardBoard& board)
{
    const bool read = ReadWhiteboardVector3(object.value(QLatin1String("target")), &board.target) &&
                      ReadWhiteboardVector3(object.value(QLatin1String("planePosition")), &board.planePosition) &&
                      ReadWhiteboardNumber(object, QStringLiteral("yaw"), &board.yaw) &&
                      ReadWhiteboardNumber(object, QStringLiteral("pitch"), &board.pitch) &&
                      ReadWhiteboardNumber(object, QStringLiteral("distance"), &board.distance) &&
                      ReadWhiteboardNumber(object, QStringLiteral("planeWidth"), &board.planeWidth) &&
                      ReadWhiteboardNumber(object, QStringLiteral("planeHeight"), &board.planeHeight);
    const auto inRange = [](double value, double low, double high) { return value >= low && value <= high; };
    const float limit = float(kWhiteboardMaximumCoordinate);
    // The vectors are limited by length, not by component: (8000000, 8000000, 0) is about 11313708
    // long and is refused, though each component is below 10000000. Testing `items` here means
    // ReadBoard converts a real array.
    if (!read || board.target.length() > limit || board.planePosition.length() > limit ||
        std::fabs(board.pitch) > 89.0 || !inRange(board.distance, 0.01, 1000000.0) ||
        !inRange(board.planeWidth, 0.01, 1000000.0) || !inRange(board.planeHeight, 0.01, 1000000.0) ||
        !object.value(QLatin1String("items")).isArray()) {
        FailBoardSetRead("A drawing has invalid camera or plane data.");
    }
}

void ReadItemGeometry(const QJsonObject& object, WhiteboardItem& item)
{
    const QJsonValue type = object.value(QLatin1String("type"));
    item.type = type.toString();
    // Position and size are fractions, and their upper bound comes from the sums at the end: x 0.5
    // with width 0.5 passes, x 0.6 with width 0.5 gives 1.1 and fails. The stroke width has no
    // upper bound here; WhiteboardCanvasItem limits it to 64 when painting.
    const bool read = type.isString() && IsWhiteboardItemType(item.type) &&
                      ReadRangedNumber(object, "x", 0.0, INFINITY, &item.x) &&
                      ReadRangedNumber(object, "y", 0.0, INFINITY, &item.y) &&
                      ReadRangedNumber(object, "width", 0.01, INFINITY, &item.width) &&
                      ReadRangedNumber(object, "height", 0.01, INFINITY, &item.height) &&
                      ReadRangedNumber(object, "strokeWidth", 1.0, INFINITY, &item.strokeWidth) &&
                      ReadRangedNumber(object, "fontSize", kWhiteboardMinimumFontSize, kWhiteboardMaximumFontSize,
                                       &item.fontSize) &&
                      item.x + item.width <= 1.000001 && item.y + item.height <= 1.000001;
    if (!read) {
        FailBoardSetRead("A whiteboard item has invalid geometry.");
    }
}

// Reads item.type, so ReadItemGeometry must have run on the item first.
void ReadItemStyling(const QJsonObject& object, WhiteboardItem& item)
{
    // A missing or non-string colour becomes an empty string, which makes an invalid QColor and is
    // refused below.
    item.color = QColor(object.value(QLatin1String("color")).toString());
    item.text = NormalizeWhiteboardText(object.value(QLatin1String("text")).toString());
    // Only a text item must have text. Both arrays must be present for every type, even when they
    // are empty.
    if (!item.color.isValid() || (item.type == QLatin1String("text") && item.text.isEmpty()) ||
        !object.value(QLatin1String("points")).isArray() || !object.value(QLatin1String("erasures")).isArray()) {
        FailBoardSetRead("A whiteboard item has invalid styling.");
    }
}

bool IsUnitNumber(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() >= 0.0 && value.toDouble() <= 1.0;
}

void ReadItemPoints(const QJsonArray& points, WhiteboardItem& item)
{
    // Tested before reserve(), so the document cannot ask for more room than the limit allows.
    if (points.size() > kWhiteboardMaximumStrokePoints) {
        FailBoardSetRead("A whiteboard stroke has too many points.");
    }
    item.points.reserve(points.size());
    for (const QJsonValue& entry : points) {
        if (!entry.isArray()) {
            FailBoardSetRead("A whiteboard point is malformed.");
        }
        const QJsonArray point = entry.toArray();
        if (point.size() != 2 || !IsUnitNumber(point[0]) || !IsUnitNumber(point[1])) {
            FailBoardSetRead("A whiteboard point is invalid.");
        }
        item.points.append(QPointF(point[0].toDouble(), point[1].toDouble()));
    }
    const qsizetype count = item.points.size();
    // A line has exactly its two ends, a pen stroke has at least one point (a single one is
    // painted as a dot), and the other types must have none.
    const bool consistent = item.type == QLatin1String("line")  ? count == 2
                            : item.type == QLatin1String("pen") ? count >= 1
                                                                : count == 0;
    if (!consistent) {
        FailBoardSetRead("A whiteboard item has inconsistent vector data.");
    }
}

void ReadItemErasures(const QJsonArray& erasures, WhiteboardItem& item)
{
    if (erasures.size() > kWhiteboardMaximumErasures) {
        FailBoardSetRead("A whiteboard item has too many erasures.");
    }
    item.erasures.reserve(erasures.size());
    for (const QJsonValue& entry : erasures) {
        if (!entry.isObject()) {
            FailBoardSetRead("A whiteboard erasure is malformed.");
        }
        const QJsonObject object = entry.toObject();
        WhiteboardErasure erasure;
        // The radius has a lower limit as well, so an erasure of zero size is not accepted as a
        // harmless entry but fails the read.
        if (!ReadRangedNumber(object, "x", 0.0, 1.0, &erasure.x) || !ReadRangedNumber(object, "y", 0.0, 1.0, &erasure.y) ||
            !ReadRangedNumber(object, "radius", kWhiteboardMinimumErasureRadius, kWhiteboardMaximumErasureRadius,
                              &erasure.radius)) {
            FailBoardSetRead("A whiteboard erasure is invalid.");
        }
        item.erasures.append(erasure);
    }
}

WhiteboardItem ReadItem(const QJsonValue& entry)
{
    if (!entry.isObject()) {
        FailBoardSetRead("A whiteboard item is malformed.");
    }
    const QJsonObject object = entry.toObject();
    WhiteboardItem item;
    // The writer stores no item ids, so an item gets a new one on each read and ids cannot be used
    // to match items across a save and load.
    item.id = NewWhiteboardId();
    // Geometry comes first because it sets the type that the styling and point checks depend on.
    // Styling comes before the arrays because it proves that both members are arrays.
    ReadItemGeometry(object, item);
    ReadItemStyling(object, item);
    ReadItemPoints(object.value(QLatin1String("points")).toArray(), item);
    ReadItemErasures(object.value(QLatin1String("erasures")).toArray(), item);
    return item;
}

WhiteboardBoard ReadBoard(const QJsonValue& entry, int version)
{
    if (!entry.isObject()) {
        FailBoardSetRead("A drawing entry is malformed.");
    }
    const QJsonObject object = entry.toObject();
    WhiteboardBoard board;
    ReadBoardIdentity(object, board);
    // In a version 2 document any projection members are ignored: the board keeps the struct's
    // defaults and projectionVersion 0, which marks them as not captured.
    if (version == 3) {
        ReadBoardProjection(object, board);
    }
    ReadBoardCamera(object, board);
    const QJsonArray items = object.value(QLatin1String("items")).toArray();
    // A board with no items is refused even when the caller allows an empty set; that allowance
    // covers the list of boards only.
    if (items.isEmpty() || items.size() > kWhiteboardMaximumItemCount) {
        FailBoardSetRead("A drawing has an invalid number of items.");
    }
    board.items.reserve(items.size());
    for (const QJsonValue& item : items) {
        board.items.append(ReadItem(item));
    }
    return board;
}

std::vector<WhiteboardBoard> ReadBoardSet(const QByteArray& bytes, WhiteboardBoardCount count)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON whose top level is an array is refused here too, with the same message.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        FailBoardSetRead("The selected file is not valid JSON.");
    }
    const QJsonObject root = document.object();
    const int version = ReadIntegralMember(root, "version");
    const QJsonValue format = root.value(QLatin1String("format"));
    const QJsonValue drawings = root.value(QLatin1String("boards"));
    // The version and the format name must both match. The set's own "name" member is neither
    // required nor read.
    if ((version != 2 && version != 3) || !format.isString() ||
        format.toString() != QLatin1String("Quenwick whiteboard set") || !drawings.isArray()) {
        FailBoardSetRead("The selected file is not a supported whiteboard set.");
    }
    const QJsonArray entries = drawings.toArray();
    const bool emptyAllowed = count == WhiteboardBoardCount::MayBeEmpty;
    // MayBeEmpty lifts only the lower bound; the maximum board count holds for both callers.
    if ((entries.isEmpty() && !emptyAllowed) || entries.size() > kWhiteboardMaximumBoardCount) {
        FailBoardSetRead("The whiteboard set has an invalid drawing count.");
    }
    std::vector<WhiteboardBoard> boards;
    boards.reserve(size_t(entries.size()));
    for (const QJsonValue& entry : entries) {
        boards.push_back(ReadBoard(entry, version));
    }
    return boards;
}

}  // namespace whiteboard_board_set_reader_detail

// Strings are not converted, so "5" in quotes fails. On failure `*value` keeps what it had, which
// lets callers pass a field that holds a default.
bool ReadWhiteboardNumber(const QJsonObject& object, const QString& key, double* value)
{
    const QJsonValue member = object.value(key);
    if (!member.isDouble() || !std::isfinite(member.toDouble())) {
        return false;
    }
    *value = member.toDouble();
    return true;
}

bool ReadWhiteboardVector3(const QJsonValue& value, QVector3D* vector)
{
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray array = value.toArray();
    if (array.size() != 3) {
        return false;
    }
    // Collected here first, so `*vector` changes only when all three components are good.
    float components[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Beyond the float range a component could not be narrowed; the
        // length limit refuses such a vector anyway.
        if (!array[i].isDouble() || !std::isfinite(array[i].toDouble()) ||
            std::fabs(array[i].toDouble()) > double(std::numeric_limits<float>::max())) {
            return false;
        }
        components[i] = float(array[i].toDouble());
    }
    *vector = QVector3D(components[0], components[1], components[2]);
    return true;
}

bool ParseWhiteboardBoardSet(const QByteArray& document, std::vector<WhiteboardBoard>* boards, QString* error,
                             WhiteboardBoardCount count)
{
    if (boards == nullptr || error == nullptr) {
        return false;
    }
    // Cleared before the read, so a failure leaves the list empty even if it held boards. The
    // assignment happens only after ReadBoardSet has returned a complete list.
    boards->clear();
    try {
        *boards = whiteboard_board_set_reader_detail::ReadBoardSet(document, count);
    } catch (const whiteboard_board_set_reader_detail::BoardSetReadError& failure) {
        *error = failure.message;
        return false;
    }
    // Removes a message left from an earlier failed read with the same string.
    error->clear();
    return true;
}

QString WhiteboardLocalFilePath(const QUrl& url)
{
    if (url.isLocalFile()) {
        return QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
    // Only a URL without a scheme is taken as a bare path; an http URL, for instance, gives an
    // empty string.
    if (!url.scheme().isEmpty()) {
        return {};
    }
    // A relative path is resolved against the process's current directory. The empty case is kept
    // apart so that it stays empty and is not resolved to a path.
    const QString path = url.toString();
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

}  // namespace quenwick::viewer

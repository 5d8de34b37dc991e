/*
 * Cleans whiteboard names and turns a capture map, as handed over by the user interface, into a
 * validated board. Map names lose their dollar formatting codes before whitespace is collapsed and
 * the length cut. A capture is accepted whole or not at all: each number is read through one
 * range-checking helper, and the content rectangle is then checked as a unit. Nothing is stored
 * here, so the result depends only on the input.
 */
#include "viewer/whiteboard/WhiteboardBoard.h"

#include <cmath>

namespace quenwick::viewer {

namespace whiteboard_board_detail {

bool IsHexDigit(QChar character)
{
    const char16_t c = character.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsStyleCode(QChar character)
{
    return QStringLiteral("iswnmgzot").contains(character.toLower());
}

bool IsLinkCode(QChar character)
{
    const QChar lower = character.toLower();
    return lower == QLatin1Char('l') || lower == QLatin1Char('h');
}

QString StripFormattingCodes(const QString& name)
{
    QString out;
    out.reserve(name.size());
    const qsizetype size = name.size();
    qsizetype i = 0;
    while (i < size) {
        // A dollar sign at the very end has no code after it and is kept as text.
        if (name[i] != QLatin1Char('$') || i + 1 >= size) {
            out.append(name[i]);
            ++i;
            continue;
        }
        const QChar next = name[i + 1];
        if (next == QLatin1Char('$')) {
            out.append(QLatin1Char('$'));
            // A doubled dollar stands for one literal dollar. Both are consumed, so the second
            // cannot start a code of its own.
            i += 2;
        } else if (i + 3 < size && IsHexDigit(next) && IsHexDigit(name[i + 2]) && IsHexDigit(name[i + 3])) {
            // A colour takes exactly three hex digits: "$f00Red" becomes "Red", while "$f0" at the
            // end of a name is too short and stays.
            i += 4;
        } else if (IsStyleCode(next)) {
            i += 2;
        } else if (IsLinkCode(next)) {
            i += 2;
            // The bracketed target after a link code is dropped with it, so "$l[abc]Go" becomes
            // "Go". Without a closing bracket the rest of the name is dropped.
            if (i < size && name[i] == QLatin1Char('[')) {
                const qsizetype close = name.indexOf(QLatin1Char(']'), i);
                i = close < 0 ? size : close + 1;
            }
        } else {
            // Only the dollar is consumed for an unknown code; the character after it is read
            // again as ordinary text.
            out.append(QLatin1Char('$'));
            ++i;
        }
    }
    return out;
}

// A capture number: present, numeric and finite, within [low, high].
bool ReadCaptureNumber(const QVariantMap& capture, const char* key, double low, double high, double* value)
{
    // The output is written only when every check has passed, so a failed read leaves the caller's
    // value as it was.
    const auto found = capture.constFind(QLatin1String(key));
    if (found == capture.constEnd()) {
        return false;
    }
    bool ok = false;
    const double number = found->toDouble(&ok);
    // The finite test is needed besides the range: NaN compares false with both limits, and some
    // callers pass infinite limits.
    if (!ok || !std::isfinite(number) || number < low || number > high) {
        return false;
    }
    *value = number;
    return true;
}

bool ReadCaptureVector(const QVariantMap& capture, const char* xKey, const char* yKey, const char* zKey,
                       QVector3D* vector)
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Each component is limited first and the length afterwards. Three components at the limit
    // pass the first test but give a length about 1.73 times too large. The vector has been
    // written by then, so callers must go by the result.
    const double limit = kWhiteboardMaximumCoordinate;
    if (!ReadCaptureNumber(capture, xKey, -limit, limit, &x) || !ReadCaptureNumber(capture, yKey, -limit, limit, &y) ||
        !ReadCaptureNumber(capture, zKey, -limit, limit, &z)) {
        return false;
    }
    *vector = QVector3D(float(x), float(y), float(z));
    // A board set limits the vector's length, not its components: a stored
    // board must read back.
    return vector->length() <= float(limit);
}

}  // namespace whiteboard_board_detail

QString NormalizeWhiteboardMapName(const QString& name)
{
    QString cleaned = whiteboard_board_detail::StripFormattingCodes(name);
    for (QChar& character : cleaned) {
        // Control characters that Qt does not count as whitespace become spaces here, so that
        // simplified() can trim and collapse them too.
        if (character.category() == QChar::Other_Control || character == QChar(0x2028) ||
            character == QChar(0x2029)) {
            character = QLatin1Char(' ');
        }
    }
    // The length is cut after collapsing, so runs of spaces do not use up the limit, which counts
    // UTF-16 units.
    return cleaned.simplified().left(kWhiteboardMaximumMapNameLength);
}

QString NormalizeWhiteboardBoardName(const QString& name)
{
    // Dollar codes are left in board names, unlike in map names.
    return name.simplified().left(kWhiteboardMaximumBoardNameLength);
}

std::optional<WhiteboardBoard> ReadWhiteboardCapture(const QVariantMap& capture)
{
    // A missing key reads as an empty string and is rejected as well.
    if (capture.value(QStringLiteral("projection")).toString() != QLatin1String("perspective-vertical")) {
        return std::nullopt;
    }
    WhiteboardBoard board;
    // The chain stops at the first bad number. The board is local, so a partly filled one never
    // leaves this function.
    const bool numbersRead =
        whiteboard_board_detail::ReadCaptureNumber(capture, "fieldOfView", 1.0, 179.0, &board.fieldOfView) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "planeDistance", 0.01, 1000000.0, &board.planeDistance) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "viewportWidth", 1.0, 8192.0, &board.viewportWidth) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "viewportHeight", 1.0, 8192.0, &board.viewportHeight) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "contentX", 0.0, 1.0, &board.contentX) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "contentY", 0.0, 1.0, &board.contentY) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "contentWidth", 0.0, INFINITY, &board.contentWidth) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "contentHeight", 0.0, INFINITY, &board.contentHeight) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "canvasWidth", 1.0, 8192.0, &board.canvasWidth) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "canvasHeight", 1.0, 8192.0, &board.canvasHeight) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "yaw", -INFINITY, INFINITY, &board.yaw) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "pitch", -89.0, 89.0, &board.pitch) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "distance", 0.01, 1000000.0, &board.distance) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "planeWidth", 0.01, 1000000.0, &board.planeWidth) &&
        whiteboard_board_detail::ReadCaptureNumber(capture, "planeHeight", 0.01, 1000000.0, &board.planeHeight) &&
        whiteboard_board_detail::ReadCaptureVector(capture, "targetX", "targetY", "targetZ", &board.target) &&
        whiteboard_board_detail::ReadCaptureVector(capture, "planeX", "planeY", "planeZ", &board.planePosition);
    // The reads above allow a zero size and set no upper limit, so both are settled here. Content
    // at 0.25 with width 0.75 just fits, while 0.3 with 0.75 runs past the edge; the small excess
    // over 1 leaves room for rounding.
    if (!numbersRead || board.contentWidth <= 0.0 || board.contentHeight <= 0.0 ||
        board.contentX + board.contentWidth > 1.000001 || board.contentY + board.contentHeight > 1.000001) {
        return std::nullopt;
    }
    board.projectionVersion = 1;
    return board;
}

}  // namespace quenwick::viewer

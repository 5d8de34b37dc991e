/*
 * Gives whiteboard tests a known starting state, fixed input and an exact comparison of the boards
 * that come out. Settings are cleared first, because a model reads them when it is constructed; a
 * model made active on a map can then be drawn on and its drawing placed with the fixed capture. A
 * sample board is built directly, without a model, for tests that need only the data. Both use the
 * same map key, so sample boards belong to the map the model shows. Comparison goes from the
 * board's fields down to each item's points and erasures.
 */
#include "WhiteboardTestSupport.h"

#include <QtCore/QRegularExpression>
#include <cstring>
#include <iterator>
#include <QtCore/QSettings>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

namespace {

// Stricter than ==, which takes 0.0 and -0.0 as equal, and than QCOMPARE, which compares doubles
// with a tolerance and would let a loss in the last digits pass.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A failed check returns from this function only: the test is marked as failed, but the caller's
// loop goes on to the next item.
void CompareItems(const quenwick::viewer::WhiteboardItem& read, const quenwick::viewer::WhiteboardItem& written)
{
    QCOMPARE(read.type, written.type);
    QVERIFY(SameBits(read.x, written.x) && SameBits(read.y, written.y));
    QVERIFY(SameBits(read.width, written.width) && SameBits(read.height, written.height));
    QCOMPARE(read.color.rgba(), written.color.rgba());
    QVERIFY(SameBits(read.strokeWidth, written.strokeWidth) && SameBits(read.fontSize, written.fontSize));
    QCOMPARE(read.text, written.text);
    // The size check must come before the loop: it returns on a mismatch, which keeps the index
    // valid for both lists. The erasures below follow the same pattern.
    QCOMPARE(read.points.size(), written.points.size());
    for (qsizetype i = 0; i < read.points.size(); ++i) {
        QVERIFY(SameBits(read.points[i].x(), written.points[i].x()) && SameBits(read.points[i].y(), written.points[i].y()));
    }
    QCOMPARE(read.erasures.size(), written.erasures.size());
    for (qsizetype i = 0; i < read.erasures.size(); ++i) {
        QVERIFY(SameBits(read.erasures[i].x, written.erasures[i].x) && SameBits(read.erasures[i].y, written.erasures[i].y) &&
                SameBits(read.erasures[i].radius, written.erasures[i].radius));
    }
}

}  // namespace

namespace quenwick::test {

// Every field of two boards, bit for bit; item ids are new on every read.
void CompareWhiteboardBoards(const viewer::WhiteboardBoard& read, const viewer::WhiteboardBoard& written)
{
    // Ids must match as well, so a caller comparing an imported board first puts the imported id
    // into the expected one.
    QCOMPARE(read.id, written.id);
    QCOMPARE(read.name, written.name);
    QCOMPARE(read.mapKey, written.mapKey);
    QCOMPARE(read.mapName, written.mapName);
    QCOMPARE(read.visible, written.visible);
    QCOMPARE(read.projectionVersion, written.projectionVersion);
    QCOMPARE(read.projection, written.projection);
    // Both arrays must list the fields in the same order, and a new field goes into both at the
    // same place. The failure message is the position: 3 means viewportHeight, 10 means yaw.
    const double readNumbers[] = {read.fieldOfView, read.planeDistance, read.viewportWidth, read.viewportHeight,
                                  read.contentX, read.contentY, read.contentWidth, read.contentHeight,
                                  read.canvasWidth, read.canvasHeight, read.yaw, read.pitch, read.distance,
                                  read.planeWidth, read.planeHeight};
    const double writtenNumbers[] = {written.fieldOfView, written.planeDistance, written.viewportWidth,
                                     written.viewportHeight, written.contentX, written.contentY,
                                     written.contentWidth, written.contentHeight, written.canvasWidth,
                                     written.canvasHeight, written.yaw, written.pitch, written.distance,
                                     written.planeWidth, written.planeHeight};
    for (size_t i = 0; i < std::size(readNumbers); ++i) {
        QVERIFY2(SameBits(readNumbers[i], writtenNumbers[i]), qPrintable(QString::number(i)));
    }
    QCOMPARE(read.target, written.target);
    QCOMPARE(read.planePosition, written.planePosition);
    QCOMPARE(read.items.size(), written.items.size());
    for (qsizetype i = 0; i < read.items.size(); ++i) {
        CompareItems(read.items[i], written.items[i]);
    }
}


// Needs a running QGuiApplication. Qt silently substitutes another family when the requested one
// is not installed, so the result comes from QFontInfo, which reports the font really in use;
// false means text would be measured with a different font. A size in pixels does not depend on
// the screen's resolution.
bool PinWhiteboardTestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
    return QFontInfo(QGuiApplication::font()).family() == QLatin1String("DejaVu Sans");
}

void PrepareWhiteboardTest()
{
    // The pattern matches every message, so any warning fails the test. Qt drops this setting
    // after each test function, which is why it belongs in init and not in initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    ClearWhiteboardSettings();
}

void ClearWhiteboardSettings()
{
    QSettings settings;
    settings.clear();
    // Writes the removal out at once, so that a model built next, or a test reading the file
    // itself, finds nothing left.
    settings.sync();
}

// The numbers agree with each other: of 628 pixels of viewport height the top 52 are not content,
// and the remaining 576 are the canvas height. A caller changing one of them has to keep the
// others in step.
QVariantMap WhiteboardTestCapture()
{
    return {
        {QStringLiteral("projection"), QStringLiteral("perspective-vertical")},
        {QStringLiteral("fieldOfView"), 55.0},
        {QStringLiteral("planeDistance"), 6.4},
        {QStringLiteral("viewportWidth"), 1024.0},
        {QStringLiteral("viewportHeight"), 628.0},
        {QStringLiteral("contentX"), 0.0},
        {QStringLiteral("contentY"), 52.0 / 628.0},
        {QStringLiteral("contentWidth"), 1.0},
        {QStringLiteral("contentHeight"), 1.0 - 52.0 / 628.0},
        {QStringLiteral("canvasWidth"), 1024.0},
        {QStringLiteral("canvasHeight"), 576.0},
        {QStringLiteral("targetX"), 1.5},
        {QStringLiteral("targetY"), 2.25},
        {QStringLiteral("targetZ"), -3.125},
        {QStringLiteral("yaw"), 30.0},
        {QStringLiteral("pitch"), -20.0},
        {QStringLiteral("distance"), 20.0},
        {QStringLiteral("planeX"), 4.1},
        {QStringLiteral("planeY"), 3.3},
        {QStringLiteral("planeZ"), -8.7},
        {QStringLiteral("planeWidth"), 10.0},
        {QStringLiteral("planeHeight"), 6.0},
    };
}

// The caller owns the model. Boards already in the settings are loaded here, so a test that wants
// stored data must write it before this call.
std::unique_ptr<viewer::WhiteboardModel> ActiveWhiteboardOnMap()
{
    auto model = std::make_unique<viewer::WhiteboardModel>();
    model->setCurrentMap(QStringLiteral("key"), QStringLiteral("Map"));
    model->setActive(true);
    return model;
}

// Leaves the rectangle tool set and ignores what the model answers, so a test that depends on the
// item checks the model's count afterwards.
void DrawWhiteboardRectangle(viewer::WhiteboardModel& model, double x0, double y0, double x1, double y1)
{
    model.setTool(QStringLiteral("rectangle"));
    model.beginItem(x0, y0);
    model.updateItem(x1, y1);
    model.finishItem();
}

// Each call makes new ids, so two samples are never equal in a full comparison. Fields not set
// here keep the defaults of their type.
viewer::WhiteboardBoard SampleWhiteboardBoard()
{
    viewer::WhiteboardBoard board;
    board.id = viewer::NewWhiteboardId();
    board.name = QStringLiteral("Sample");
    board.mapKey = QStringLiteral("key");
    board.mapName = QStringLiteral("Map");
    board.projectionVersion = 1;
    board.fieldOfView = 47.5;
    board.planeDistance = 6.4;
    board.target = QVector3D(1.1f, -2.2f, 3.3f);
    board.planePosition = QVector3D(0.1f, 0.2f, 0.3f);
    // Seventeen significant digits, as many as a double may need to be read back exactly; a writer
    // that keeps fewer would change the bits.
    board.yaw = 12.345678901234567;
    board.pitch = -33.3;
    const auto item = [](const char* type, double x, double y, double w, double h) {
        viewer::WhiteboardItem made;
        made.id = viewer::NewWhiteboardId();
        made.type = QString::fromLatin1(type);
        made.x = x;
        made.y = y;
        made.width = w;
        made.height = h;
        made.color = QColor(QStringLiteral("#80ff785a"));
        return made;
    };
    // The points lie inside the item's box: 0.12 to 0.28 within 0.1 to 0.3, and the line's 0.41 to
    // 0.49 within 0.4 to 0.5.
    viewer::WhiteboardItem pen = item("pen", 0.1, 0.1, 0.2, 0.2);
    pen.points = {QPointF(0.12, 0.13), QPointF(0.25, 0.28)};
    pen.erasures = {{0.2, 0.2, 0.01}};
    viewer::WhiteboardItem line = item("line", 0.4, 0.4, 0.1, 0.1);
    line.points = {QPointF(0.41, 0.41), QPointF(0.49, 0.49)};
    viewer::WhiteboardItem text = item("text", 0.5, 0.6, 0.28, 0.071);
    text.text = QStringLiteral("Brake here\nthen turn");
    text.fontSize = 0.041;
    // One item of each drawn type; the rectangle fills the surface exactly, from 0 to 1 both ways,
    // to cover the limits of the range.
    board.items = {pen, line, item("rectangle", 0.0, 0.0, 1.0, 1.0), item("ellipse", 0.7, 0.1, 0.2, 0.3), text};
    return board;
}

}  // namespace quenwick::test

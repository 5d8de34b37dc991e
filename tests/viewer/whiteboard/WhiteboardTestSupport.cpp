#include "WhiteboardTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

namespace quenwick::test {

bool PinWhiteboardTestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
    return QFontInfo(QGuiApplication::font()).family() == QLatin1String("DejaVu Sans");
}

void PrepareWhiteboardTest()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QSettings settings;
    settings.clear();
    settings.sync();
}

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

std::unique_ptr<viewer::WhiteboardModel> ActiveWhiteboardOnMap()
{
    auto model = std::make_unique<viewer::WhiteboardModel>();
    model->setCurrentMap(QStringLiteral("key"), QStringLiteral("Map"));
    model->setActive(true);
    return model;
}

void DrawWhiteboardRectangle(viewer::WhiteboardModel& model, double x0, double y0, double x1, double y1)
{
    model.setTool(QStringLiteral("rectangle"));
    model.beginItem(x0, y0);
    model.updateItem(x1, y1);
    model.finishItem();
}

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
    viewer::WhiteboardItem pen = item("pen", 0.1, 0.1, 0.2, 0.2);
    pen.points = {QPointF(0.12, 0.13), QPointF(0.25, 0.28)};
    pen.erasures = {{0.2, 0.2, 0.01}};
    viewer::WhiteboardItem line = item("line", 0.4, 0.4, 0.1, 0.1);
    line.points = {QPointF(0.41, 0.41), QPointF(0.49, 0.49)};
    viewer::WhiteboardItem text = item("text", 0.5, 0.6, 0.28, 0.071);
    text.text = QStringLiteral("Brake here\nthen turn");
    text.fontSize = 0.041;
    board.items = {pen, line, item("rectangle", 0.0, 0.0, 1.0, 1.0), item("ellipse", 0.7, 0.1, 0.2, 0.3), text};
    return board;
}

}  // namespace quenwick::test

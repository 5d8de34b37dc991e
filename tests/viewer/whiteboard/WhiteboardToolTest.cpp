// The tools and the selection: what each operation makes of the items, what
// it refuses, and the signals it sends.

#include "WhiteboardTestSupport.h"

#include <QtTest/QSignalSpy>

#include <cmath>

using quenwick::viewer::WhiteboardItem;
using quenwick::viewer::WhiteboardModel;

namespace {

// Records the model's change signals in the order they arrive.
class SignalOrder : public QObject {
public:
    // Binds each signal to a slot that appends a short name. The connections are direct, since
    // recorder and model share a thread, so the order in names is the order of emission. Using
    // this as the context object ends the connections when the recorder dies.
    explicit SignalOrder(WhiteboardModel& model)
    {
        // Returns a lambda from a lambda so that one line serves all eight signals. The inner one
        // keeps the bare pointer, which is valid because each caller passes a string literal.
        const auto record = [this](const char* name) { return [this, name] { names.append(QString::fromLatin1(name)); }; };
        connect(&model, &WhiteboardModel::activeChanged, this, record("active"));
        connect(&model, &WhiteboardModel::itemsChanged, this, record("items"));
        connect(&model, &WhiteboardModel::selectionChanged, this, record("selection"));
        connect(&model, &WhiteboardModel::toolChanged, this, record("tool"));
        connect(&model, &WhiteboardModel::colorChanged, this, record("color"));
        connect(&model, &WhiteboardModel::sizeChanged, this, record("size"));
        connect(&model, &WhiteboardModel::drawingChanged, this, record("drawing"));
        connect(&model, &WhiteboardModel::operationMessageChanged, this, record("message"));
    }
    // Returns what arrived since the last call and forgets it, so a test can check one operation
    // at a time. Calling it without using the result just drops the signals of a setup step.
    QStringList take()
    {
        QStringList taken = names;
        names.clear();
        return taken;
    }
    QStringList names;
};

// The lists are compared element by element, so order and repeats count. Despite the name,
// starting a drawing and finishing it with a kept item are expected to send this same sequence
// too.
const QStringList kDiscardSignals{"items", "selection", "drawing"};
const QStringList kEditSignals{"items", "selection"};

// Absolute tolerance of 1e-9, because the model's boxes come from sums such as 0.2 - 0.006 that
// doubles don't hold exactly. A NaN in any field fails the comparison. On failure QVERIFY2 marks
// the test failed but returns from this helper alone, so the caller runs on.
void CompareRect(const WhiteboardItem& item, double x, double y, double width, double height)
{
    QVERIFY2(std::fabs(item.x - x) < 1e-9 && std::fabs(item.y - y) < 1e-9 && std::fabs(item.width - width) < 1e-9 &&
                 std::fabs(item.height - height) < 1e-9,
             qPrintable(QStringLiteral("rect (%1, %2, %3, %4)").arg(item.x).arg(item.y).arg(item.width).arg(item.height)));
}

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Each test builds its own model, so no items, selection or tool carry over
// between functions or rows.
class WhiteboardToolTest : public QObject {
    Q_OBJECT

private slots:
    void init() { quenwick::test::PrepareWhiteboardTest(); }

    void startsWithItsDefaults()
    {
        WhiteboardModel model;
        QCOMPARE(model.tool(), QStringLiteral("select"));
        QCOMPARE(model.color(), QColor(QStringLiteral("#f8faf9")));
        QCOMPARE(model.size(), 4.0);
        QCOMPARE(model.maximumCount(), 512);
        QCOMPARE(model.maximumBoardCount(), 128);
        QVERIFY(!model.active());
        QCOMPARE(model.selectedIndex(), -1);
        QVERIFY(model.selectedItem().isEmpty());
    }

    // Each row writes one value to a new model. Where a write is refused, stored holds the default
    // (4.0, "select" or #f8faf9), because nothing else has been set before.
    void propertyWrites_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("size below one is raised") << "size" << QVariant(0.5) << QVariant(1.0) << true;
        QTest::newRow("size NaN ignored") << "size" << QVariant(std::nan("")) << QVariant(4.0) << false;
        QTest::newRow("size infinity ignored") << "size" << QVariant(INFINITY) << QVariant(4.0) << false;
        QTest::newRow("size unchanged") << "size" << QVariant(4.0) << QVariant(4.0) << false;
        // The relative difference is about 2.5e-14, which Qt's fuzzy comparison of doubles treats
        // as equal. QCOMPARE on doubles is fuzzy as well, so the value check alone would pass
        // either way; the missing signal is what shows that the write was ignored.
        QTest::newRow("size within fuzz") << "size" << QVariant(4.0 + 1e-13) << QVariant(4.0) << false;
        QTest::newRow("size 30 has no upper bound") << "size" << QVariant(30.0) << QVariant(30.0) << true;
        QTest::newRow("tool pen") << "tool" << QVariant("pen") << QVariant("pen") << true;
        QTest::newRow("tool case-sensitive") << "tool" << QVariant("Pen") << QVariant("select") << false;
        QTest::newRow("tool empty") << "tool" << QVariant("") << QVariant("select") << false;
        QTest::newRow("tool unchanged") << "tool" << QVariant("select") << QVariant("select") << false;
        QTest::newRow("colour") << "color" << QVariant(QColor("#ff785a")) << QVariant(QColor("#ff785a")) << true;
        QTest::newRow("colour invalid") << "color" << QVariant(QColor()) << QVariant(QColor("#f8faf9")) << false;
    }

    void propertyWrites()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(bool, emitted);
        WhiteboardModel model;
        SignalOrder order(model);
        if (property == QLatin1String("size")) {
            model.setSize(value.toDouble());
            QCOMPARE(model.size(), stored.toDouble());
        } else if (property == QLatin1String("tool")) {
            model.setTool(value.toString());
            QCOMPARE(model.tool(), stored.toString());
        } else {
            model.setColor(value.value<QColor>());
            QCOMPARE(model.color(), stored.value<QColor>());
        }
        // The property column doubles as the name SignalOrder records for that property's signal,
        // so a new row must use a name known to both.
        QCOMPARE(order.take(), emitted ? QStringList{property} : QStringList{});
    }

    // The first point of path goes to beginItem, the rest to updateItem. A row with kept false
    // leaves its rect and pointCount unused, as the test returns before it reads them.
    void drawingToolsMakeTheirItems_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("pointCount");
        // Pad 0.006 for the default stroke width 4.
        QTest::newRow("pen stroke") << "pen" << QList<QPointF>{{0.2, 0.2}, {0.3, 0.25}, {0.4, 0.5}} << true
                                    << QRectF(0.194, 0.194, 0.212, 0.312) << 3;
        QTest::newRow("pen dot") << "pen" << QList<QPointF>{{0.5, 0.5}} << true << QRectF(0.494, 0.494, 0.012, 0.012)
                                 << 1;
        // A padded dot would span 0.994 to 1.006, and cutting it at the edge would leave a width
        // of 0.006. The expected box is 0.01 wide and starts at 0.99, so it keeps a minimum size
        // and still ends at the edge.
        QTest::newRow("pen at the corner stays inside")
            << "pen" << QList<QPointF>{{1.0, 1.0}} << true << QRectF(0.99, 0.99, 0.01, 0.01) << 1;
        // The point at x = -1.0 becomes 0.0 and still counts. The left pad is cut at 0 and the
        // right side reaches 0.1 + 0.006 = 0.106.
        QTest::newRow("pen clamps its points") << "pen" << QList<QPointF>{{-1.0, 0.5}, {0.1, 0.5}} << true
                                               << QRectF(0.0, 0.494, 0.106, 0.012) << 2;
        // Each update replaces the end of a line, so (0.5, 0.5) leaves no trace and two points
        // remain. The padded box runs from 0.1 - 0.006 = 0.094 to 0.7 + 0.006 = 0.706 in x, hence
        // the width 0.612.
        QTest::newRow("line keeps start and end")
            << "line" << QList<QPointF>{{0.1, 0.9}, {0.5, 0.5}, {0.7, 0.3}} << true << QRectF(0.094, 0.294, 0.612, 0.612)
            << 2;
        QTest::newRow("line too short") << "line" << QList<QPointF>{{0.1, 0.1}, {0.1015, 0.1}} << false << QRectF() << 0;
        // Dragging up and to the left still gives a positive size: x spans 0.2 to 0.6 and y spans
        // 0.3 to 0.7. Rectangles and ellipses get no stroke pad and store no points.
        QTest::newRow("rectangle from any corner")
            << "rectangle" << QList<QPointF>{{0.6, 0.7}, {0.2, 0.3}} << true << QRectF(0.2, 0.3, 0.4, 0.4) << 0;
        // The second point (2.0, -1.0) is clamped to (1.0, 0.0), so the box spans 0.5 to 1.0 in x
        // and 0.0 to 0.5 in y.
        QTest::newRow("ellipse clamped to the surface")
            << "ellipse" << QList<QPointF>{{0.5, 0.5}, {2.0, -1.0}} << true << QRectF(0.5, 0.0, 0.5, 0.5) << 0;
        QTest::newRow("rectangle without update") << "rectangle" << QList<QPointF>{{0.5, 0.5}} << false << QRectF() << 0;
        // Wide enough at 0.4 but just 0.0015 high: one side that is too small is enough to drop
        // the shape.
        QTest::newRow("rectangle flat") << "rectangle" << QList<QPointF>{{0.2, 0.2}, {0.6, 0.2015}} << false << QRectF()
                                        << 0;
    }

    // Follows one drawing through begin, updates and finish. The item is in the model from
    // beginItem on; finishItem decides whether it stays, and its return value, the count and the
    // selection must all agree with kept.
    void drawingToolsMakeTheirItems()
    {
        QFETCH(QString, tool);
        QFETCH(QList<QPointF>, path);
        QFETCH(bool, kept);
        QFETCH(QRectF, rect);
        QFETCH(int, pointCount);
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->setTool(tool);
        SignalOrder order(*model);
        QVERIFY(model->beginItem(path[0].x(), path[0].y()));
        QVERIFY(model->drawing());
        QCOMPARE(order.take(), kDiscardSignals);
        for (qsizetype i = 1; i < path.size(); ++i) {
            model->updateItem(path[i].x(), path[i].y());
        }
        // The number of update signals depends on the length of the path, so they are dropped here
        // and the next check sees those of finishItem alone.
        order.take();
        QCOMPARE(model->finishItem(), kept);
        // Expected whether the item is kept or dropped, so a listener can't tell the two apart by
        // signals and has to read the count or the selection.
        QCOMPARE(order.take(), kDiscardSignals);
        QVERIFY(!model->drawing());
        QCOMPARE(model->count(), kept ? 1 : 0);
        if (!kept) {
            QCOMPARE(model->selectedIndex(), -1);
            return;
        }
        const WhiteboardItem& item = model->itemRecords()[0];
        QCOMPARE(item.type, tool);
        // 36 is the length of a UUID written with hyphens and without braces.
        QCOMPARE(item.id.size(), 36);
        QCOMPARE(item.points.size(), pointCount);
        QCOMPARE(item.strokeWidth, 4.0);
        QCOMPARE(item.color, model->color());
        CompareRect(item, rect.x(), rect.y(), rect.width(), rect.height());
        QCOMPARE(model->selectedIndex(), 0);
        QCOMPARE(model->selectedItem().value(QStringLiteral("selected")).toBool(), true);
    }

    // Pins the form in which items leave the model as variant maps. A key added or removed must be
    // reflected in the count of 13; points arrive as a list of QPointF and an item without
    // erasures still has that key, with an empty list.
    void mapFormHasThirteenKeys()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->setTool(QStringLiteral("pen"));
        model->beginItem(0.2, 0.2);
        model->updateItem(0.3, 0.3);
        model->finishItem();
        const QVariantMap item = model->items().first().toMap();
        QCOMPARE(item.size(), 13);
        QCOMPARE(item.value(QStringLiteral("points")).toList().first().toPointF(), QPointF(0.2, 0.2));
        QCOMPARE(item.value(QStringLiteral("color")).value<QColor>(), model->color());
        QVERIFY(item.value(QStringLiteral("selected")).toBool());
        QVERIFY(item.value(QStringLiteral("erasures")).toList().isEmpty());
    }

    void discardedDrawingSelectsTheItemBelow()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.2, 0.2);
        quenwick::test::DrawWhiteboardRectangle(*model, 0.3, 0.3, 0.4, 0.4);
        model->beginItem(0.5, 0.5);
        // The unfinished item already has an index and the selection: two rectangles at 0 and 1,
        // the new one at 2. With no update it has no extent, so finishing removes it and the
        // selection drops to 1.
        QCOMPARE(model->selectedIndex(), 2);
        QVERIFY(!model->finishItem());
        QCOMPARE(model->count(), 2);
        QCOMPARE(model->selectedIndex(), 1);
    }

    // Two separate reasons for updateItem to refuse a pen point: too close to the previous one,
    // and a full stroke. A refusal returns false and leaves the points alone; the close point is
    // also checked to send no signal.
    void penRefusesClosePointsAndTheLimit()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->setTool(QStringLiteral("pen"));
        model->beginItem(0.0, 0.0);
        SignalOrder order(*model);
        QVERIFY(!model->updateItem(0.0009, 0.0));
        QVERIFY(order.take().isEmpty());
        // A zig-zag of 16383 more points, each 0.002 from the last.
        for (int i = 1; i < 16384; ++i) {
            // x alternates between 0.002 for odd i and 0.0 for even i. Returning to an earlier
            // position is accepted, so the distance that counts is the one to the last point and
            // not to the whole stroke.
            QVERIFY(model->updateItem((i % 2) * 0.002, 0.0));
        }
        QCOMPARE(model->itemRecords()[0].points.size(), 16384);
        // (0.5, 0.5) is far from the last point, so the distance rule can't be the cause of this
        // refusal; the 16384 points are.
        QVERIFY(!model->updateItem(0.5, 0.5));
        QCOMPARE(model->itemRecords()[0].points.size(), 16384);
    }

    // The discard is announced before the property that caused it. A listener reacting to "tool"
    // or "active" therefore already finds the drawing gone.
    void writesDuringADrawingDiscardIt_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tool") << "tool" << (kDiscardSignals + QStringList{"tool"});
        QTest::newRow("inactive") << "active" << (kDiscardSignals + QStringList{"active"});
        QTest::newRow("cancel") << "cancel" << kDiscardSignals;
    }

    // The stroke has two well separated points, which finishItem would keep. The count of 0 at the
    // end therefore comes from the write or the cancel and not from a stroke that was too small.
    void writesDuringADrawingDiscardIt()
    {
        QFETCH(QString, write);
        QFETCH(QStringList, expected);
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->setTool(QStringLiteral("pen"));
        model->beginItem(0.2, 0.2);
        model->updateItem(0.4, 0.4);
        SignalOrder order(*model);
        if (write == QLatin1String("tool")) {
            model->setTool(QStringLiteral("text"));
        } else if (write == QLatin1String("active")) {
            model->setActive(false);
        } else {
            model->cancelItem();
        }
        QCOMPARE(order.take(), expected);
        QCOMPARE(model->count(), 0);
        QVERIFY(!model->drawing());
    }

    // Switching drawing mode off keeps the items but makes selecting, adding and hit testing
    // refuse. Items and selection are announced as well as active, and the rectangle is found
    // again at its old place once the mode is back on.
    void activeWritesKeepItems()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.2, 0.2);
        SignalOrder order(*model);
        model->setActive(false);
        QCOMPARE(order.take(), (QStringList{"items", "selection", "active"}));
        QCOMPARE(model->count(), 1);
        QVERIFY(!model->selectItem(0));
        QCOMPARE(model->addText(0.5, 0.5, QStringLiteral("a")), -1);
        QCOMPARE(model->itemAt(0.15, 0.15), -1);
        // Writing the value it already has must be silent.
        model->setActive(false);
        QVERIFY(order.take().isEmpty());
        model->setActive(true);
        QCOMPARE(model->itemAt(0.15, 0.15), 0);
    }

    // Fills the board up to the maximumCount of 512. The texts may all lie on one spot, and each
    // returned index equals the number of items added before it.
    void refusesItemsBeyondTheLimit()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        for (int i = 0; i < 512; ++i) {
            QCOMPARE(model->addText(0.1, 0.1, QStringLiteral("t")), i);
        }
        // A pen stroke can start at (0.5, 0.5) on an emptier board, as the "pen dot" row shows, so
        // the refusal below comes from the count alone.
        model->setTool(QStringLiteral("pen"));
        QVERIFY(!model->beginItem(0.5, 0.5));
        QCOMPARE(model->addText(0.1, 0.1, QStringLiteral("t")), -1);
        QCOMPARE(model->count(), 512);
    }

    void addTextPlacesItsBox_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("fontSize");
        // The box is moved, not shrunk, to fit: x becomes 1 - 0.28 = 0.72 and y becomes 1 - 0.071
        // = 0.929.
        QTest::newRow("pushed in from the corner") << 4.0 << 0.9 << 0.98 << QRectF(0.72, 0.929, 0.28, 0.071) << 0.041;
        QTest::newRow("clamped below zero") << 4.0 << -1.0 << -1.0 << QRectF(0.0, 0.0, 0.28, 0.071) << 0.041;
        QTest::newRow("size 1 keeps the minimum") << 1.0 << 0.1 << 0.1 << QRectF(0.1, 0.1, 0.28, 0.07) << 0.0365;
        // The other rows fit a font size of 0.035 + 0.0015 times the size: 0.041 at 4 and 0.0365
        // at 1. At 40 that would give 0.095, so the expected 0.075 is a cap, and the height stops
        // at 0.12 in the same way.
        QTest::newRow("size 40 keeps the maximum") << 40.0 << 0.1 << 0.1 << QRectF(0.1, 0.1, 0.28, 0.12) << 0.075;
    }

    void addTextPlacesItsBox()
    {
        QFETCH(double, size);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QRectF, rect);
        QFETCH(double, fontSize);
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->setSize(size);
        // Attached after setSize, so the size signal of the rows that change it doesn't end up in
        // the list checked below.
        SignalOrder order(*model);
        QCOMPARE(model->addText(x, y, QStringLiteral("a")), 0);
        QCOMPARE(order.take(), kEditSignals);
        const WhiteboardItem& item = model->itemRecords()[0];
        CompareRect(item, rect.x(), rect.y(), rect.width(), rect.height());
        QVERIFY(std::fabs(item.fontSize - fontSize) < 1e-12);
        QCOMPARE(model->selectedIndex(), 0);
    }

    // "\r\n" counts as one break and a lone "\r" as another, both stored as "\n"; blanks and
    // breaks at the ends are trimmed. Text that is empty after this is refused with -1, while text
    // that is too long is shortened to 500 characters and accepted.
    void textIsNormalised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("line breaks") << "  a\r\nb\rc \n" << "a\nb\nc";
        QTest::newRow("only blanks") << " \n\r\t " << "";
        QTest::newRow("cut to 500") << QString(600, QLatin1Char('x')) << QString(500, QLatin1Char('x'));
    }

    void textIsNormalised()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        const int index = model->addText(0.1, 0.1, text);
        QCOMPARE(index, stored.isEmpty() ? -1 : 0);
        if (index == 0) {
            QCOMPARE(model->itemRecords()[0].text, stored);
        }
    }

    void setTextEditsOnlyText()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->addText(0.1, 0.1, QStringLiteral("first"));
        quenwick::test::DrawWhiteboardRectangle(*model, 0.5, 0.5, 0.6, 0.6);
        SignalOrder order(*model);
        // Four refusals with four causes: index 1 is a rectangle, " first " equals the stored text
        // once trimmed, blanks leave nothing, and index 2 doesn't exist. None of them may send a
        // signal.
        QVERIFY(!model->setText(1, QStringLiteral("x")));
        QVERIFY(!model->setText(0, QStringLiteral(" first ")));
        QVERIFY(!model->setText(0, QStringLiteral("  ")));
        QVERIFY(!model->setText(2, QStringLiteral("x")));
        QVERIFY(order.take().isEmpty());
        QVERIFY(model->setText(0, QStringLiteral("second")));
        // The rectangle drawn last is still selected, so editing the text changes no selected item
        // and just "items" is sent. Once the text itself is selected, the same call must also
        // announce the selection, because the selected item's contents changed.
        QCOMPARE(order.take(), QStringList{"items"});
        model->selectItem(0);
        order.take();
        QVERIFY(model->setText(0, QStringLiteral("third")));
        QCOMPARE(order.take(), kEditSignals);
        QCOMPARE(model->itemRecords()[0].text, QStringLiteral("third"));
    }

    // The rectangles overlap from 0.3 to 0.4, where the later one wins. Outside the left edge at
    // 0.2, a point 0.002 away still hits and one 0.004 away misses. While a stroke is being drawn
    // nothing is hit, not even the finished items.
    void itemAtUsesTheToleranceAndTheTopmost()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.2, 0.2, 0.4, 0.4);
        quenwick::test::DrawWhiteboardRectangle(*model, 0.3, 0.3, 0.5, 0.5);
        QCOMPARE(model->itemAt(0.35, 0.35), 1);
        QCOMPARE(model->itemAt(0.25, 0.25), 0);
        QCOMPARE(model->itemAt(0.198, 0.3), 0);
        QCOMPARE(model->itemAt(0.196, 0.3), -1);
        QCOMPARE(model->itemAt(std::nan(""), 0.3), -1);
        model->setTool(QStringLiteral("pen"));
        model->beginItem(0.9, 0.9);
        QCOMPARE(model->itemAt(0.35, 0.35), -1);
    }

    void selectionOperations()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.2, 0.2);
        quenwick::test::DrawWhiteboardRectangle(*model, 0.3, 0.3, 0.4, 0.4);
        SignalOrder order(*model);
        // The second rectangle is selected by having been drawn last, so selecting it again
        // changes nothing and returns false. Index 2 is past the end.
        QVERIFY(!model->selectItem(1));
        QVERIFY(!model->selectItem(2));
        QVERIFY(model->selectItem(0));
        QCOMPARE(order.take(), kEditSignals);
        QVERIFY(model->items()[0].toMap().value(QStringLiteral("selected")).toBool());
        QVERIFY(!model->items()[1].toMap().value(QStringLiteral("selected")).toBool());
        model->clearSelection();
        QCOMPARE(model->selectedIndex(), -1);
        QCOMPARE(order.take(), kEditSignals);
        model->clearSelection();
        QVERIFY(order.take().isEmpty());
        QVERIFY(!model->removeSelected());
        model->selectItem(0);
        QVERIFY(model->removeSelected());
        // Removing item 0 moves the other rectangle down to index 0 and selects it; its x of 0.3
        // proves which one is left. With the last item gone the selection is -1.
        QCOMPARE(model->selectedIndex(), 0);
        QCOMPARE(model->itemRecords()[0].x, 0.3);
        QVERIFY(model->removeSelected());
        QCOMPARE(model->selectedIndex(), -1);
    }

    void moveKeepsTheItemInside()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->setTool(QStringLiteral("line"));
        model->beginItem(0.3, 0.3);
        model->updateItem(0.5, 0.4);
        model->finishItem();
        model->setTool(QStringLiteral("eraser"));
        QVERIFY(model->eraseSelected(0.4, 0.35, 0.01));
        // A copy, not a reference: the moves below change the record in place, and the old
        // position is needed to work out the expected shift.
        const WhiteboardItem before = model->itemRecords()[0];
        // The shift is cut to what the surface allows. The padded box starts at x = 0.294, so it
        // moves left by 0.294 instead of 5, and the points and erasures must move by the same
        // amount: the first point goes from 0.3 to 0.006.
        QVERIFY(model->moveSelected(-5.0, 0.0));
        const WhiteboardItem& moved = model->itemRecords()[0];
        QCOMPARE(moved.x, 0.0);
        QCOMPARE(moved.y, before.y);
        QVERIFY(std::fabs(moved.points[0].x() - (before.points[0].x() - before.x)) < 1e-12);
        QVERIFY(std::fabs(moved.erasures[0].x - (before.erasures[0].x - before.x)) < 1e-12);
        QCOMPARE(moved.erasures[0].radius, before.erasures[0].radius);
        // Already at the left edge, the remaining shift is zero, which counts as no change.
        QVERIFY(!model->moveSelected(-5.0, 0.0));
        QVERIFY(model->moveSelected(0.0, 5.0));
        QVERIFY(std::fabs(model->itemRecords()[0].y + model->itemRecords()[0].height - 1.0) < 1e-12);
        QVERIFY(!model->moveSelected(INFINITY, 0.0));
    }

    void resizeScalesAboutTheTopLeft()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->addText(0.2, 0.2, QStringLiteral("note"));
        model->setTool(QStringLiteral("eraser"));
        QVERIFY(model->eraseSelected(0.3, 0.25, 0.02));
        const WhiteboardItem before = model->itemRecords()[0];
        // The arguments are added to the size, not factors. Adding 0.28 and 0.071 to a box of just
        // that size doubles both sides, so the font and the eraser radius double too. The
        // erasure's centre moves away from the fixed corner: 0.2 + (0.3 - 0.2) * 2 = 0.4.
        QVERIFY(model->resizeSelected(0.28, 0.071));
        const WhiteboardItem& grown = model->itemRecords()[0];
        CompareRect(grown, 0.2, 0.2, 0.56, 0.142);
        QVERIFY(std::fabs(grown.fontSize - before.fontSize * 2.0) < 1e-12);
        QVERIFY(std::fabs(grown.erasures[0].radius - 0.04) < 1e-12);
        QVERIFY(std::fabs(grown.erasures[0].x - 0.4) < 1e-12);
        // The width stops at the surface, 1 - 0.2 = 0.8, and the height at the minimum of 0.01.
        // Asking again leaves both at their limits and so returns false.
        QVERIFY(model->resizeSelected(5.0, -5.0));
        CompareRect(model->itemRecords()[0], 0.2, 0.2, 0.8, 0.01);
        QVERIFY(!model->resizeSelected(5.0, -5.0));
    }

    void eraserLimits()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.2, 0.2, 0.4, 0.4);
        SignalOrder order(*model);
        // The circle reaches left to 0.45 and misses the edge at 0.4. Below, a centre at 0.45
        // reaches 0.4 and is accepted although it lies outside the rectangle, and one at 0.46
        // misses again.
        QVERIFY(!model->eraseSelected(0.5, 0.3, 0.05));
        QVERIFY(!model->eraseSelected(0.3, 0.3, 0.0));
        QVERIFY(!model->eraseSelected(0.3, 0.3, -1.0));
        QVERIFY(!model->eraseSelected(0.3, 0.3, std::nan("")));
        QVERIFY(order.take().isEmpty());
        QVERIFY(model->eraseSelected(0.45, 0.3, 0.05));
        QCOMPARE(order.take(), kEditSignals);
        QVERIFY(!model->eraseSelected(0.46, 0.3, 0.05));
        // Positive radii outside the range are pulled into it, 0.5 to 0.2 and 0.0001 to 0.002,
        // while zero, negative and NaN radii above are refused outright.
        QVERIFY(model->eraseSelected(0.3, 0.3, 0.5));
        QCOMPARE(model->itemRecords()[0].erasures.last().radius, 0.2);
        QVERIFY(model->eraseSelected(0.25, 0.25, 0.0001));
        QCOMPARE(model->itemRecords()[0].erasures.last().radius, 0.002);
    }

    void eraserRefusesPastTheLimit()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.0, 0.0, 1.0, 1.0);
        for (int i = 0; i < 4096; ++i) {
            // Lays the marks on a grid of 64 by 64: i % 64 is the column, and the integer division
            // i / 64 the row. Item 65 lands at (1/64, 1/64). The spacing of 0.015625 is well above
            // the diameter of 0.004, so no mark repeats or overlaps another.
            QVERIFY(model->eraseSelected((i % 64) / 64.0, (i / 64) / 64.0, 0.002));
        }
        QVERIFY(!model->eraseSelected(0.99, 0.99, 0.002));
        QCOMPARE(model->itemRecords()[0].erasures.size(), 4096);
    }
};

QUENWICK_WHITEBOARD_TEST_MAIN(WhiteboardToolTest)
#include "WhiteboardToolTest.moc"

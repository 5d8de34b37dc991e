// Random sessions of the tools: whatever the user draws, moves, resizes and
// erases, every placed board reads back from the settings, and from an
// exported file, exactly as the model holds it.

#include "WhiteboardTestSupport.h"
#include "viewer/whiteboard/WhiteboardBoardSet.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using quenwick::viewer::WhiteboardBoard;
using quenwick::viewer::WhiteboardModel;

namespace {

// The order matters: RandomOperation takes indexes 1 to 4 as the tools that draw a shape, so a new
// entry must not shift pen, line, rectangle and ellipse out of that range.
const QStringList kTools{"select", "pen", "line", "rectangle", "ellipse", "text", "eraser"};

// A coordinate mostly on the surface, sometimes past its edges.
double Coordinate(QRandomGenerator& random)
{
    // The result runs from -0.2 up to 1.2, so with a surface from 0 to 1 about five draws in seven
    // land on it.
    return random.bounded(1.4) - 0.2;
}

// A delta from tiny to far beyond the surface.
double Delta(QRandomGenerator& random)
{
    // The exponent is uniform from -4 to 1, so each power of ten is equally likely: a draw of 2.0
    // gives 10^-2 = 0.01. A uniform magnitude would hardly ever be tiny.
    const double magnitude = std::pow(10.0, random.bounded(5.0) - 4.0);
    return random.bounded(2) == 0 ? magnitude : -magnitude;
}

// Starts from the fixed capture and overrides some keys, so those not named here keep their fixed
// values. The keys must match that capture's spelling, or an insert adds an entry instead of
// replacing one.
QVariantMap RandomCapture(QRandomGenerator& random)
{
    QVariantMap capture = quenwick::test::WhiteboardTestCapture();
    capture.insert("yaw", random.bounded(2000.0) - 1000.0);
    capture.insert("pitch", random.bounded(178.0) - 89.0);
    capture.insert("fieldOfView", 1.0 + random.bounded(178.0));
    capture.insert("targetX", random.bounded(2e6) - 1e6);
    capture.insert("targetY", random.generateDouble() / 3.0);
    capture.insert("planeZ", -random.generateDouble() * 5e6);
    capture.insert("planeWidth", 0.01 + random.bounded(100.0));
    // The height is what remains below contentY, so the content always ends at the bottom of the
    // viewport: 0.15 goes with 0.85.
    const double contentY = 0.1 + random.generateDouble() * 0.1;
    capture.insert("contentY", contentY);
    capture.insert("contentHeight", 1.0 - contentY);
    return capture;
}

// Runs one whole gesture. A refused begin ends it at once, so no update or finish follows an item
// that was never started.
void DrawRandomItem(WhiteboardModel& model, QRandomGenerator& random)
{
    if (!model.beginItem(Coordinate(random), Coordinate(random))) {
        return;
    }
    // Zero to five updates; with zero, the item is finished or cancelled straight after its begin.
    const int updates = int(random.bounded(6));
    double x = Coordinate(random);
    double y = Coordinate(random);
    for (int i = 0; i < updates; ++i) {
        // Small steps make the thin rectangles and short lines at the limits.
        x += random.bounded(0.02) - 0.01;
        y += random.bounded(0.02) - 0.01;
        model.updateItem(x, y);
    }
    if (random.bounded(8) == 0) {
        model.cancelItem();
    } else {
        model.finishItem();
    }
}

// Return values are ignored on purpose: a refused operation is a normal part of a session, and
// only the resulting state is checked later. Drawing and erasing have two cases of the twelve
// each, while removal happens in one step of 48, so that items pile up.
void RandomOperation(WhiteboardModel& model, QRandomGenerator& random)
{
    switch (random.bounded(12)) {
    case 0:
        model.setTool(kTools[int(random.bounded(kTools.size()))]);
        break;
    case 1:
    case 2:
        model.setTool(kTools[1 + int(random.bounded(4))]);
        DrawRandomItem(model, random);
        break;
    case 3:
        model.addText(Coordinate(random), Coordinate(random), random.bounded(2) ? " Brake\r\nhere " : "$oTurn $$ in");
        break;
    case 4:
        // The range includes one index past the last item: with three items it is 0 to 3. This
        // also keeps the bound above zero when the drawing is empty.
        model.selectItem(int(random.bounded(model.count() + 1)));
        break;
    case 5:
        model.moveSelected(Delta(random), Delta(random));
        break;
    case 6:
        model.resizeSelected(Delta(random), Delta(random));
        break;
    case 7:
    case 8: {
        const QVariantMap selected = model.selectedItem();
        const double x = selected.value("x").toDouble() + random.bounded(0.4) - 0.2;
        const double y = selected.value("y").toDouble() + random.bounded(0.4) - 0.2;
        model.eraseSelected(x, y, std::pow(10.0, random.bounded(3.0) - 3.0));
        break;
    }
    case 9:
        model.setSize(random.bounded(40.0));
        break;
    case 10:
        model.setColor(QColor::fromRgba(random.generate()));
        break;
    default:
        if (random.bounded(4) == 0) {
            model.removeSelected();
        }
        break;
    }
}

}  // namespace

class WhiteboardRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row too, so no seed restores the boards of the seed
    // before it.
    void init() { quenwick::test::PrepareWhiteboardTest(); }

    void randomSessionsReadBack_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 60; ++seed) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void randomSessionsReadBack()
    {
        QFETCH(quint32, seed);
        // One generator feeds the whole session, so adding or removing a single draw anywhere
        // changes everything after it for that seed.
        QRandomGenerator random(seed);
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->setCurrentMap("key", random.bounded(2) ? "$$000" : "$i$fffMy $$$$ map");
        for (int round = 0; round < 4; ++round) {
            for (int step = 0; step < 120; ++step) {
                RandomOperation(*model, random);
            }
            model->cancelItem();
            const bool drawn = model->count() > 0;
            // Placing must succeed exactly when the drawing has items; for an empty one a negative
            // index is the expected answer. The count is read beforehand because placing may
            // change it.
            const int placed = model->captureCurrentBoard(QStringLiteral("Drawing %1").arg(round), RandomCapture(random));
            QVERIFY2((placed >= 0) == drawn, qPrintable(model->operationMessage()));
            // A board is picked up only when another round follows to work on it and place again,
            // and only when there is one for the index to name.
            if (round < 3 && random.bounded(4) == 0 && model->boardCount() > 0) {
                model->pickUpBoard(int(random.bounded(model->boardCount())));
            }
        }
        QVERIFY(model->boardCount() > 0);
        // A copy, so the expected boards stay as they were placed whatever happens to the model
        // and the settings below.
        const std::vector<WhiteboardBoard> placed = model->boardRecords();

        // The constructor alone reads the settings; the empty message shows that it had nothing to
        // report.
        WhiteboardModel restored;
        QCOMPARE(restored.operationMessage(), QString());
        QCOMPARE(restored.boardRecords().size(), placed.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            quenwick::test::CompareWhiteboardBoards(restored.boardRecords()[i], placed[i]);
        }

        QTemporaryDir folder;
        const QUrl file = QUrl::fromLocalFile(folder.filePath("set.json"));
        QVERIFY(model->exportBoardSet(file));
        // Must come after the export and before the importer is built. Otherwise the importer
        // would start with the stored boards, and the count would no longer show what the file
        // delivered.
        quenwick::test::ClearWhiteboardSettings();
        auto importer = quenwick::test::ActiveWhiteboardOnMap();
        QVERIFY2(importer->importBoardSet(file), qPrintable(importer->operationMessage()));
        QCOMPARE(importer->boardRecords().size(), placed.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            WhiteboardBoard expected = placed[i];
            // The id is the one board field that need not survive an import, so the expected board
            // takes the importer's.
            expected.id = importer->boardRecords()[i].id;
            quenwick::test::CompareWhiteboardBoards(importer->boardRecords()[i], expected);
        }
    }

    // The states at the edges of what the tools allow, each placed alone.
    void edgeStatesReadBack()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        // A rectangle 0.005 high: kept by the tool, below what a set stores.
        quenwick::test::DrawWhiteboardRectangle(*model, 0.2, 0.995, 0.6, 1.0);
        QCOMPARE(model->count(), 1);
        // An erasure reaching past the item, carried off the surface by a move.
        model->setTool("line");
        model->beginItem(0.0, 0.5);
        model->updateItem(0.3, 0.5);
        model->finishItem();
        // The circle spans x from -0.2 to 0.2, past the line's start at 0, and leaves the stretch
        // up to 0.3.
        QVERIFY(model->eraseSelected(0.0, 0.5, 0.2));
        // A text shrunk as far as it goes, then its erasures scaled down.
        QCOMPARE(model->addText(0.0, 0.0, "tiny"), 2);
        QVERIFY(model->eraseSelected(0.1, 0.03, 0.002));
        // The shrink asks for far more than the text's size; it must stop at the minimum and still
        // report success.
        QVERIFY(model->resizeSelected(-1.0, -1.0));
        QCOMPARE(model->captureCurrentBoard("Edges", quenwick::test::WhiteboardTestCapture()), 0);

        const WhiteboardBoard& board = model->boardRecords()[0];
        // The rectangle from 0.995 to 1.0 is raised to a height of 0.01, and its top moves up to
        // 0.99 so that the bottom edge stays at 1.0.
        QCOMPARE(board.items[0].height, 0.01);
        QCOMPARE(board.items[0].y, 0.99);
        QCOMPARE(board.items[2].erasures[0].radius, 0.002);
        WhiteboardModel restored;
        QCOMPARE(restored.operationMessage(), QString());
        QCOMPARE(restored.boardCount(), 1);
        quenwick::test::CompareWhiteboardBoards(restored.boardRecords()[0], board);
    }
};

QUENWICK_WHITEBOARD_TEST_MAIN(WhiteboardRoundTripTest)
#include "WhiteboardRoundTripTest.moc"

// Boards: placing the drawing on the loaded map, picking it up, selecting,
// showing, hiding and removing boards, their messages, and the settings that
// keep them.

#include "WhiteboardTestSupport.h"
#include "viewer/whiteboard/WhiteboardBoardSet.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>

using quenwick::viewer::WhiteboardBoard;
using quenwick::viewer::WhiteboardModel;

namespace {

// Settings entry the helpers below read and write directly. It must equal the key the model uses:
// with a different key StoredBoardSet() would return nothing, and the refusal tests that expect
// empty bytes would pass without proving anything.
const QString kSettingsKey = QStringLiteral("whiteboards/boardsV2");

// Opens a fresh QSettings per call and returns the raw bytes. A missing entry yields an empty
// array, which placeRefusals reads as "no board set was written".
QByteArray StoredBoardSet()
{
    return QSettings().value(kSettingsKey).toByteArray();
}

// Puts a directory where the settings file goes, so every write fails.
void BreakSettingsFile()
{
    const QString path = QSettings().fileName();
    // The file has to go first, since mkpath() cannot create a directory where a plain file
    // exists. The result is ignored because there may be no file yet.
    QFile::remove(path);
    QVERIFY(QDir().mkpath(path));
}

// Plants raw bytes for a model that is constructed afterwards. sync() writes them out before the
// function returns.
void StoreBoardSet(const QByteArray& document)
{
    QSettings settings;
    settings.setValue(kSettingsKey, document);
    settings.sync();
}

// Places one rectangle as a board named `name`.
int PlaceRectangle(WhiteboardModel& model, const QString& name = QStringLiteral("Drawing 1"))
{
    // The rectangle is drawn before the placement is tried, so a refused placement returns -1 and
    // leaves it as the current drawing. On success the result is the new board's index.
    quenwick::test::DrawWhiteboardRectangle(model, 0.1, 0.1, 0.3, 0.3);
    return model.captureCurrentBoard(name, quenwick::test::WhiteboardTestCapture());
}

}  // namespace

// The tests follow one path: draw on a model, place the drawing with captureCurrentBoard(), then
// act on the board through its index. They check the returned value, the operation message, the
// model's state and, where persistence matters, the stored bytes. Q_OBJECT in a .cpp file is why
// the .moc include at the end is needed.
class WhiteboardBoardTest : public QObject {
    Q_OBJECT

private slots:
    void init() { quenwick::test::PrepareWhiteboardTest(); }
    // Runs after each test function and data row, even a failed one. Without it the directory left
    // by BreakSettingsFile() would keep blocking settings writes in the tests that follow.
    void cleanup()
    {
        const QString path = QSettings().fileName();
        if (QFileInfo(path).isDir()) {
            QDir(path).removeRecursively();
        }
    }

    void setCurrentMapCleansTheName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QString>("storedName");
        // The three-digit colour code $fff and the style code $o both vanish, and the key loses
        // its outer spaces.
        QTest::newRow("codes and spaces") << " key " << "$fffMy $oMap" << "key" << "My Map";
        // A key of spaces trims to nothing, and a name is not kept without a key: "Map" is dropped
        // too.
        QTest::newRow("no key, no name") << "  " << "Map" << "" << "";
        QTest::newRow("escaped dollar") << "k" << "$$5" << "k" << "$5";
        // The bracketed target after $l is removed with the codes; the link's visible text stays.
        QTest::newRow("link") << "k" << "$l[link]text$l" << "k" << "text";
        // Without a bracket just the two characters $h go, so the "a" and "b" after them are
        // ordinary text.
        QTest::newRow("link without bracket") << "k" << "$hab" << "k" << "ab";
        // A bracket that is never closed swallows the rest of the name, leaving the "a" before the
        // link.
        QTest::newRow("unclosed link") << "k" << "a$l[never" << "k" << "a";
        QTest::newRow("unknown code kept") << "k" << "$x" << "k" << "$x";
        QTest::newRow("trailing dollar kept") << "k" << "a$" << "k" << "a$";
        // Two hex digits do not complete a colour code, and the whole text stays, dollar included.
        QTest::newRow("short colour is a style") << "k" << "$ff" << "k" << "$ff";
        // Upper-case hex digits count as well: $A0B is taken as the colour and "z" remains.
        QTest::newRow("colour upper case") << "k" << "$A0Bz" << "k" << "z";
        QTest::newRow("controls become spaces") << "k" << QString::fromUtf16(u"a\tb\u2028c\u0001d") << "k" << "a b c d";
        QTest::newRow("cut to 512") << "k" << QString(600, QLatin1Char('m')) << "k" << QString(512, QLatin1Char('m'));
    }

    void setCurrentMapCleansTheName()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, storedKey);
        QFETCH(QString, storedName);
        WhiteboardModel model;
        model.setCurrentMap(key, name);
        QCOMPARE(model.mapKey(), storedKey);
        QCOMPARE(model.mapName(), storedName);
    }

    void setCurrentMapSignals()
    {
        WhiteboardModel model;
        QSignalSpy keys(&model, &WhiteboardModel::mapKeyChanged);
        QSignalSpy names(&model, &WhiteboardModel::mapNameChanged);
        QSignalSpy boards(&model, &WhiteboardModel::boardsChanged);
        QSignalSpy selection(&model, &WhiteboardModel::boardSelectionChanged);
        // The first call changes key and name, the second changes nothing, the third changes the
        // name alone. Hence one key signal, two name signals and two board signals: a new name
        // still announces the boards, but it does not touch the selection.
        model.setCurrentMap(QStringLiteral("a"), QStringLiteral("A"));
        model.setCurrentMap(QStringLiteral("a"), QStringLiteral("A"));
        model.setCurrentMap(QStringLiteral("a"), QStringLiteral("Renamed"));
        QCOMPARE(keys.count(), 1);
        QCOMPARE(names.count(), 2);
        QCOMPARE(boards.count(), 2);
        QCOMPARE(selection.count(), 1);
    }

    void placeStoresTheDrawing()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        QSignalSpy items(model.get(), &WhiteboardModel::itemsChanged);
        // The untidy name checks the clean-up: outer spaces are trimmed and the inner run shrinks
        // to one, giving "Drawing 1" below.
        QCOMPARE(PlaceRectangle(*model, QStringLiteral("  Drawing   1 ")), 0);
        // Placing moves the items off the canvas into the board, so the drawing is empty, no item
        // is selected and the new board becomes the selected one.
        QCOMPARE(model->count(), 0);
        QCOMPARE(model->selectedIndex(), -1);
        QCOMPARE(model->selectedBoardIndex(), 0);
        QCOMPARE(model->operationMessage(), QStringLiteral("Drawing placed in the 3D view."));
        const QVariantMap board = model->boards().first().toMap();
        // Pins the number of entries in a board's map. Adding or removing an entry has to be
        // matched here.
        QCOMPARE(board.size(), 32);
        QCOMPARE(board.value(QStringLiteral("name")).toString(), QStringLiteral("Drawing 1"));
        QVERIFY(board.value(QStringLiteral("isCurrentMap")).toBool());
        QVERIFY(board.value(QStringLiteral("selected")).toBool());
        QCOMPARE(board.value(QStringLiteral("projectionVersion")).toInt(), 1);
        // -3.125 is -25/8, which binary floating point holds exactly, so the conversion to float
        // loses nothing.
        QCOMPARE(board.value(QStringLiteral("targetZ")).toFloat(), -3.125f);
        QCOMPARE(board.value(QStringLiteral("items")).toList().size(), 1);
        QCOMPARE(model->visibleBoards().size(), 1);
        std::vector<WhiteboardBoard> stored;
        QString error;
        // Parsing the stored bytes, rather than checking that some exist, proves that what was
        // written can be read back.
        QVERIFY(quenwick::viewer::ParseWhiteboardBoardSet(StoredBoardSet(), &stored, &error));
        QCOMPARE(int(stored.size()), 1);
    }

    void placeRefusals_data()
    {
        // The situation column is a small language read by placeRefusals(): fixed words put the
        // model or the capture into a state, "remove=yaw" deletes a capture entry, and
        // "pitch=89.5" overwrites one.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        const QString draw = QStringLiteral("Draw something on a loaded map before placing it.");
        const QString capture = QStringLiteral("The current camera view cannot be captured.");
        QTest::newRow("inactive") << "inactive" << draw;
        QTest::newRow("while drawing") << "drawing" << draw;
        QTest::newRow("no items") << "empty" << draw;
        QTest::newRow("no map") << "nomap" << draw;
        QTest::newRow("blank name") << "blankname" << QStringLiteral("Enter a name for the drawing.");
        QTest::newRow("pitch 89.5") << "pitch=89.5" << capture;
        QTest::newRow("field of view 0.5") << "fieldOfView=0.5" << capture;
        // The width alone passes 1 by 0.00001 and is refused, while placeAcceptsTheRangeEdges gets
        // a sum of 1.0000005 accepted. The allowance for rounding lies between the two.
        QTest::newRow("content past the edge") << "contentWidth=1.00001" << capture;
        QTest::newRow("canvas 9000") << "canvasWidth=9000" << capture;
        QTest::newRow("missing key") << "remove=yaw" << capture;
        QTest::newRow("not a number") << "distance=far" << capture;
        QTest::newRow("NaN") << "planeX=nan" << capture;
        QTest::newRow("other projection") << "projection=orthographic" << capture;
        // Each component within the limit, the vector's length beyond it: a
        // board set could not read it back.
        QTest::newRow("plane too far") << "far-plane" << capture;
    }

    void placeRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.3, 0.3);
        QVariantMap capture = quenwick::test::WhiteboardTestCapture();
        QString name = QStringLiteral("Drawing 1");
        if (situation == QLatin1String("inactive")) {
            model->setActive(false);
        } else if (situation == QLatin1String("drawing")) {
            model->setTool(QStringLiteral("pen"));
            // The item is begun but not finished, which leaves the model in the middle of drawing.
            model->beginItem(0.5, 0.5);
        } else if (situation == QLatin1String("empty")) {
            model->removeSelected();
        } else if (situation == QLatin1String("nomap")) {
            model->setCurrentMap(QString(), QString());
        } else if (situation == QLatin1String("blankname")) {
            name = QStringLiteral("   ");
        } else if (situation == QLatin1String("far-plane")) {
            // With both components at 9,000,000 the vector is at least 9,000,000 × √2 long, about
            // 12.7 million.
            capture.insert(QStringLiteral("planeX"), 9000000.0);
            capture.insert(QStringLiteral("planeY"), 9000000.0);
        } else if (situation.startsWith(QLatin1String("remove="))) {
            // Skips the seven characters of "remove=", leaving the name of the entry.
            capture.remove(situation.mid(7));
        } else {
            const QString key = situation.section(QLatin1Char('='), 0, 0);
            const QString value = situation.section(QLatin1Char('='), 1);
            bool number = false;
            const double parsed = value.toDouble(&number);
            // Text that parses as a number goes in as a double, "far" stays a string, and NaN is
            // inserted explicitly.
            capture.insert(key, value == QLatin1String("nan") ? QVariant(std::nan("")) : number ? QVariant(parsed) : QVariant(value));
        }
        // Counted after the situation is applied, because "empty" has already removed the
        // rectangle. A refusal must leave the count as it finds it here.
        const int items = model->count();
        QCOMPARE(model->captureCurrentBoard(name, capture), -1);
        QCOMPARE(model->operationMessage(), message);
        QCOMPARE(model->boardCount(), 0);
        QCOMPARE(model->count(), items);
        QVERIFY(StoredBoardSet().isEmpty());
    }

    void placeAcceptsTheRangeEdges()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.3, 0.3);
        QVariantMap capture = quenwick::test::WhiteboardTestCapture();
        // Values at the limits: a pitch of exactly -89 passes, 0.5 + 0.5000005 exceeds 1 by just
        // 0.0000005, and a yaw given as text is read as a number. The yaw is stored as 725, not
        // wrapped into one turn.
        capture.insert(QStringLiteral("pitch"), -89.0);
        capture.insert(QStringLiteral("contentX"), 0.5);
        capture.insert(QStringLiteral("contentWidth"), 0.5000005);
        capture.insert(QStringLiteral("yaw"), QStringLiteral("725"));
        // A name that is too long is shortened rather than refused: 200 characters become 120.
        QCOMPARE(model->captureCurrentBoard(QString(200, QLatin1Char('n')), capture), 0);
        QCOMPARE(model->boardRecords()[0].name.size(), 120);
        QCOMPARE(model->boardRecords()[0].yaw, 725.0);
    }

    void placeRefusedAtTheBoardLimit()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        // Fills the model with 128 boards, at indices 0 to 127. The next attempt is refused with
        // the general message, and its rectangle remains as the current drawing.
        for (int i = 0; i < 128; ++i) {
            QCOMPARE(PlaceRectangle(*model), i);
        }
        QCOMPARE(PlaceRectangle(*model), -1);
        QCOMPARE(model->operationMessage(), QStringLiteral("Draw something on a loaded map before placing it."));
        QCOMPARE(model->count(), 1);
    }

    void pickUpMakesTheItemsCurrent()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.2, 0.2);
        quenwick::test::DrawWhiteboardRectangle(*model, 0.3, 0.3, 0.4, 0.4);
        model->addText(0.5, 0.5, QStringLiteral("turn"));
        // Copied before placing, since placing empties the canvas. The copy lets the test check
        // that the third item returns with the same id.
        const QList<quenwick::viewer::WhiteboardItem> drawn = model->itemRecords();
        QCOMPARE(model->captureCurrentBoard(QStringLiteral("Three"), quenwick::test::WhiteboardTestCapture()), 0);
        // Chosen so that the check further down can show that picking up leaves the tool alone.
        model->setTool(QStringLiteral("pen"));
        QVERIFY(model->pickUpBoard(0));
        QCOMPARE(model->operationMessage(), QStringLiteral("Drawing picked up and ready to place again."));
        QCOMPARE(model->count(), 3);
        QCOMPARE(model->itemRecords()[2].id, drawn[2].id);
        QCOMPARE(model->selectedIndex(), 0);
        QCOMPARE(model->boardCount(), 0);
        QCOMPARE(model->tool(), QStringLiteral("pen"));
        std::vector<WhiteboardBoard> stored;
        QString error;
        // Picking up the sole board stores a set without boards, so the parser is passed the
        // option that admits one.
        QVERIFY(quenwick::viewer::ParseWhiteboardBoardSet(StoredBoardSet(), &stored, &error,
                                                          quenwick::viewer::WhiteboardBoardCount::MayBeEmpty));
        QVERIFY(stored.empty());
    }

    void pickUpRefusals()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        // Leaves one placed board and then one unplaced drawing, the state in which picking up is
        // refused.
        PlaceRectangle(*model);
        quenwick::test::DrawWhiteboardRectangle(*model, 0.5, 0.5, 0.6, 0.6);
        const QString finish = QStringLiteral("Finish or place the current drawing before picking one up.");
        QVERIFY(!model->pickUpBoard(0));
        QCOMPARE(model->operationMessage(), finish);
        // The canvas must be empty from here on. Otherwise the unplaced drawing alone would be
        // enough to refuse the calls below, and the index and map checks would go untested.
        model->removeSelected();
        QVERIFY(!model->pickUpBoard(1));
        QVERIFY(!model->pickUpBoard(-1));
        model->setCurrentMap(QStringLiteral("other"), QStringLiteral("Other"));
        QVERIFY(!model->pickUpBoard(0));
        QCOMPARE(model->operationMessage(), QStringLiteral("Load this drawing's map before picking it up."));
        QCOMPARE(model->boardCount(), 1);
    }

    void selectAndVisibility()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        PlaceRectangle(*model);
        PlaceRectangle(*model, QStringLiteral("Drawing 2"));
        QSignalSpy boards(model.get(), &WhiteboardModel::boardsChanged);
        // The second board is already selected because it was placed last, so selecting it
        // succeeds without a signal.
        QVERIFY(model->selectBoard(1));
        QCOMPARE(boards.count(), 0);
        QVERIFY(model->selectBoard(0));
        QCOMPARE(boards.count(), 1);
        QVERIFY(!model->selectBoard(2));

        const QByteArray before = StoredBoardSet();
        // Showing a board that is already visible likewise succeeds silently, and the signal count
        // stays at 1.
        QVERIFY(model->setBoardVisible(0, true));
        QCOMPARE(boards.count(), 1);
        QVERIFY(model->setBoardVisible(0, false));
        QCOMPARE(model->operationMessage(), QStringLiteral("Drawing hidden but kept in the list."));
        QVERIFY(StoredBoardSet() != before);
        QCOMPARE(model->visibleBoards().size(), 1);
        // boardIndex refers to the full list, not to the position among the visible boards: with
        // board 0 hidden, the first visible entry carries index 1. Callers must pass this value
        // back to the model.
        QCOMPARE(model->visibleBoards().first().toMap().value(QStringLiteral("boardIndex")).toInt(), 1);
        QVERIFY(model->setBoardVisible(0, true));
        QCOMPARE(model->operationMessage(), QStringLiteral("Drawing shown in the current map."));

        // Loading another map clears the selection and empties the visible list, although the
        // boards still exist. Selecting and hiding are then refused, each with its own message.
        model->setCurrentMap(QStringLiteral("other"), QStringLiteral("Other"));
        QCOMPARE(model->selectedBoardIndex(), -1);
        QVERIFY(model->visibleBoards().isEmpty());
        QVERIFY(!model->selectBoard(0));
        QCOMPARE(model->operationMessage(), QStringLiteral("Load this drawing's map before restoring its view."));
        QVERIFY(!model->setBoardVisible(0, false));
        QCOMPARE(model->operationMessage(), QStringLiteral("Load this drawing's map to change its visibility."));
    }

    void removeKeepsTheSelectedBoard()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        PlaceRectangle(*model, QStringLiteral("A"));
        PlaceRectangle(*model, QStringLiteral("B"));
        PlaceRectangle(*model, QStringLiteral("C"));
        model->selectBoard(2);
        // Removing board 0 shifts C from index 2 to 1, and the selection has to move with it to
        // stay on the same board.
        QVERIFY(model->removeBoard(0));
        QCOMPARE(model->operationMessage(), QStringLiteral("Drawing removed."));
        QCOMPARE(model->selectedBoardIndex(), 1);
        QCOMPARE(model->boardRecords()[1].name, QStringLiteral("C"));
        // Removing the selected board itself leaves no selection, even though B is still there.
        QVERIFY(model->removeBoard(1));
        QCOMPARE(model->selectedBoardIndex(), -1);
        QVERIFY(!model->removeBoard(5));
        // Unlike picking up or hiding, removal works while the model is inactive and another map
        // is loaded.
        model->setActive(false);
        model->setCurrentMap(QStringLiteral("other"), QStringLiteral("Other"));
        QVERIFY(model->removeBoard(0));
        QCOMPARE(model->boardCount(), 0);
    }

    void removingTheLastBoardReadsBackEmpty()
    {
        {
            // The model lives in its own scope, so it is destroyed before the next one is built
            // and the settings are the sole link between them.
            auto model = quenwick::test::ActiveWhiteboardOnMap();
            PlaceRectangle(*model);
            QVERIFY(model->removeBoard(0));
        }
        // Removing the last board writes an empty set instead of deleting the entry. The new model
        // must accept that set without reporting a failed restore, hence the empty message.
        QVERIFY(!StoredBoardSet().isEmpty());
        WhiteboardModel restored;
        QCOMPARE(restored.boardCount(), 0);
        QCOMPARE(restored.operationMessage(), QString());
    }

    void boardsSurviveARestart()
    {
        {
            auto model = quenwick::test::ActiveWhiteboardOnMap();
            PlaceRectangle(*model, QStringLiteral("Kept"));
        }
        WhiteboardModel restored;
        QCOMPARE(restored.boardCount(), 1);
        // Boards are restored by the constructor, before a map is known, so none is selected or
        // visible yet.
        QCOMPARE(restored.selectedBoardIndex(), -1);
        QVERIFY(restored.visibleBoards().isEmpty());
        // The key has to be the one the first model placed the board on; a board becomes visible
        // when its map's key is loaded.
        restored.setCurrentMap(QStringLiteral("key"), QStringLiteral("Map"));
        QCOMPARE(restored.visibleBoards().size(), 1);
        QCOMPARE(restored.boardRecords()[0].name, QStringLiteral("Kept"));
    }

    void restoreRefusals_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{") << "The selected file is not valid JSON.";
        QTest::newRow("other format")
            << QByteArray(R"({"format":"Other","version":3,"boards":[]})") << "The selected file is not a supported whiteboard set.";
        // One byte over the limit: 16 × 1,048,576 + 1 = 16,777,217. Spaces alone are not valid
        // JSON either, so the size message shows that the size is checked before parsing.
        QByteArray large(16 * 1024 * 1024 + 1, ' ');
        QTest::newRow("over 16 MiB") << large << "The stored whiteboard set is larger than 16 MB.";
    }

    void restoreRefusals()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, message);
        // Must come before the model is constructed, because the constructor does the restoring.
        StoreBoardSet(stored);
        WhiteboardModel model;
        QCOMPARE(model.boardCount(), 0);
        QVERIFY(model.operationMessage().startsWith(
            QStringLiteral("Saved whiteboards could not be restored: %1 The next change").arg(message)));
        // A failed restore leaves the stored bytes untouched.
        QCOMPARE(StoredBoardSet(), stored);
    }

    void failedPersistsUndoTheirChange()
    {
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        // These two placements and the selection have to succeed before the settings file is
        // broken, so that there is a known state for each failed change to return to.
        PlaceRectangle(*model, QStringLiteral("A"));
        PlaceRectangle(*model, QStringLiteral("B"));
        model->selectBoard(1);
        BreakSettingsFile();
        const QString failed = QStringLiteral("Whiteboards could not be persisted.");

        QCOMPARE(PlaceRectangle(*model, QStringLiteral("C")), -1);
        QCOMPARE(model->operationMessage(), failed);
        QCOMPARE(model->boardCount(), 2);
        QCOMPARE(model->count(), 1);
        // Clears the rectangle left over from the failed placement. With it on the canvas, the
        // pick-up below would be refused for that reason and never reach the write.
        model->removeSelected();

        QVERIFY(!model->pickUpBoard(0));
        // The board is back in its place, the selection is unchanged and none of its items stay on
        // the canvas.
        QCOMPARE(model->boardCount(), 2);
        QCOMPARE(model->selectedBoardIndex(), 1);
        QCOMPARE(model->count(), 0);

        QVERIFY(!model->setBoardVisible(0, false));
        QVERIFY(model->boardRecords()[0].visible);

        QVERIFY(!model->removeBoard(0));
        QCOMPARE(model->boardCount(), 2);
        // A successful removal would have moved B, and the selection with it, to index 0. Finding
        // A at 0 and the selection at 1 shows that both were rolled back.
        QCOMPARE(model->boardRecords()[0].name, QStringLiteral("A"));
        QCOMPARE(model->selectedBoardIndex(), 1);
        QCOMPARE(model->operationMessage(), failed);
    }
};

QUENWICK_WHITEBOARD_TEST_MAIN(WhiteboardBoardTest)
#include "WhiteboardBoardTest.moc"

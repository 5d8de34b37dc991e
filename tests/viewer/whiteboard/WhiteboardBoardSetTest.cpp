// The board-set document: its written form, the reader's checks and
// messages on crafted documents, truncated documents, and import and
// export through files.

#include "WhiteboardTestSupport.h"
#include "viewer/whiteboard/WhiteboardBoardSet.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <map>

using quenwick::viewer::ParseWhiteboardBoardSet;
using quenwick::viewer::SerializeWhiteboardBoardSet;
using quenwick::viewer::WhiteboardBoard;
using quenwick::viewer::WhiteboardModel;

namespace {

using DocumentEdit = std::function<void(QJsonObject&)>;

// Goes through the real writer, so each edit below starts from a document in the current format. A
// new object is parsed on each call, and edits of one test row can't leak into the next.
QJsonObject SampleDocument()
{
    return QJsonDocument::fromJson(SerializeWhiteboardBoardSet({quenwick::test::SampleWhiteboardBoard()}, "Set")).object();
}

// Edits the first drawing of a document.
DocumentEdit OnDrawing(std::function<void(QJsonObject&)> edit)
{
    // Qt's JSON arrays and objects are values: toArray and toObject hand out copies. The changed
    // drawing therefore has to be put back into the array, and the array into the root, or the
    // edit would be lost. The lambda holds the edit by value because it runs after this function
    // has returned.
    return [edit](QJsonObject& root) {
        QJsonArray boards = root.value("boards").toArray();
        QJsonObject board = boards[0].toObject();
        edit(board);
        boards[0] = board;
        root.insert("boards", boards);
    };
}

// Edits item `index` of the first drawing (0 pen, 1 line, 2 rectangle, 3 ellipse, 4 text).
DocumentEdit OnItem(int index, std::function<void(QJsonObject&)> edit)
{
    // Nested in OnDrawing, which stores the changed drawing in turn. The index must be that of an
    // existing item.
    return OnDrawing([index, edit](QJsonObject& board) {
        QJsonArray items = board.value("items").toArray();
        QJsonObject item = items[index].toObject();
        edit(item);
        items[index] = item;
        board.insert("items", items);
    });
}

// The key is captured as a bare pointer and read only when the edit runs, so pass string literals.
// An existing value is replaced and an absent key is added, at whichever level the edit is
// applied: root, drawing or item.
DocumentEdit Set(const char* key, const QJsonValue& value)
{
    return [key, value](QJsonObject& object) { object.insert(QLatin1String(key), value); };
}

DocumentEdit Remove(const char* key)
{
    return [key](QJsonObject& object) { object.remove(QLatin1String(key)); };
}

// The copies are identical, so a list made here differs from an accepted one only in its length.
// That lets the rows below test each limit on its own.
QJsonArray Repeated(const QJsonValue& value, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(value);
    }
    return array;
}

// Folds the reader's result into one string: "read" on success, otherwise the error message.
QString ParseMessage(const QByteArray& document)
{
    std::vector<WhiteboardBoard> boards;
    QString error;
    const bool read = ParseWhiteboardBoardSet(document, &boards, &error);
    // Holds the reader to its contract on each document: the error is empty exactly when reading
    // succeeded, and a failed read leaves no drawings behind. A breach gives a text that no row
    // expects, so the test fails.
    if (read != error.isEmpty() || (!read && !boards.empty())) {
        return QStringLiteral("inconsistent result");
    }
    return read ? QStringLiteral("read") : error;
}

}  // namespace


class WhiteboardBoardSetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one.
    void init() { quenwick::test::PrepareWhiteboardTest(); }

    void writesSortedIndentedVersionThree()
    {
        const QByteArray document = SerializeWhiteboardBoardSet({quenwick::test::SampleWhiteboardBoard()}, "Mine");
        // The exact opening fixes both the four-space indent and the key order: QJsonObject keeps
        // its keys sorted, so "boards" leads the root and "canvasHeight" the drawing.
        QVERIFY(document.startsWith("{\n    \"boards\": [\n        {\n            \"canvasHeight\": 576,"));
        QVERIFY(document.contains("\"format\": \"Quenwick whiteboard set\""));
        // The newline straight after the 3, with no comma, shows that this is the last key of its
        // object.
        QVERIFY(document.contains("\"version\": 3\n"));
        QVERIFY(document.contains("\"name\": \"Mine\""));
        // The colour is written with its alpha first: 80 is the alpha, ff785a the red, green and
        // blue.
        QVERIFY(document.contains("\"color\": \"#80ff785a\""));
        QVERIFY(document.contains("\"visible\": true"));
        QVERIFY(document.contains("\"projectionVersion\": 1"));
        const QJsonObject item = QJsonDocument::fromJson(document).object()["boards"][0]["items"][0].toObject();
        // The complete key list of an item and the field count of a drawing are pinned, so adding
        // a field to the format means changing these lines too. Items are written without an id.
        QCOMPARE(item.keys(), (QStringList{"color", "erasures", "fontSize", "height", "points", "strokeWidth", "text",
                                          "type", "width", "x", "y"}));
        QCOMPARE(QJsonDocument::fromJson(document).object()["boards"][0].toObject().size(), 25);
    }

    void roundTripsBitForBit()
    {
        std::vector<WhiteboardBoard> written;
        // A fixed seed gives the same values on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int b = 0; b < 3; ++b) {
            WhiteboardBoard board = quenwick::test::SampleWhiteboardBoard();
            // The upper bound of bounded is exclusive: yaw falls in -360 up to but not including
            // 360, and pitch in -89 up to but not including 89, within what the reader accepts.
            board.yaw = random.bounded(720.0) - 360.0;
            board.pitch = random.bounded(178.0) - 89.0;
            board.target = QVector3D(float(random.bounded(2e6) - 1e6), float(random.bounded(1.0)), -1e-30f);
            // A third has no exact binary or short decimal form, so it comes back equal only if
            // the writer keeps enough digits. The -1e-30f above and the radius below press on the
            // same point.
            board.contentHeight = 1.0 / 3.0;
            board.items[0].points.append(QPointF(random.generateDouble(), random.generateDouble()));
            board.items[0].erasures.append({random.generateDouble(), random.generateDouble(), 0.1 / 3.0});
            // The dollar codes must come back as written: the reader may look past them when it
            // checks the name, but must not strip them from the stored text.
            board.mapName = QStringLiteral("$000 cost $$5");
            board.visible = b != 1;
            written.push_back(board);
        }
        std::vector<WhiteboardBoard> read;
        QString error;
        QVERIFY(ParseWhiteboardBoardSet(SerializeWhiteboardBoardSet(written, "Set"), &read, &error));
        QCOMPARE(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i) {
            quenwick::test::CompareWhiteboardBoards(read[i], written[i]);
            // Since items are written without an id, the reader has to make one. 36 characters is
            // the length of a UUID without braces.
            QCOMPARE(read[i].items[0].id.size(), 36);
            QVERIFY(read[i].items[0].id != written[i].items[0].id);
        }
    }

    // Each row is one edit of the valid sample together with the outcome it must give. Several
    // checks share a message, so a row proves which group refused the document, not which single
    // check did.
    void readerMessages_data()
    {
        QTest::addColumn<DocumentEdit>("edit");
        QTest::addColumn<QString>("message");
        const QString supported = "The selected file is not a supported whiteboard set.";
        const QString count = "The whiteboard set has an invalid drawing count.";
        const QString identity = "A drawing has invalid identity or map data.";
        const QString projection = "A drawing has invalid projection data.";
        const QString camera = "A drawing has invalid camera or plane data.";
        const QString items = "A drawing has an invalid number of items.";
        const QString geometry = "A whiteboard item has invalid geometry.";
        const QString styling = "A whiteboard item has invalid styling.";
        const QString vectors = "A whiteboard item has inconsistent vector data.";
        const QString pointInvalid = "A whiteboard point is invalid.";
        const QString erasureInvalid = "A whiteboard erasure is invalid.";
        const auto row = [](const char* name, DocumentEdit edit, const QString& message) {
            QTest::newRow(name) << edit << message;
        };
        row("valid", [](QJsonObject&) {}, "read");
        // JSON has one number type, so 3.0 and 3 are the same version, while 3.5 must not be
        // rounded down to it.
        row("version 3.0", Set("version", 3.0), "read");
        row("version 3.5", Set("version", 3.5), supported);
        row("version as a string", Set("version", "3"), supported);
        row("version missing", Remove("version"), supported);
        row("version 4", Set("version", 4), supported);
        row("format in other case", Set("format", "quenwick whiteboard set"), supported);
        row("boards not an array", Set("boards", QJsonObject()), supported);
        row("no drawings", Set("boards", QJsonArray()), count);
        row("129 drawings", [](QJsonObject& root) { root.insert("boards", Repeated(root["boards"][0], 129)); }, count);
        // The 128 drawings also share one id, so repeated ids are no reason for refusal.
        row("128 drawings", [](QJsonObject& root) { root.insert("boards", Repeated(root["boards"][0], 128)); }, "read");
        row("drawing not an object", Set("boards", QJsonArray{1}), "A drawing entry is malformed.");
        row("id empty", OnDrawing(Set("id", "")), identity);
        row("id of 121", OnDrawing(Set("id", QString(121, 'i'))), identity);
        row("name blank", OnDrawing(Set("name", "   ")), identity);
        row("visible as number", OnDrawing(Set("visible", 1)), identity);
        row("map key of 4097", OnDrawing(Set("mapKey", QString(4097, 'k'))), identity);
        // The name is not empty, but it consists of formatting codes alone and so has no visible
        // text.
        row("map name only codes", OnDrawing(Set("mapName", "$fff$o$i")), identity);
        row("map name of 4097", OnDrawing(Set("mapName", QString(4097, 'm'))), identity);
        // A blank map key is allowed and means that the drawing belongs to no map; the import test
        // below shows what becomes of one.
        row("map-neutral", OnDrawing(Set("mapKey", "  ")), "read");
        row("projection version 2", OnDrawing(Set("projectionVersion", 2)), projection);
        row("other projection", OnDrawing(Set("projection", "orthographic")), projection);
        row("field of view 180", OnDrawing(Set("fieldOfView", 180)), projection);
        row("content past the edge", OnDrawing(Set("contentWidth", 1.00001)), projection);
        // With x at 1 and width 0 the content ends exactly at the edge, so the sum of the two
        // alone would not refuse it.
        row("content width zero", OnDrawing([](QJsonObject& b) { b.insert("contentX", 1); b.insert("contentWidth", 0); }), projection);
        // In version 3 an absent canvas size is an error; it is not replaced by the default that
        // version 2 documents get.
        row("canvas missing", OnDrawing(Remove("canvasWidth")), projection);
        row("version 2 skips projection",
            [](QJsonObject& root) {
                root.insert("version", 2);
                // OnDrawing returns an edit, which is applied at once to the same root. A field of
                // view of 500 would be refused in version 3, where 180 already is.
                OnDrawing(Set("fieldOfView", 500))(root);
            },
            "read");
        row("target of two", OnDrawing(Set("target", QJsonArray{1, 2})), camera);
        // Each coordinate is 9 million, but the vector's length is about 12.7 million.
        row("target too long", OnDrawing(Set("target", QJsonArray{9e6, 9e6, 0})), camera);
        // The edit is made on planePosition. 1e300 is finite as a double but far above the largest
        // float, about 3.4e38, so it has to be refused before it is narrowed.
        row("target beyond float", OnDrawing(Set("planePosition", QJsonArray{1e300, 0, 0})), camera);
        row("pitch 89.5", OnDrawing(Set("pitch", 89.5)), camera);
        row("plane width zero", OnDrawing(Set("planeWidth", 0)), camera);
        // An items value of the wrong type is reported with the camera group, while an array of
        // the wrong length has its own message.
        row("items not an array", OnDrawing(Set("items", 3)), camera);
        row("no items", OnDrawing(Set("items", QJsonArray())), items);
        row("513 items", OnDrawing([](QJsonObject& b) { b.insert("items", Repeated(b["items"][2], 513)); }), items);
        row("item not an object", OnDrawing(Set("items", QJsonArray{"pen"})), "A whiteboard item is malformed.");
        row("type select", OnItem(2, Set("type", "select")), geometry);
        row("type eraser", OnItem(2, Set("type", "eraser")), geometry);
        // The right edge has a small slack for rounding: one millionth past 1 is accepted, two
        // millionths are not.
        row("width 1.000001 at 0", OnItem(2, Set("width", 1.000001)), "read");
        row("width 1.000002 at 0", OnItem(2, Set("width", 1.000002)), geometry);
        row("height 0.009", OnItem(2, Set("height", 0.009)), geometry);
        row("stroke below 1", OnItem(2, Set("strokeWidth", 0.5)), geometry);
        row("font size 0.0009", OnItem(4, Set("fontSize", 0.0009)), geometry);
        row("x as string", OnItem(2, Set("x", "0")), geometry);
        row("colour invalid", OnItem(2, Set("color", "nope")), styling);
        row("text blank", OnItem(4, Set("text", " \n ")), styling);
        row("points not an array", OnItem(2, Set("points", QJsonObject())), styling);
        // Text matters only to text items: a rectangle may lack it, while a text item with nothing
        // but white space is refused above.
        row("text missing on a shape", OnItem(2, Remove("text")), "read");
        row("too many points", OnItem(0, Set("points", Repeated(QJsonArray{0.5, 0.5}, 16385))), "A whiteboard stroke has too many points.");
        row("16384 points", OnItem(0, Set("points", Repeated(QJsonArray{0.5, 0.5}, 16384))), "read");
        // An entry that is not an array is malformed; an array with the wrong length or with
        // values out of range is invalid.
        row("point as object", OnItem(0, Set("points", QJsonArray{QJsonObject()})), "A whiteboard point is malformed.");
        row("point of one", OnItem(0, Set("points", QJsonArray{QJsonArray{0.5}})), pointInvalid);
        row("point outside", OnItem(0, Set("points", QJsonArray{QJsonArray{0.5, 1.5}})), pointInvalid);
        // The points in these three rows are valid in themselves or absent, so what is refused is
        // their number for the item's type: three for a line, none for a pen, one for a rectangle.
        row("line of three", OnItem(1, Set("points", Repeated(QJsonArray{0.5, 0.5}, 3))), vectors);
        row("pen without points", OnItem(0, Set("points", QJsonArray())), vectors);
        row("rectangle with a point", OnItem(2, Set("points", QJsonArray{QJsonArray{0.5, 0.5}})), vectors);
        const QJsonObject erasure{{"x", 0.5}, {"y", 0.5}, {"radius", 0.01}};
        row("too many erasures", OnItem(2, Set("erasures", Repeated(erasure, 4097))), "A whiteboard item has too many erasures.");
        row("erasure not an object", OnItem(2, Set("erasures", QJsonArray{1})), "A whiteboard erasure is malformed.");
        // Both ends of the radius range are inclusive: 0.002 and 0.2 are read, while 0.001 and
        // 0.25 are refused.
        row("erasure radius 0.001", OnItem(2, Set("erasures", QJsonArray{QJsonObject{{"x", 0.5}, {"y", 0.5}, {"radius", 0.001}}})), erasureInvalid);
        row("erasure radius 0.25", OnItem(2, Set("erasures", QJsonArray{QJsonObject{{"x", 0.5}, {"y", 0.5}, {"radius", 0.25}}})), erasureInvalid);
        row("erasure radius 0.2", OnItem(2, Set("erasures", QJsonArray{QJsonObject{{"x", 0.5}, {"y", 0.5}, {"radius", 0.2}}})), "read");
        row("erasure radius 0.002", OnItem(2, Set("erasures", QJsonArray{QJsonObject{{"x", 0.5}, {"y", 0.5}, {"radius", 0.002}}})), "read");
        row("erasure without y", OnItem(2, Set("erasures", QJsonArray{QJsonObject{{"x", 0.5}, {"radius", 0.01}}})), erasureInvalid);
        // The first failing check decides: geometry before styling.
        row("geometry before styling",
            OnItem(2, [](QJsonObject& item) { item.insert("x", -1); item.insert("color", "nope"); }), geometry);
    }

    void readerMessages()
    {
        QFETCH(DocumentEdit, edit);
        QFETCH(QString, message);
        QJsonObject document = SampleDocument();
        edit(document);
        // The edited object is turned back into bytes, so each row passes through the reader's
        // JSON parsing as well as its checks.
        QCOMPARE(ParseMessage(QJsonDocument(document).toJson()), message);
    }

    void readerRefusesBrokenBytes()
    {
        QCOMPARE(ParseMessage(QByteArray()), QStringLiteral("The selected file is not valid JSON."));
        // Valid JSON, but with an array at the root where an object is needed; the reader gives it
        // the same message as text that does not parse.
        QCOMPARE(ParseMessage("[1, 2]"), QStringLiteral("The selected file is not valid JSON."));
        const QByteArray document = SerializeWhiteboardBoardSet({quenwick::test::SampleWhiteboardBoard()}, "Set");
        // Cuts the document at every 37th byte, starting with nothing at all, which lands inside
        // keys, numbers and nested lists without trying each length.
        for (qsizetype size = 0; size < document.size(); size += 37) {
            QCOMPARE(ParseMessage(document.left(size)), QStringLiteral("The selected file is not valid JSON."));
        }
        std::vector<WhiteboardBoard> boards;
        QString error;
        // The reader needs both outputs and reports failure when either pointer is null, even
        // though the document itself is valid.
        QVERIFY(!ParseWhiteboardBoardSet(document, nullptr, &error));
        QVERIFY(!ParseWhiteboardBoardSet(document, &boards, nullptr));
    }

    void readsVersionTwoWithDefaultProjection()
    {
        QJsonObject document = SampleDocument();
        // Only the number changes; the projection fields of version 3 stay in the document. The
        // reader has to pass over them and give the defaults, 0, 55 and 1024, while the camera's
        // yaw is still read.
        document.insert("version", 2);
        std::vector<WhiteboardBoard> boards;
        QString error;
        QVERIFY(ParseWhiteboardBoardSet(QJsonDocument(document).toJson(), &boards, &error));
        QCOMPARE(boards[0].projectionVersion, 0);
        QCOMPARE(boards[0].fieldOfView, 55.0);
        QCOMPARE(boards[0].canvasWidth, 1024.0);
        QCOMPARE(boards[0].yaw, quenwick::test::SampleWhiteboardBoard().yaw);
    }

    void localFilePaths()
    {
        // Local paths come back with ".." resolved, and a URL without a scheme is taken as a path.
        // A web address or an empty URL gives an empty string, which stands for no local file.
        QCOMPARE(quenwick::viewer::WhiteboardLocalFilePath(QUrl::fromLocalFile("/tmp/a/../b.json")), QStringLiteral("/tmp/b.json"));
        QCOMPARE(quenwick::viewer::WhiteboardLocalFilePath(QUrl("https://example.invalid/b.json")), QString());
        QCOMPARE(quenwick::viewer::WhiteboardLocalFilePath(QUrl("/tmp/c.json")), QStringLiteral("/tmp/c.json"));
        QCOMPARE(quenwick::viewer::WhiteboardLocalFilePath(QUrl()), QString());
    }

    void exportWritesEveryMap()
    {
        QTemporaryDir folder;
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        const QUrl url = QUrl::fromLocalFile(folder.filePath("route.v2.json"));
        // Nothing has been captured yet, so the export is refused before it touches the disk, and
        // no empty file is left behind.
        QVERIFY(!model->exportBoardSet(url));
        QCOMPARE(model->operationMessage(), QStringLiteral("Choose a file after placing at least one drawing."));
        QVERIFY(!QFile::exists(url.toLocalFile()));
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.2, 0.2);
        model->captureCurrentBoard("One", quenwick::test::WhiteboardTestCapture());
        // The second drawing is captured on another map. The export below must hold both, not just
        // the one for the current map.
        model->setCurrentMap("other", "Other");
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.2, 0.2);
        model->captureCurrentBoard("Two", quenwick::test::WhiteboardTestCapture());
        QVERIFY(!model->exportBoardSet(QUrl("https://example.invalid/x.json")));
        QVERIFY(model->exportBoardSet(url));
        QCOMPARE(model->operationMessage(), QStringLiteral("Whiteboard set exported."));
        QFile file(url.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        // The set is named after the file, less its last suffix only: "route.v2.json" gives
        // "route.v2".
        QCOMPARE(root["name"].toString(), QStringLiteral("route.v2"));
        QCOMPARE(root["boards"].toArray().size(), 2);
        // Nothing is left of this file name once the suffix is gone, so the set takes a default
        // name instead.
        QVERIFY(model->exportBoardSet(QUrl::fromLocalFile(folder.filePath(".json"))));
        QFile bare(folder.filePath(".json"));
        QVERIFY(bare.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(bare.readAll()).object()["name"].toString(), QStringLiteral("Whiteboard set"));
    }

    void failedExportKeepsTheTarget()
    {
        QTemporaryDir folder;
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.2, 0.2);
        model->captureCurrentBoard("One", quenwick::test::WhiteboardTestCapture());
        // The folder "missing" does not exist and the export does not create it, so opening the
        // file fails.
        const QString target = folder.filePath("missing/set.json");
        QVERIFY(!model->exportBoardSet(QUrl::fromLocalFile(target)));
        // The message names the file it could not write, and why.
        QVERIFY2(model->operationMessage().startsWith(
                     QStringLiteral("The whiteboard set could not be opened for writing: %1 (").arg(target)),
                 qPrintable(model->operationMessage()));
    }

    void importAppendsWithNewIds()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("set.json");
        WhiteboardBoard neutral = quenwick::test::SampleWhiteboardBoard();
        // One drawing belongs to no map; the other is hidden and belongs to a map that is not
        // loaded. Together they show what an import fills in and what it leaves alone.
        neutral.mapKey.clear();
        WhiteboardBoard elsewhere = quenwick::test::SampleWhiteboardBoard();
        elsewhere.mapKey = "elsewhere";
        elsewhere.visible = false;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(SerializeWhiteboardBoardSet({neutral, elsewhere}, "Set"));
        // Closing writes out the buffered bytes, so the import finds the complete file.
        file.close();

        auto model = quenwick::test::ActiveWhiteboardOnMap();
        model->setCurrentMap(QString(), QString());
        // Only one of the two drawings needs a current map, yet neither is added: an import takes
        // the whole set or nothing.
        QVERIFY(!model->importBoardSet(QUrl::fromLocalFile(path)));
        QCOMPARE(model->operationMessage(), QStringLiteral("Load a map before importing map-neutral drawings."));
        QCOMPARE(model->boardCount(), 0);

        model->setCurrentMap("key", "Map");
        QVERIFY(model->importBoardSet(QUrl::fromLocalFile(path)));
        QCOMPARE(model->operationMessage(), QStringLiteral("Imported 2 drawing(s)."));
        QCOMPARE(model->boardCount(), 2);
        // The map-neutral drawing takes the key of the map loaded at the time of the import, while
        // the other keeps its own.
        QCOMPARE(model->boardRecords()[0].mapKey, QStringLiteral("key"));
        QVERIFY(model->boardRecords()[0].id != neutral.id);
        QCOMPARE(model->boardRecords()[1].mapKey, QStringLiteral("elsewhere"));
        QVERIFY(!model->boardRecords()[1].visible);
        // Importing selects nothing. Just the first drawing counts as visible, as the second is
        // switched off and lies on another map.
        QCOMPARE(model->selectedBoardIndex(), -1);
        QCOMPARE(model->visibleBoards().size(), 1);

        // Kept across a restart.
        WhiteboardModel restored;
        QCOMPARE(restored.boardCount(), 2);
    }

    void importRefusals()
    {
        QTemporaryDir folder;
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        const QString tooBig = QStringLiteral("Choose a valid whiteboard set smaller than 16 MB.");
        // A file that does not exist, an empty one and a folder all get the same message as one
        // that is too large.
        QVERIFY(!model->importBoardSet(QUrl::fromLocalFile(folder.filePath("none.json"))));
        QCOMPARE(model->operationMessage(), tooBig);
        QFile empty(folder.filePath("empty.json"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(!model->importBoardSet(QUrl::fromLocalFile(empty.fileName())));
        QCOMPARE(model->operationMessage(), tooBig);
        QVERIFY(!model->importBoardSet(QUrl::fromLocalFile(folder.path())));
        QCOMPARE(model->operationMessage(), tooBig);

        // A valid set padded to one byte over 16 MiB is refused; at exactly 16 MiB it is read.
        QByteArray document = SerializeWhiteboardBoardSet({quenwick::test::SampleWhiteboardBoard()}, "Set");
        // JSON ignores trailing white space, so the spaces change the size and nothing else. The
        // limit is 16 * 1024 * 1024 = 16777216 bytes, and it is inclusive.
        document.append(QByteArray(16 * 1024 * 1024 - document.size(), ' '));
        QFile exact(folder.filePath("exact.json"));
        QVERIFY(exact.open(QIODevice::WriteOnly));
        exact.write(document);
        exact.close();
        QVERIFY(model->importBoardSet(QUrl::fromLocalFile(exact.fileName())));
        QFile over(folder.filePath("over.json"));
        QVERIFY(over.open(QIODevice::WriteOnly));
        over.write(document + " ");
        over.close();
        QVERIFY(!model->importBoardSet(QUrl::fromLocalFile(over.fileName())));
        QCOMPARE(model->operationMessage(), tooBig);

        QFile broken(folder.filePath("broken.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // A proper JSON object of small size, so it passes the file checks and is refused by the
        // reader, whose message the model hands on.
        broken.write("{\"format\": 1}");
        broken.close();
        QVERIFY(!model->importBoardSet(QUrl::fromLocalFile(broken.fileName())));
        QCOMPARE(model->operationMessage(), QStringLiteral("The selected file is not a supported whiteboard set."));
        // Just the file of exactly 16 MiB added a drawing; the refused ones left the model as it
        // was.
        QCOMPARE(model->boardCount(), 1);
    }

    void importRespectsTheDrawingLimit()
    {
        QTemporaryDir folder;
        // The file is local to the lambda, and its destructor closes it on return, so the content
        // is on disk before the import opens the URL.
        const auto write = [&](const char* name, int count) {
            QFile file(folder.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(SerializeWhiteboardBoardSet(std::vector<WhiteboardBoard>(size_t(count), quenwick::test::SampleWhiteboardBoard()), "Set"));
            return QUrl::fromLocalFile(file.fileName());
        };
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        QVERIFY(model->importBoardSet(write("120.json", 120)));
        // 120 + 9 = 129 is one more than the limit of 128, and the set is refused whole instead of
        // being filled up to the limit. With 8 the total is exactly 128, which is allowed.
        QVERIFY(!model->importBoardSet(write("9.json", 9)));
        QCOMPARE(model->operationMessage(), QStringLiteral("The imported set exceeds the drawing limit."));
        QCOMPARE(model->boardCount(), 120);
        QVERIFY(model->importBoardSet(write("8.json", 8)));
        QCOMPARE(model->boardCount(), 128);
    }
};

QUENWICK_WHITEBOARD_TEST_MAIN(WhiteboardBoardSetTest)
#include "WhiteboardBoardSetTest.moc"

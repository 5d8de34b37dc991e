// Large board sets in the settings: what the import takes is stored in a
// form the next start restores, a list too large to restore is refused
// before anything is written, a stored set that does not restore is kept
// before anything replaces it, and a full disk changes nothing on it.
//
// The full disk is the test process's file size limit (a write past it
// takes what fits and then fails, as on a full disk), or, when
// QUENWICK_SMALL_DISK names a folder (a small tmpfs the runner mounted), the
// settings live there and the disk itself runs full.

#include "WhiteboardTestSupport.h"
#include "viewer/whiteboard/WhiteboardBoardSet.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using quenwick::viewer::SerializeWhiteboardBoardSet;
using quenwick::viewer::WhiteboardBoard;
using quenwick::viewer::WhiteboardDocumentForm;
using quenwick::viewer::WhiteboardModel;

namespace {

const QString kSettingsKey = QStringLiteral("whiteboards/boardsV2");

// One board on the test's map with `items` strokes of 16384 points each.
WhiteboardBoard LargeBoard(int items, double seed = 0.0)
{
    WhiteboardBoard board = quenwick::test::SampleWhiteboardBoard();
    board.mapKey = QStringLiteral("key");
    board.mapName = QStringLiteral("Map");
    board.items.clear();
    for (int item = 0; item < items; ++item) {
        quenwick::viewer::WhiteboardItem stroke;
        stroke.type = QStringLiteral("pen");
        stroke.x = 0.0;
        stroke.y = 0.0;
        stroke.width = 1.0;
        stroke.height = 1.0;
        stroke.color = QColor(QStringLiteral("#ff336699"));
        stroke.strokeWidth = 3.0;
        stroke.fontSize = 0.05;
        double value = 0.1234567890123 + seed + item * 0.001;
        for (int point = 0; point < 16384; ++point) {
            value = value * 1.61803398875 - double(int(value * 1.61803398875));
            stroke.points.append(QPointF(value, 1.0 - value));
        }
        board.items.append(stroke);
    }
    return board;
}

QByteArray SettingsFileBytes()
{
    QFile file(QSettings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A board-set file of its own, outside the settings' folder.
class SetFiles {
public:
    QUrl write(const QString& name, const std::vector<WhiteboardBoard>& boards,
               WhiteboardDocumentForm form = WhiteboardDocumentForm::Compact)
    {
        const QString path = folder_.filePath(name);
        QFile file(path);
        const QByteArray document = SerializeWhiteboardBoardSet(boards, name, form);
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()) {
            return {};
        }
        return QUrl::fromLocalFile(path);
    }
    QString path(const QString& name) const { return folder_.filePath(name); }

private:
    QTemporaryDir folder_;
};

// No file this process writes grows past `bytes` while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace

class WhiteboardStorageTest : public QObject {
    Q_OBJECT

private slots:
    void init() { quenwick::test::PrepareWhiteboardTest(); }

    // 5.2 MB compact, 19 MB indented: once stored indented, the next start
    // refused it and the next save lost every board.
    void aSetTheImportTakesIsRestoredAfterARestart()
    {
        SetFiles files;
        const std::vector<WhiteboardBoard> boards{LargeBoard(8)};
        QVERIFY(SerializeWhiteboardBoardSet(boards, "x").size() > quenwick::viewer::kWhiteboardMaximumBoardSetBytes);
        {
            auto model = quenwick::test::ActiveWhiteboardOnMap();
            QVERIFY(model->importBoardSet(files.write("large.json", boards)));
        }
        WhiteboardModel restarted;
        QCOMPARE(restarted.operationMessage(), QString());
        QCOMPARE(restarted.boardCount(), 1);
        QCOMPARE(restarted.boardRecords()[0].items.size(), 8);
        QCOMPARE(restarted.boardRecords()[0].items[7].points.size(), 16384);
    }

    void theExportOfALargeSetImportsAgain()
    {
        SetFiles files;
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        QVERIFY(model->importBoardSet(files.write("large.json", {LargeBoard(8)})));
        const QUrl exported = QUrl::fromLocalFile(files.path("exported.json"));
        QVERIFY(model->exportBoardSet(exported));
        QVERIFY(QFileInfo(exported.toLocalFile()).size() <= quenwick::viewer::kWhiteboardMaximumBoardSetBytes);
        QVERIFY(model->removeBoard(0));
        QVERIFY(model->importBoardSet(exported));
        QCOMPARE(model->boardRecords()[0].items.size(), 8);
        // A small set is still written for people to read.
        QVERIFY(model->removeBoard(0));
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.3, 0.3);
        QVERIFY(model->captureCurrentBoard(QStringLiteral("Small"), quenwick::test::WhiteboardTestCapture()) >= 0);
        QVERIFY(model->exportBoardSet(exported));
        QFile file(exported.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\n    \"boards\": ["));
    }

    void aListTooLargeToStoreIsRefusedBeforeAnythingIsWritten()
    {
        SetFiles files;
        const std::vector<WhiteboardBoard> first{LargeBoard(14)};
        const std::vector<WhiteboardBoard> second{LargeBoard(14, 0.5)};
        const qsizetype each = SerializeWhiteboardBoardSet(first, "x", WhiteboardDocumentForm::Compact).size();
        QVERIFY(each <= quenwick::viewer::kWhiteboardMaximumBoardSetBytes);
        QVERIFY(2 * each > quenwick::viewer::kWhiteboardMaximumBoardSetBytes);
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        QVERIFY(model->importBoardSet(files.write("first.json", first)));
        const QByteArray stored = SettingsFileBytes();
        QVERIFY(!model->importBoardSet(files.write("second.json", second)));
        QCOMPARE(model->operationMessage(),
                 QStringLiteral("Whiteboards could not be persisted: together the drawings would take more than 16 MB."));
        QCOMPARE(model->boardCount(), 1);
        QCOMPARE(SettingsFileBytes(), stored);
    }

    void aStoredSetThatFailsToRestoreIsKeptBeforeTheNextChange_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << QByteArray("{\"boards\": [") << "The selected file is not valid JSON.";
        QTest::newRow("over 16 MiB")
            << SerializeWhiteboardBoardSet({LargeBoard(8)}, "Persistent whiteboards")
            << "The stored whiteboard set is larger than 16 MB.";
    }

    void aStoredSetThatFailsToRestoreIsKeptBeforeTheNextChange()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, reason);
        {
            QSettings settings;
            settings.setValue(kSettingsKey, stored);
        }
        const QString kept = QFileInfo(QSettings().fileName()).absoluteDir().filePath("unrestored-whiteboards.json");
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        QCOMPARE(model->boardCount(), 0);
        QCOMPARE(model->operationMessage(),
                 QStringLiteral("Saved whiteboards could not be restored: %1 The next change of the drawings keeps "
                                "the saved set in %2.")
                     .arg(reason, QDir::toNativeSeparators(kept)));
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.3, 0.3);
        QVERIFY(model->captureCurrentBoard(QStringLiteral("New"), quenwick::test::WhiteboardTestCapture()) >= 0);
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
        QFile::remove(kept);
        WhiteboardModel restarted;
        QCOMPARE(restarted.boardCount(), 1);
    }

    void aFullDiskChangesNothingOnIt()
    {
        const QString smallDisk = qEnvironmentVariable("QUENWICK_SMALL_DISK");
        if (!smallDisk.isEmpty()) {
            QSettings::setPath(QSettings::defaultFormat(), QSettings::UserScope, smallDisk);
        }
        SetFiles files;
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        // About 3 MB stored: on 8 MB, a second such import cannot be
        // written beside the first.
        QVERIFY(model->importBoardSet(files.write("first.json", {LargeBoard(4)})));
        const QByteArray before = SettingsFileBytes();
        QVERIFY(before.size() > 2'000'000);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (smallDisk.isEmpty()) {
                limit = std::make_unique<FileSizeLimit>(rlim_t(before.size()) + (1 << 20));
            }
            QVERIFY(!model->importBoardSet(files.write("second.json", {LargeBoard(4, 0.5)})));
        }
        QCOMPARE(model->operationMessage(), QStringLiteral("Whiteboards could not be persisted."));
        QCOMPARE(model->boardCount(), 1);
        QCOMPARE(SettingsFileBytes(), before);
        QCOMPARE(QFileInfo(QSettings().fileName()).absoluteDir().entryList(QDir::Files),
                 QStringList{QFileInfo(QSettings().fileName()).fileName()});
        // The refused list is not written by a later save either.
        QVERIFY(model->setBoardVisible(0, false));
        WhiteboardModel restarted;
        QCOMPARE(restarted.boardCount(), 1);
        QVERIFY(!restarted.boardRecords()[0].visible);
    }
};

QUENWICK_WHITEBOARD_TEST_MAIN(WhiteboardStorageTest)

#include "WhiteboardStorageTest.moc"

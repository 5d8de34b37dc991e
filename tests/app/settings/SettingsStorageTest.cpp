// Where the settings live: a settings file that is no regular file, or is
// larger than any the program writes, is never opened; the run starts from
// the defaults, says why, and leaves the file as it was.

#include "app/settings/SettingsStorage.h"
#include "harness/AppTestCase.h"
#include "harness/ControllerFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

#include <sys/stat.h>

namespace settings_storage_test {

using namespace quenwick::app;

enum class Kind { Fifo, Directory, Oversized };

}  // namespace settings_storage_test

// This macro has to stand at global scope, which is why the namespace closes and opens again
// around it. It lets Kind be a column of test data.
Q_DECLARE_METATYPE(settings_storage_test::Kind)

namespace settings_storage_test {

bool make(Kind kind, const QString& path)
{
    // The parent folder comes first: neither mkfifo nor opening a file creates it.
    QDir().mkpath(QFileInfo(path).path());
    switch (kind) {
    case Kind::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Kind::Directory:
        return QDir().mkpath(path);
    case Kind::Oversized: {
        // Sparse: it takes no room on the disk.
        QFile file(path);
        // 256 shifted by 20 is 268435456 bytes, or 256 MiB; the added byte puts the file just past
        // it.
        return file.open(QIODevice::WriteOnly) && file.resize((qint64{256} << 20) + 1);
    }
    }
    return false;
}

bool unchanged(Kind kind, const QString& path)
{
    const QFileInfo info(path);
    struct stat status {};
    switch (kind) {
    case Kind::Fifo:
        // lstat looks at the path without opening it, as opening a FIFO to read would wait for a
        // writer.
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
    case Kind::Directory:
        // A directory must also still be empty, so a file put inside it counts as a change.
        return info.isDir() && QDir(path).isEmpty();
    case Kind::Oversized:
        return info.isFile() && info.size() == (qint64{256} << 20) + 1;
    }
    return false;
}

// Removes the file at the end of the test function, whatever it ends with.
struct Removed {
    QString path;
    ~Removed()
    {
        // QFile::remove does not delete directories, so they take the recursive way.
        if (QFileInfo(path).isDir()) {
            QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
};

class SettingsStorageTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void anUnusableSettingsFileIsLeftAlone_data()
    {
        QTest::addColumn<Kind>("kind");
        // An index into ApplicationSettingsFiles(), so a row can spoil either the first file or
        // the second.
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a FIFO") << Kind::Fifo << 0 << "is not a regular file";
        QTest::newRow("the organisation's FIFO") << Kind::Fifo << 1 << "is not a regular file";
        QTest::newRow("a directory") << Kind::Directory << 0 << "is not a regular file";
        QTest::newRow("over 256 MiB") << Kind::Oversized << 0 << "is larger than any this program writes";
    }

    void anUnusableSettingsFileIsLeftAlone()
    {
        QFETCH(Kind, kind);
        QFETCH(int, file);
        QFETCH(QString, problem);
        const QString path = ApplicationSettingsFiles().at(file);
        // Set up before the file is made, so it also cleans up when a check below returns early.
        // The path is one the program itself looks at, and what stayed there would meet the next
        // row.
        const Removed removed{path};
        QVERIFY(make(kind, path));
        const QString notice = InstallApplicationSettings();
        const QString expected = QStringLiteral("The settings file %1 %2. The window starts with the default "
                                                "settings and keeps nothing of this run; the file is left as it is.")
                                     .arg(QDir::toNativeSeparators(path), problem);
        // Going on would block on a FIFO.
        QCOMPARE(notice, expected);
        {
            // The controller lives in this block, so it is gone before its setting is read back
            // below. The value 7010 is set through it to give the run something to store.
            SearchControllerServices services;
            services.fileChooser = std::make_shared<quenwick::test::ScriptedFileChooser>();
            services.discoveryCandidates = QStringList();
            services.startupNotice = notice;
            SearchController controller(std::move(services));
            QCOMPARE(controller.statusText(), notice);
            controller.setSimulationHorizonMs(QStringLiteral("7010"));
        }
        // The run's settings are kept, elsewhere.
        QCOMPARE(QSettings().value("search/simulationHorizonMs").toString(), QStringLiteral("7010"));
        // The settings in use must lie outside the refused file's folder, not just under another
        // name in it.
        QVERIFY(!QSettings().fileName().startsWith(QFileInfo(path).path()));
        QVERIFY(unchanged(kind, path));
    }

    // The counterpart to the refusals: a small ordinary file gives an empty notice, so the checks
    // do not turn away usable settings.
    void regularFilesPass()
    {
        const QString path = ApplicationSettingsFiles().first();
        const Removed removed{path};
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("[search]\nsimulationHorizonMs=7000\n") > 0);
        file.close();
        QCOMPARE(InstallApplicationSettings(), QString());
    }
};

QUENWICK_APP_TEST(SettingsStorageTest)

}  // namespace settings_storage_test

#include "SettingsStorageTest.moc"

// Finding the Packs directory on temporary trees shaped like the places the
// game installs to: Steam libraries named by Steam's library list, Proton
// and Wine prefixes, volume roots; and the controller's one suggestion.

#include "app/discovery/PacksDirectoryDiscovery.h"
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"
#include "harness/ControllerFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>

namespace packs_directory_discovery_test {

using namespace quenwick::app;
using namespace quenwick::test;

// Creates the missing parent folders first, because QFile::open does not make them. A file already
// there is cut back to the single byte.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("x");
    }
}

// A Packs folder with its key catalog; returns its canonical path.
QString makePacks(const QString& path)
{
    // The catalog has to exist before the next line: canonicalFilePath returns an empty string for
    // a path that is not there. The canonical form also resolves links, so the result compares
    // equal even when the temporary folder itself is reached through one.
    touch(QDir(path).filePath("packlist.dat"));
    return QFileInfo(path).canonicalFilePath();
}

QString find(const QStringList& candidates)
{
    // A fresh budget with the default limits for each walk, so time and reads spent by one call do
    // not count against the next.
    DiscoveryBudget budget;
    return FindFirstPacksDirectory(candidates, budget);
}

QString discover(const PacksDiscoveryEnvironment& environment)
{
    return find(BuildPacksDirectoryCandidates(environment));
}

class PacksDirectoryDiscoveryTest : public AppTestCase {
    Q_OBJECT

private slots:
    void whatMakesAPacksDirectory()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        makePacks(dir.filePath("catalog"));
        // Here packlist.dat is a folder, made by mkpath, and it still marks its parent as a Packs
        // directory. Without a catalog the pak files decide: the one in "one" is not enough, while
        // "two" passes with a second whose extension is in capitals.
        QDir().mkpath(dir.filePath("catalog folder/packlist.dat"));
        touch(dir.filePath("one/Vudiriz.pak"));
        touch(dir.filePath("two/Vudiriz.pak"));
        touch(dir.filePath("two/Vehicles.PAK"));
        QVERIFY(IsPacksDirectory(dir.filePath("catalog")));
        QVERIFY(IsPacksDirectory(dir.filePath("catalog folder")));
        QVERIFY(!IsPacksDirectory(dir.filePath("one")));
        QVERIFY(IsPacksDirectory(dir.filePath("two")));
        QVERIFY(!IsPacksDirectory(dir.filePath("missing")));
        QVERIFY(!IsPacksDirectory(dir.filePath("one/Vudiriz.pak")));
        QVERIFY(IsPacksDirectory(AppSearchGame::get().packsDirectory()));
    }

    void aLibraryAndAVolumeGiveTheirCandidates()
    {
        QStringList library;
        AppendSteamLibraryCandidates(library, "/games");
        // The first and last entries pin the order within a library: the game's own folder under
        // common comes first, the Proton prefixes last. The * stands for any prefix name and is
        // resolved only during the walk.
        QCOMPARE(library.size(), 12);
        QCOMPARE(library.first(), QStringLiteral("/games/steamapps/common/TalvoriRacing/Packs"));
        QCOMPARE(library.last(),
                 QStringLiteral("/games/steamapps/compatdata/*/pfx/drive_c/Program Files/TalvoriRacingOpen/Packs"));
        PacksDiscoveryEnvironment environment;
        environment.volumeRoots = {"/volume"};
        const QStringList candidates = BuildPacksDirectoryCandidates(environment);
        // Two libraries (the root and its SteamLibrary folder) and the Wine
        // prefixes of its Games folder.
        QCOMPARE(candidates.filter("/volume").size(), 12 + 12 + 8);
        QCOMPARE(candidates.first(), QStringLiteral("C:/Games/TalvoriRacing/Packs"));
        // Unset program-files variables name no folder, not even the working directory's "Steam".
        QVERIFY(std::none_of(candidates.cbegin(), candidates.cend(),
                             [](const QString& candidate) { return candidate.startsWith("Steam/"); }));
        // With an empty variable, a joined path would be the relative "Steam", which exists once
        // this folder is made. The list has to come out the same with and without it.
        QDir().mkpath(QDir::current().filePath("Steam"));
        QCOMPARE(BuildPacksDirectoryCandidates(environment), candidates);
        QDir::current().rmdir("Steam");
    }

    void theLibraryListNamesFurtherLibraries()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        const QString steam = dir.filePath("home/.steam/steam");
        // The three library folders are really created, since a listed path that does not exist is
        // left out of the result.
        QDir().mkpath(dir.filePath("library one"));
        QDir().mkpath(dir.filePath("older"));
        QDir().mkpath(dir.filePath("back\\slash"));
        // Used here for the steamapps folder it creates; the open below truncates the placeholder
        // byte away.
        touch(QDir(steam).filePath("steamapps/libraryfolders.vdf"));
        QFile list(QDir(steam).filePath("steamapps/libraryfolders.vdf"));
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Three ways of naming a library in one list: a "path" inside a numbered block, a number
        // whose value is the path itself, and a bare "path". The third is written with two
        // backslashes, which are read back as one. The "contentid" entry has a number as its value
        // and must not be taken for a library.
        list.write(QStringLiteral("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"%1\"\n\t\t\"label\"\t\t\"\"\n\t}\n"
                                  "\t\"1\"\t\t\"%2\"\n\t\t\"path\"\t\t\"%3\"\n\t\"contentid\"\t\t\"123\"\n}\n")
                       .arg(dir.filePath("library one"), dir.filePath("older"),
                            dir.filePath("back\\\\slash"))
                       .toUtf8());
        list.close();
        QCOMPARE(SteamLibraryFolders(steam),
                 (QStringList{dir.filePath("library one"), dir.filePath("older"), dir.filePath("back\\slash")}));

        const QString packs = makePacks(dir.filePath("older/steamapps/common/Talvori Racing Open/Packs"));
        // Only the home folder is set. The game lies in the second listed library, so it is found
        // only if the walk goes from the home folder to Steam, reads the list there and follows it
        // to "older".
        PacksDiscoveryEnvironment environment;
        environment.homeDirectory = dir.filePath("home");
        QCOMPARE(discover(environment), packs);
    }

    void aDamagedLibraryListGivesWhatItCanRead()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        QDir().mkpath(dir.filePath("good"));
        QDir().mkpath(dir.filePath("late"));
        const QString listPath = dir.filePath("steam/steamapps/libraryfolders.vdf");
        touch(listPath);
        QFile list(listPath);
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The explicit length keeps the leading zero byte, which would otherwise end the string.
        // The 300 backslashes are followed by a line end instead of a closing quote, and the good
        // path on the next line must still be read.
        list.write(QByteArray("\x00\xff\xfe", 3) + "\"path\" \"" + QByteArray(300, '\\') + "\n");
        list.write(QStringLiteral("\"path\" \"%1\"\n\"path\" \"%1/missing\"\n\"path\" \"unterminated\n")
                       .arg(dir.filePath("good"))
                       .toUtf8());
        // Nothing past the first mebibyte is read.
        list.write(QByteArray(1 << 20, ' '));
        // This folder exists and its line is well formed, so only its place behind 1 << 20 =
        // 1048576 spaces keeps it out of the result.
        list.write(QStringLiteral("\n\"path\" \"%1\"\n").arg(dir.filePath("late")).toUtf8());
        list.close();
        QCOMPARE(SteamLibraryFolders(dir.filePath("steam")), QStringList{dir.filePath("good")});
        QCOMPARE(SteamLibraryFolders(dir.filePath("no steam here")), QStringList());
    }

    void theFirstProtonPrefixByNameWins()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        const QString library = dir.filePath("home/.local/share/Steam");
        // The prefix 2000 is made before 1000, so a walk in order of creation would give the wrong
        // one. By name the entries are 0000, 1000, 2000: the first is a plain file and is passed
        // over, and 1000 wins.
        makePacks(library + "/steamapps/compatdata/2000/pfx/drive_c/Program Files/TalvoriRacing/Packs");
        const QString first =
            makePacks(library + "/steamapps/compatdata/1000/pfx/drive_c/Program Files/TalvoriRacing/Packs");
        // A file is no prefix.
        touch(library + "/steamapps/compatdata/0000");
        PacksDiscoveryEnvironment environment;
        environment.homeDirectory = dir.filePath("home");
        QCOMPARE(discover(environment), first);
    }

    void aWinePrefixAndAVolumeRoot()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        const QString wine = makePacks(dir.filePath("home/.wine/drive_c/Program Files/Talvori Racing/Packs"));
        PacksDiscoveryEnvironment environment;
        environment.homeDirectory = dir.filePath("home");
        QCOMPARE(discover(environment), wine);

        // The prefix folder "racing" is a free name: any folder under the volume's Games may be a
        // prefix. The home prefix stays in place, so both are found and the order decides.
        const QString onVolume =
            makePacks(dir.filePath("volume/Games/racing/drive_c/Program Files (x86)/TalvoriRacingOpen/Packs"));
        environment.volumeRoots = {dir.filePath("volume")};
        // Volumes come before the home folder's places.
        QCOMPARE(discover(environment), onVolume);
    }

    void aLinkedDirectoryIsReportedAtItsTarget()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        const QString packs = makePacks(dir.filePath("real/Packs"));
        QDir().mkpath(dir.filePath("lib/steamapps/common"));
        // The candidate path runs through the link, yet the result is the path under "real", as
        // makePacks returned it.
        QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("lib/steamapps/common/TalvoriRacing")));
        QStringList candidates;
        AppendSteamLibraryCandidates(candidates, dir.filePath("lib"));
        QCOMPARE(find(candidates), packs);
    }

    void candidatesThatNameNoPlace_data()
    {
        // The test below runs once for each row, with the row's text as its candidate.
        QTest::addColumn<QString>("candidate");
        QTest::newRow("relative") << "Packs";
        QTest::newRow("drive without slash") << "C:Packs";
        QTest::newRow("server only") << "//server";
        QTest::newRow("share that is not there") << "//server/share/Packs";
    }

    void candidatesThatNameNoPlace()
    {
        QFETCH(QString, candidate);
        const QString working = QDir::currentPath();
        QTemporaryDir root;
        // A Packs folder that would qualify lies in the working directory, so "Packs" or "C:Packs"
        // would be found if it were resolved against that directory.
        makePacks(QDir(root.path()).filePath("Packs"));
        QDir::setCurrent(root.path());
        const QString found = find({candidate});
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave later tests in a folder that is about to be removed.
        QDir::setCurrent(working);
        QCOMPARE(found, QString());
    }

    void theWalkEndsWhenCancelledOrOutOfTime()
    {
        QTemporaryDir root;
        const QString packs = makePacks(QDir(root.path()).filePath("Packs"));
        // The budget takes the flag by address, so the flag is declared first and outlives it. The
        // same good candidate is used four times; the first three budgets each run out in a
        // different way, by the flag, by zero seconds and by a single read, and the last shows
        // that the folder itself is found.
        std::atomic<bool> cancelled{true};
        DiscoveryBudget cancelledBudget(&cancelled);
        QCOMPARE(FindFirstPacksDirectory({packs}, cancelledBudget), QString());
        DiscoveryBudget noTime(nullptr, std::chrono::seconds(0));
        QCOMPARE(FindFirstPacksDirectory({packs}, noTime), QString());
        DiscoveryBudget fewReads(nullptr, std::chrono::seconds(10), 1);
        QCOMPARE(FindFirstPacksDirectory({packs}, fewReads), QString());
        DiscoveryBudget enough;
        QCOMPARE(FindFirstPacksDirectory({packs}, enough), packs);
    }

    void theControllerOffersWhatItFinds()
    {
        const AppSearchGame& game = AppSearchGame::get();
        // Blanks are no directory: discovery still runs.
        QSettings().setValue("paths/packsDirectory", "  ");
        const auto controller = makeController(std::make_shared<ScriptedFileChooser>(),
                                               {"/nowhere/Packs", game.packsDirectory()});
        QSignalSpy suggested(controller.get(), &SearchController::autoDetectedPacksDirectoryChanged);
        // The spy is attached after construction, so the suggestion has to arrive while events are
        // processed here. The first candidate does not exist and is skipped.
        QVERIFY(suggested.wait(10000));
        QCOMPARE(controller->autoDetectedPacksDirectory(), QFileInfo(game.packsDirectory()).canonicalFilePath());
        // The suggestion is only offered: the stored blanks stay as they were.
        QCOMPARE(controller->packsDirectory(), QStringLiteral("  "));
    }

    void aPacksDirectorySetFirstTakesNoSuggestion()
    {
        const AppSearchGame& game = AppSearchGame::get();
        const auto controller = makeController(std::make_shared<ScriptedFileChooser>(), {game.packsDirectory()});
        // Set before any events are processed, so the choice is in place before a suggestion could
        // be delivered.
        controller->setPacksDirectory(game.packsDirectory());
        QSignalSpy suggested(controller.get(), &SearchController::autoDetectedPacksDirectoryChanged);
        // Absence can only be watched for a limited time; the empty value below also covers a
        // signal sent before the spy was attached.
        QVERIFY(!suggested.wait(300));
        QCOMPARE(controller->autoDetectedPacksDirectory(), QString());
    }
};

QUENWICK_APP_TEST(PacksDirectoryDiscoveryTest)

}  // namespace packs_directory_discovery_test

#include "PacksDirectoryDiscoveryTest.moc"

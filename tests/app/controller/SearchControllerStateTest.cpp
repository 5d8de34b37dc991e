// The controller's persisted state and its QML surface: what a first start
// loads and writes, what each setter stores, writes and announces, the base
// script's undo history, the evaluation targets kept in step with the target
// models, and the palette.

#include "app/controller/ApplicationPalette.h"
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"
#include "harness/ControllerFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <thread>

#include <sys/stat.h>

namespace search_controller_state_test {

using namespace quenwick::app;
using namespace quenwick::test;

// Checks what the controller loads, stores and announces, with the default QSettings store as the
// meeting point between test and controller. A controller reads the store when it is made, so a
// test plants values with store() first and then calls makeController(); stored() and
// storedSettings() read back what was written. Some writes wait for a pause or for the
// controller's destruction, which is why several tests put a controller in a block of its own
// before they look at the store. A SignalRecorder attached after the setup lists the signals in
// order, so an empty list means that a call announced nothing.
QVariantMap storedSettings()
{
    const QSettings settings;
    QVariantMap all;
    for (const QString& key : settings.allKeys()) {
        all.insert(key, settings.value(key));
    }
    return all;
}

// The local QSettings is destroyed on return, which writes the value out. Call this before
// makeController(), since a controller already made has done its loading.
void store(const char* key, const QVariant& value)
{
    QSettings settings;
    settings.setValue(key, value);
}

// A missing key gives an invalid QVariant, whose text is empty just like that of a stored empty
// string. Tests that care about absence ask contains() instead.
QVariant stored(const char* key)
{
    return QSettings().value(key);
}

// The slots count on an empty store at their start: the first one compares the list of all keys
// with an empty list.
class SearchControllerStateTest : public AppTestCase {
    Q_OBJECT

private slots:
    // Pins each default by value, so a changed default has to be changed here too. With nothing
    // set, validation asks for the Packs directory first.
    void firstStartLoadsDefaultsAndWritesNothing()
    {
        auto controller = makeController();
        QCOMPARE(controller->packsDirectory(), QString());
        QCOMPARE(controller->replayPath(), QString());
        QCOMPARE(controller->baseInputScript(), QString());
        QCOMPARE(controller->conditionScript(), QString());
        QCOMPARE(controller->simulationHorizonMs(), QStringLiteral("6000"));
        // The default worker count depends on the machine, so the expected text goes through the
        // same clamp instead of being a fixed number.
        QCOMPARE(controller->cpuWorkerCount(),
                 QString::number(clampedHardwareConcurrency(std::thread::hardware_concurrency())));
        QCOMPARE(controller->cudaParallelSampleCount(), QStringLiteral("256"));
        QVERIFY(!controller->cudaCalibrationEnabled());
        QVERIFY(controller->cudaSessionSpecializationEnabled());
        QVERIFY(controller->randomizeSeedsOnStart());
        QVERIFY(!controller->drawTargetsThroughBlocks());
        QVERIFY(!controller->darkMode());
        QCOMPARE(controller->simulationBackendId(), QStringLiteral("reference"));
        QCOMPARE(controller->statusText(), QStringLiteral("Ready"));
        QCOMPARE(controller->validationMessage(), QStringLiteral("Select a Packs directory."));
        QVERIFY(!controller->canStart());
        QCOMPARE(controller->simulationBackendOptions().size(), 4);

        // The defaults live in memory until the user changes something, and
        // closing writes nothing either.
        QCOMPARE(QSettings().allKeys(), QStringList());
        // Destruction is when a pending script edit gets written. Nothing is pending here, so the
        // store must still be empty afterwards.
        controller.reset();
        QCOMPARE(QSettings().allKeys(), QStringList());
    }

    // The standard lets hardware_concurrency() return 0 when the count is unknown, and that
    // becomes 1 so that there is a worker at all. 8 passes through unchanged, and 512 is cut to
    // the upper limit of 256.
    void hardwareConcurrencyIsClamped()
    {
        QCOMPARE(clampedHardwareConcurrency(0), 1u);
        QCOMPARE(clampedHardwareConcurrency(8), 8u);
        QCOMPARE(clampedHardwareConcurrency(512), 256u);
    }

    void everySettingPersistsAcrossControllers()
    {
        QTemporaryDir folder;
        {
            // The block ends this controller before the next one loads. The base script is written
            // only after a pause or at exit, so a second controller made while this one lived
            // could miss it.
            const auto controller = makeController();
            controller->setPacksDirectory(folder.path());
            controller->setReplayPath(folder.filePath("run.Replay.Gbx"));
            controller->setBaseInputScript("0.00 press up\n");
            controller->setSimulationBackendId("multi-threaded-cpu");
            controller->setSimulationHorizonMs("7000");
            controller->setConditionScript("kmh(car.speed) > 10");
            controller->setCpuWorkerCount("3");
            controller->setCudaParallelSampleCount("512");
            // Each switch is set to the opposite of its default, so a value that was not stored,
            // or not loaded, shows up as the default after the reload.
            controller->setCudaCalibrationEnabled(true);
            controller->setCudaSessionSpecializationEnabled(false);
            controller->setRandomizeSeedsOnStart(false);
            controller->setDrawTargetsThroughBlocks(true);
            controller->setDarkMode(true);
        }
        const auto reloaded = makeController();
        QCOMPARE(reloaded->packsDirectory(), folder.path());
        QCOMPARE(reloaded->replayPath(), folder.filePath("run.Replay.Gbx"));
        QCOMPARE(reloaded->baseInputScript(), QStringLiteral("0.00 press up\n"));
        QCOMPARE(reloaded->simulationBackendId(), QStringLiteral("multi-threaded-cpu"));
        QCOMPARE(reloaded->simulationHorizonMs(), QStringLiteral("7000"));
        QCOMPARE(reloaded->conditionScript(), QStringLiteral("kmh(car.speed) > 10"));
        QCOMPARE(reloaded->cpuWorkerCount(), QStringLiteral("3"));
        QCOMPARE(reloaded->cudaParallelSampleCount(), QStringLiteral("512"));
        QVERIFY(reloaded->cudaCalibrationEnabled());
        QVERIFY(!reloaded->cudaSessionSpecializationEnabled());
        QVERIFY(!reloaded->randomizeSeedsOnStart());
        QVERIFY(reloaded->drawTargetsThroughBlocks());
        QVERIFY(reloaded->darkMode());
    }

    void storedValuesLoadAsTyped_data()
    {
        // The first column is what the store holds, the second what the controller reports after
        // loading it. Only an exact id is taken; other spellings fall back to the reference
        // backend.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("loadedBackend");
        QTest::newRow("exact") << "cuda" << "cuda";
        QTest::newRow("other case") << "CUDA" << "reference";
        QTest::newRow("unknown") << "gpu" << "reference";
    }

    void storedValuesLoadAsTyped()
    {
        QFETCH(QString, backend);
        QFETCH(QString, loadedBackend);
        store("selection/simulationBackend", backend);
        // Neither number would do for a search or as a detected default: 6005 fails validation,
        // and 999 is above the 256 that detected worker counts are clamped to. Both must still
        // load as the text they are, since judging them is left to validation.
        store("search/simulationHorizonMs", "6005");
        store("backends/cpu/workerCount", "999");
        const auto controller = makeController();
        QCOMPARE(controller->simulationBackendId(), loadedBackend);
        // A backend this version lacks stays stored as it was.
        QCOMPARE(stored("selection/simulationBackend").toString(), backend);
        QCOMPARE(controller->simulationHorizonMs(), QStringLiteral("6005"));
        QCOMPARE(controller->cpuWorkerCount(), QStringLiteral("999"));
    }

    void aMalformedStoredScriptKeepsTheSearchFromStarting()
    {
        const AppSearchGame& game = AppSearchGame::get();
        // With both paths in place, the script is the only thing left to complain about. Without
        // them the validation message would ask for the Packs directory first.
        store("paths/packsDirectory", game.packsDirectory());
        store("paths/replayPath", game.replayPath());
        store("inputs/baseScript", "0.00 press up\n0.005 steer 10\n");
        const auto controller = makeController();
        // A script that does not parse is loaded all the same, so the user can see and mend it;
        // only the start is held back.
        QCOMPARE(controller->baseInputScript(), QStringLiteral("0.00 press up\n0.005 steer 10\n"));
        // Errors name the line, counted from 1: the first line is well formed, the second is not.
        QVERIFY(controller->baseInputScriptError().startsWith("Line 2: "));
        QCOMPARE(controller->validationMessage(), controller->baseInputScriptError());
        QVERIFY(!controller->canStart());
    }

    // The latest time a search's timeline holds passes; one tick later is
    // refused here rather than when the search starts.
    void aScriptTimePastTheSimulationClockIsRefusedBeforeStart()
    {
        const AppSearchGame& game = AppSearchGame::get();
        store("paths/packsDirectory", game.packsDirectory());
        store("paths/replayPath", game.replayPath());
        const auto controller = makeController();
        // The two scripts differ by 0.01 s in one number. That the first gives no error shows that
        // the second is refused for its time and not for its form.
        controller->setBaseInputScript(QStringLiteral("0.00 press up\n2147383.63 rel up\n"));
        QCOMPARE(controller->baseInputScriptError(), QString());
        controller->setBaseInputScript(QStringLiteral("0.00 press up\n2147383.64 rel up\n"));
        QCOMPARE(controller->baseInputScriptError(),
                 QStringLiteral("Line 2: input time 2147383.64 s cannot be represented on the simulation timeline."));
        QCOMPARE(controller->validationMessage(), controller->baseInputScriptError());
        QVERIFY(!controller->canStart());
    }

    // Entries that fail the models' checks, a document of another version
    // and entries past a limit: one status names them all, and every stored
    // document stays as it was.
    void storedTargetsLeftOutAreNamedInTheStatus()
    {
        // Only the first entry is usable. The centre 1e308 is a finite double but far beyond the
        // range of a float, and the last box has a negative size, which makes the two cuboids
        // named in the status.
        const QByteArray cuboids = R"({"version":1,"selectedId":"","targets":[)"
                                   R"({"id":"a","name":"A","center":[0,0,0],"size":[1,1,1]},)"
                                   R"({"id":"b","name":"B","center":[1e308,0,0],"size":[1,1,1]},)"
                                   R"({"id":"c","name":"C","center":[0,0,0],"size":[-1,1,1]}]})";
        // The version is 2 where the other documents have 1, so the document is refused as a
        // whole. The status therefore names the list and gives no count of entries.
        const QByteArray customVolumes = R"({"version":2,"targets":[]})";
        QJsonArray poses;
        // 258 poses against a limit of 256 leave 2 over, the number the status must give.
        for (int index = 0; index < 258; ++index) {
            poses.append(QJsonObject{{"id", QString::number(index)}, {"name", "P"},
                                     {"position", QJsonArray{0, 0, 0}}, {"rotation", QJsonArray{0, 0, 0}}});
        }
        const QByteArray poseDocument =
            QJsonDocument(QJsonObject{{"version", 1}, {"selectedId", "0"}, {"targets", poses}}).toJson();
        store("targets/cuboids", cuboids);
        store("targets/customVolumes", customVolumes);
        store("targets/poses", poseDocument);
        const auto controller = makeController();
        // The three reasons share one status, joined in the order cuboids, custom volumes, poses.
        // The whole text is compared, so wording and order are both fixed here.
        QCOMPARE(controller->statusText(),
                 QStringLiteral("Stored targets left out: 2 cuboids that could not be read; the custom volumes "
                                "(stored in a form this version does not read); 2 car poses beyond the limit of "
                                "256. They stay stored as they are until that list is edited."));
        // The bytes are compared and not the parsed targets. If loading wrote the shortened lists
        // back, the entries left out would be lost for good.
        QCOMPARE(stored("targets/cuboids").toByteArray(), cuboids);
        QCOMPARE(stored("targets/customVolumes").toByteArray(), customVolumes);
        QCOMPARE(stored("targets/poses").toByteArray(), poseDocument);
    }

    // Beyond the bound every script reader has, a script is refused when set
    // and left stored, unloaded, when read: the window never holds one.
    void scriptsBeyondTheBoundAreRefused()
    {
        // A comment line of exactly the permitted size: one '#' and the bound less one letters.
        // All of it is ASCII, so characters and UTF-8 bytes count the same, and one more letter
        // makes the smallest script that is too large.
        const QString largest = QStringLiteral("#") + QString(qsizetype(quenwick::kMaximumInputScriptBytes) - 1, u'a');
        const QString tooLarge = largest + u'a';
        {
            const auto controller = makeController();
            QSignalSpy baseChanges(controller.get(), &SearchController::baseInputScriptChanged);
            controller->setBaseInputScript(tooLarge);
            QCOMPARE(controller->baseInputScript(), QString());
            // The text did not change, yet the signal comes once. A QML editor bound to the
            // property then reads the kept script back in place of the refused one.
            QCOMPARE(baseChanges.count(), 1);
            QCOMPARE(controller->statusText(),
                     QStringLiteral("The base input script was not changed: it would be larger than 16 MiB, the most "
                                    "a script may hold."));
            controller->setConditionScript(tooLarge);
            QCOMPARE(controller->conditionScript(), QString());
            QVERIFY(controller->statusText().startsWith("The condition script was not changed"));
            // The bound is inclusive: a script of exactly that size is accepted.
            controller->setConditionScript(largest);
            QCOMPARE(controller->conditionScript().size(), largest.size());
        }
        // Written straight to the store, because the setters would refuse this text. The
        // controller above is gone by now, so its writes at exit cannot replace what is planted
        // here.
        store("inputs/baseScript", tooLarge);
        store("search/conditionScript", tooLarge);
        {
            const auto controller = makeController();
            QCOMPARE(controller->baseInputScript(), QString());
            QCOMPARE(controller->conditionScript(), QString());
            QCOMPARE(controller->statusText(),
                     QStringLiteral("The stored base input script is larger than 16 MiB, the most a script may hold: "
                                    "it was not loaded, and stays stored until the script is edited. The stored "
                                    "condition script is larger than 16 MiB, the most a script may hold: it was not "
                                    "loaded, and stays stored until the script is edited."));
        }
        // The second controller has come and gone without touching the oversized texts, as its
        // status promised.
        QCOMPARE(stored("inputs/baseScript").toString().size(), tooLarge.size());
        QCOMPARE(stored("search/conditionScript").toString().size(), tooLarge.size());
    }

    // A write rewrites the whole file (a large one takes seconds), so a
    // start and an exit that change nothing write nothing.
    void aStartOnStoredSettingsRewritesNothing_data()
    {
        QTest::addColumn<bool>("writtenByTheWindow");
        QTest::newRow("written by the window") << true;
        // No defaults, a target not in normalised form, and a selected
        // target whose values the store does not hold.
        QTest::newRow("scripts and targets only") << false;
    }

    void aStartOnStoredSettingsRewritesNothing()
    {
        // Prepares a store in one of two ways, notes the file's bytes, inode and time stamp, lets
        // a controller start and exit, and compares all three.
        QFETCH(bool, writtenByTheWindow);
        if (writtenByTheWindow) {
            // This controller must be destroyed before the file is read below, since the pending
            // script is written at exit and would otherwise change the file during the comparison.
            const auto controller = makeController();
            controller->setBaseInputScript(QStringLiteral("0.00 press up\n"));
            controller->setConditionScript(QStringLiteral("car.speed > 1"));
            controller->setEvaluationTargetId(QStringLiteral("pose-target"));
            QVERIFY(controller->poseTargets()->setName(0, QStringLiteral("Edited")));
            QVERIFY(controller->cuboidTargets()->setName(0, QStringLiteral("Edited")));
        } else {
            // Wraps one target in a version 1 document and selects it by its own id.
            const auto targets = [](const QJsonObject& target) {
                return QJsonDocument(QJsonObject{{"version", 1},
                                                 {"selectedId", target.value("id")},
                                                 {"targets", QJsonArray{target}}})
                    .toJson(QJsonDocument::Compact);
            };
            store("inputs/baseScript", QStringLiteral("0.00 press up\n0.10 steer 100\n"));
            store("search/conditionScript", QStringLiteral("car.speed > 1"));
            store("selection/evaluationTarget", QStringLiteral("pose-target"));
            // Rotations of 540 and -190 degrees are the same angles as 180 and 170. A controller
            // that normalised them on loading and wrote the result back would change the file,
            // which is what this row would catch.
            store("targets/poses", targets({{"id", "P"}, {"name", "Pose"}, {"position", QJsonArray{1.5, 2, 3}},
                                            {"rotation", QJsonArray{540, 0, -190}}}));
            store("targets/cuboids", targets({{"id", "C"}, {"name", "Box"}, {"center", QJsonArray{1, 2, 3}},
                                              {"size", QJsonArray{4, 5, 6}}}));
        }
        const QString fileName = QSettings().fileName();
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        // Shows that the targets really reached the file; two reads of a file without them would
        // prove little.
        QVERIFY(bytes.contains("targets"));
        const QByteArray path = QFile::encodeName(fileName);
        // The struct keyword is needed, because stat is also the name of the function called next.
        struct stat before {};
        QCOMPARE(::stat(path.constData(), &before), 0);
        {
            // Making and destroying the controller in one block covers the start and the exit. The
            // count shows that it did hold a pose target in between.
            const auto controller = makeController();
            QCOMPARE(controller->poseTargets()->count(), 1);
        }
        struct stat after {};
        QCOMPARE(::stat(path.constData(), &after), 0);
        // A rename of a new file over it could reuse the inode number; the
        // time stamp tells.
        QCOMPARE(after.st_ino, before.st_ino);
        // Both parts of the time stamp are compared, since a rewrite within the same second shows
        // only in the nanoseconds.
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read last, after the stamps were taken. Unlike them, this catches any change to the
        // content itself.
        QCOMPARE(file.readAll(), bytes);
    }

    // Tests the two ways a script edit reaches the store: the first is left alone until the pause
    // has passed, the second is cut short by the controller's destruction.
    void theBaseScriptIsWrittenAfterAPauseOrAtExit()
    {
        {
            const auto controller = makeController();
            controller->setBaseInputScript("0.00 press up\n");
            QVERIFY(!QSettings().contains("inputs/baseScript"));
            // Polls for up to two seconds, so the test depends on the write happening but not on
            // the exact length of the pause.
            QTRY_COMPARE_WITH_TIMEOUT(stored("inputs/baseScript").toString(), QStringLiteral("0.00 press up\n"), 2000);
            // The block ends right after this edit, before a pause can pass, so only the write at
            // exit can account for the value found below.
            controller->setBaseInputScript("0.00 press up\n0.10 steer 100\n");
        }
        QCOMPARE(stored("inputs/baseScript").toString(), QStringLiteral("0.00 press up\n0.10 steer 100\n"));
    }

    void settersStoreWriteAndAnnounce_data()
    {
        // Each row names a property, a new value, the settings key it must land under and the
        // signal it must raise. A value has to differ from the default, or the setter would have
        // nothing to announce.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("signal");
        QTest::newRow("horizon") << "simulationHorizonMs" << QVariant("7000") << "search/simulationHorizonMs"
                                 << "simulationHorizonMsChanged";
        QTest::newRow("condition") << "conditionScript" << QVariant("# none") << "search/conditionScript"
                                   << "conditionScriptChanged";
        // The setter takes text that is no number and stores it as typed; a wrong value is left
        // for validation to report.
        QTest::newRow("workers") << "cpuWorkerCount" << QVariant("not a number") << "backends/cpu/workerCount"
                                 << "cpuWorkerCountChanged";
        QTest::newRow("samples") << "cudaParallelSampleCount" << QVariant("9")
                                 << "backends/cuda/parallelSampleCount" << "cudaParallelSampleCountChanged";
        QTest::newRow("calibration") << "cudaCalibrationEnabled" << QVariant(true)
                                     << "backends/cuda/calibrationEnabled" << "cudaCalibrationEnabledChanged";
        QTest::newRow("specialisation") << "cudaSessionSpecializationEnabled" << QVariant(false)
                                        << "backends/cuda/sessionSpecializationEnabled"
                                        << "cudaSessionSpecializationEnabledChanged";
        QTest::newRow("seeds") << "randomizeSeedsOnStart" << QVariant(false) << "search/randomizeSeedsOnStart"
                               << "randomizeSeedsOnStartChanged";
        QTest::newRow("through blocks") << "drawTargetsThroughBlocks" << QVariant(true)
                                        << "viewer/drawTargetsThroughBlocks" << "drawTargetsThroughBlocksChanged";
        QTest::newRow("dark") << "darkMode" << QVariant(true) << "appearance/darkMode" << "darkModeChanged";
        QTest::newRow("backend") << "simulationBackendId" << QVariant("cuda") << "selection/simulationBackend"
                                 << "simulationBackendIdChanged";
        // The file does not exist, and the path is stored and announced nevertheless.
        QTest::newRow("replay") << "replayPath" << QVariant("/no/such.Replay.Gbx") << "paths/replayPath"
                                << "replayPathChanged";
    }

    void settersStoreWriteAndAnnounce()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QString, signal);
        const AppSearchGame& game = AppSearchGame::get();
        store("paths/packsDirectory", game.packsDirectory());
        const auto controller = makeController();
        const QByteArray name = property.toLatin1();

        SignalRecorder recorder(*controller);
        const QVariantMap before = storedSettings();
        // Writes the property's current value back to it. setProperty() returns true because the
        // property is declared, while the setter must neither emit nor write.
        QVERIFY(controller->setProperty(name, controller->property(name)));
        QCOMPARE(recorder.names, QStringList());
        QCOMPARE(storedSettings(), before);

        QVERIFY(controller->setProperty(name, value));
        QCOMPARE(controller->property(name), value);
        // Compared as text, so that a switch matches whether the store hands back a bool or the
        // word true.
        QCOMPARE(stored(key.toLatin1()).toString(), value.toString());
        // The property's own signal comes first and exactly once. Others may follow it, such as
        // those for validation, and are not checked here.
        QCOMPARE(recorder.names.value(0), signal);
        QCOMPARE(recorder.count(signal), 1);
    }

    // The setter drops the suggestion even when the directory stays the same. Here it is empty
    // before and after, so packsDirectoryChanged must not appear in the list.
    void setPacksDirectoryClearsTheSuggestionEvenWhenUnchanged()
    {
        const AppSearchGame& game = AppSearchGame::get();
        const auto controller = makeController(std::make_shared<ScriptedFileChooser>(),
                                               {QDir(game.packsDirectory()).absolutePath()});
        QSignalSpy suggested(controller.get(), &SearchController::autoDetectedPacksDirectoryChanged);
        // The suggestion arrives later through the event loop, not from makeController() itself,
        // so the spy waits for it.
        QVERIFY(suggested.wait(5000));
        // An absolute path went in and the canonical one is expected back, with symbolic links
        // resolved. On a system whose temporary folder is a link the two differ.
        QCOMPARE(controller->autoDetectedPacksDirectory(), QDir(game.packsDirectory()).canonicalPath());

        SignalRecorder recorder(*controller);
        controller->setPacksDirectory(QString());
        QCOMPARE(recorder.names, QStringList{"autoDetectedPacksDirectoryChanged"});
        QCOMPARE(controller->autoDetectedPacksDirectory(), QString());
    }

    void applyingTheSuggestionSetsThePacksDirectory()
    {
        const AppSearchGame& game = AppSearchGame::get();
        const auto controller = makeController(std::make_shared<ScriptedFileChooser>(), {game.packsDirectory()});
        QSignalSpy suggested(controller.get(), &SearchController::autoDetectedPacksDirectoryChanged);
        QVERIFY(suggested.wait(5000));
        // Copied before applying, because applying clears the suggestion.
        const QString suggestion = controller->autoDetectedPacksDirectory();
        SignalRecorder recorder(*controller);
        controller->applyAutoDetectedPacksDirectory();
        QCOMPARE(controller->packsDirectory(), suggestion);
        QCOMPARE(controller->autoDetectedPacksDirectory(), QString());
        // Only the first three signals are fixed: the suggestion goes, the directory changes, then
        // the replay input state. What validation adds after them is left open.
        QCOMPARE(recorder.names.mid(0, 3), (QStringList{"autoDetectedPacksDirectoryChanged", "packsDirectoryChanged",
                                                         "replayInputStateChanged"}));
        QCOMPARE(stored("paths/packsDirectory").toString(), suggestion);
        recorder.names.clear();
        // No suggestion is left, so applying again does nothing. It must not set the directory to
        // the empty text.
        controller->applyAutoDetectedPacksDirectory();
        QCOMPARE(recorder.names, QStringList());
    }

    void undoKeepsTheLastHundredScripts()
    {
        const auto controller = makeController();
        QVERIFY(!controller->undoBaseInputScript());
        // Each edit records the text it replaces, so 101 edits would record the empty script and
        // t1 to t100. The limit of 100 drops the oldest, the empty one. The first undo then gives
        // t100 and the hundredth t1, so the history never gets back to the empty script.
        for (int edit = 1; edit <= 101; ++edit) {
            controller->setBaseInputScript(QStringLiteral("# t%1").arg(edit));
        }
        QVERIFY(controller->canUndoBaseInputScript());
        for (int undo = 0; undo < 100; ++undo) {
            QVERIFY(controller->undoBaseInputScript());
        }
        QCOMPARE(controller->baseInputScript(), QStringLiteral("# t1"));
        QVERIFY(!controller->canUndoBaseInputScript());
        SignalRecorder recorder(*controller);
        // An undo with no history returns false and stays silent.
        QVERIFY(!controller->undoBaseInputScript());
        QCOMPARE(recorder.names, QStringList());
    }

    void anUnchangedScriptRecordsNothing()
    {
        const auto controller = makeController();
        controller->setBaseInputScript("0.00 press up");
        SignalRecorder recorder(*controller);
        controller->setBaseInputScript("0.00 press up");
        QCOMPARE(recorder.names, QStringList());
        // The repeated text made no second entry, so a single undo is back at the empty script and
        // uses up the history.
        QVERIFY(controller->undoBaseInputScript());
        QCOMPARE(controller->baseInputScript(), QString());
        QVERIFY(!controller->canUndoBaseInputScript());
    }

    // The first two ids match no backend and the third is already selected, so none of the three
    // may emit or write. The missing key shows that even choosing the default does not store it.
    void backendIdsMatchExactly()
    {
        const auto controller = makeController();
        SignalRecorder recorder(*controller);
        controller->setSimulationBackendId("CUDA");
        controller->setSimulationBackendId("");
        controller->setSimulationBackendId("reference");
        QCOMPARE(recorder.names, QStringList());
        QVERIFY(!QSettings().contains("selection/simulationBackend"));
        controller->setSimulationBackendId("cuda");
        QCOMPARE(controller->simulationBackendId(), QStringLiteral("cuda"));
        QCOMPARE(stored("selection/simulationBackend").toString(), QStringLiteral("cuda"));
    }

    void extractionNeedsAReplayNextToReadablePacks_data()
    {
        // The verdict rests on the file's name and on whether the directory exists. The ending is
        // compared without regard to case, and a Challenge file is turned down although it may be
        // chosen as the replay path.
        QTest::addColumn<QString>("replayName");
        QTest::addColumn<bool>("packsExist");
        QTest::addColumn<bool>("available");
        QTest::newRow("replay") << "Run.Replay.Gbx" << true << true;
        QTest::newRow("any case") << "run.REPLAY.gbx" << true << true;
        QTest::newRow("map") << "Run.Challenge.Gbx" << true << false;
        QTest::newRow("packs missing") << "Run.Replay.Gbx" << false << false;
    }

    void extractionNeedsAReplayNextToReadablePacks()
    {
        QFETCH(QString, replayName);
        QFETCH(bool, packsExist);
        QFETCH(bool, available);
        QTemporaryDir folder;
        QFile replay(folder.filePath(replayName));
        QVERIFY(replay.open(QIODevice::WriteOnly));
        // One letter is enough content, which shows that the property does not parse the replay.
        replay.write("x");
        replay.close();
        const auto controller = makeController();
        // The folder that holds the replay also serves as the Packs directory. It has no packs in
        // it, so an existing directory is all this check asks for.
        controller->setPacksDirectory(packsExist ? folder.path() : folder.filePath("missing"));
        controller->setReplayPath(replay.fileName());
        QCOMPARE(controller->canExtractReplayInputs(), available);
    }

    void targetSettingsGoToTheSelectedTarget()
    {
        const auto controller = makeController();
        // For this target the settings are the selected cuboid's own values. An edit goes into the
        // model and is read back through the controller, and no separate configuration key may
        // appear for it.
        controller->setEvaluationTargetId("volume-entry-time");
        controller->setEvaluationTargetSetting("centerX", "12.5");
        QCOMPARE(controller->cuboidTargets()->selectedTarget().value("centerX").toString(), QStringLiteral("12.5"));
        QCOMPARE(controller->evaluationTargetSettings().value("centerX").toString(), QStringLiteral("12.5"));
        QVERIFY(!QSettings().contains("configuration/evaluation/volume-entry-time/centerX"));

        controller->setEvaluationTargetId("pose-target");
        controller->setEvaluationTargetSetting("x", "3");
        QCOMPARE(controller->poseTargets()->selectedTarget().value("x").toString(), QStringLiteral("3"));
        // The pose target differs from the cuboid one: its edit reaches the model and is stored
        // under a configuration key as well.
        QCOMPARE(stored("configuration/evaluation/pose-target/x").toString(), QStringLiteral("3"));

        SignalRecorder recorder(*controller);
        // A key the target does not have is ignored without a signal.
        controller->setEvaluationTargetSetting("noSuchKey", "1");
        QCOMPARE(recorder.names, QStringList());
    }

    void switchingTheTargetCopiesTheSelectedCuboid()
    {
        const auto controller = makeController();
        // A point target has no box, so the cuboid added next must not show in the evaluation
        // settings until the target is switched.
        controller->setEvaluationTargetId("point-target");
        CuboidTargetModel& cuboids = *controller->cuboidTargets();
        const int added = cuboids.addTarget(40, 5, 60);
        // The index of the new cuboid is kept for later; a negative one would mean that it was not
        // added.
        QVERIFY(added >= 0);
        QVERIFY(!controller->evaluationTargetSettings().contains("centerX"));
        // Switching copies the values of the cuboid selected at that moment. The depth of 60 given
        // to addTarget() above is what centerZ must show.
        controller->setEvaluationTargetId("volume-entry-time");
        QCOMPARE(controller->evaluationTargetSettings().value("centerX").toString(),
                 cuboids.selectedTarget().value("centerX").toString());
        QCOMPARE(controller->evaluationTargetSettings().value("centerZ").toString(), QStringLiteral("60"));

        // Selecting another box copies it; the copy is announced once.
        QVERIFY(cuboids.duplicateSelected() > added);
        // Recording starts after the duplicate was made. The duplicate has a higher index, and
        // going back to the first box below is a real change of selection.
        SignalRecorder recorder(*controller);
        QVERIFY(cuboids.selectTarget(added));
        QCOMPARE(controller->evaluationTargetSettings().value("centerX").toString(),
                 cuboids.selectedTarget().value("centerX").toString());
        // A copy takes over several values at once but may announce itself only once. Validation
        // is unaffected by swapping one good box for another, so it stays quiet.
        QCOMPARE(recorder.count("evaluationTargetSettingsChanged"), 1);
        QCOMPARE(recorder.count("validationChanged"), 0);
    }

    void validationIsAnnouncedBeforeCanStart()
    {
        const AppSearchGame& game = AppSearchGame::get();
        const auto controller = makeController();
        // Set before the recorder is attached, so that the replay path is the one thing missing
        // and setting it turns the controller from unready to ready.
        controller->setPacksDirectory(game.packsDirectory());
        SignalRecorder recorder(*controller);
        controller->setReplayPath(game.replayPath());
        QCOMPARE(controller->validationMessage(), QString());
        QVERIFY(controller->canStart());
        // validationChanged comes before canStartChanged, so a handler of the second already finds
        // the new message.
        QCOMPARE(recorder.names, (QStringList{"replayPathChanged", "replayInputStateChanged", "validationChanged",
                                              "canStartChanged"}));
        recorder.names.clear();
        controller->setSimulationHorizonMs("6005");
        QCOMPARE(recorder.names, (QStringList{"simulationHorizonMsChanged", "validationChanged", "canStartChanged"}));
        recorder.names.clear();
        // Both 6005 and 6015 are refused, so going from one to the other changes neither the
        // message nor canStart(), and only the property's own signal remains.
        controller->setSimulationHorizonMs("6015");
        QCOMPARE(recorder.names, QStringList{"simulationHorizonMsChanged"});
    }

    void focusRequestsFrameTheSelectedTargets()
    {
        const auto controller = makeController();
        QSignalSpy cuboid(controller.get(), &SearchController::cuboidFocusRequested);
        QSignalSpy volume(controller.get(), &SearchController::customVolumeFocusRequested);
        QSignalSpy pose(controller.get(), &SearchController::poseTargetFocusRequested);
        controller->focusSelectedCuboid();
        controller->focusSelectedCustomVolume();
        controller->focusSelectedPoseTarget();
        QCOMPARE(cuboid.count(), 1);
        QCOMPARE(cuboid.at(0).at(0).value<QVector3D>(),
                 controller->cuboidTargets()->selectedTarget().value("center").value<QVector3D>());
        QCOMPARE(volume.count(), 1);
        QCOMPARE(pose.count(), 1);
        // Whatever pose is selected, the second argument must be this fixed extent of 4 by 2.5 by
        // 7; the first is the pose's position.
        QCOMPARE(pose.at(0).at(1).value<QVector3D>(), QVector3D(4.0f, 2.5f, 7.0f));
        QCOMPARE(pose.at(0).at(0).value<QVector3D>(),
                 controller->poseTargets()->selectedTarget().value("position").value<QVector3D>());
    }

    // Each kind's own frame signal also arrives as the kind-tagged one the
    // window listens to; an unknown kind frames nothing.
    void everyFrameRequestCarriesItsKind()
    {
        const auto controller = makeController();
        // The tagged signal puts the kind first, which moves the arguments of the kind's own
        // signal up by one: its first is found at index 1 here.
        QSignalSpy any(controller.get(), &SearchController::targetFocusRequested);
        QSignalSpy pose(controller.get(), &SearchController::poseTargetFocusRequested);
        controller->focusSelectedCuboid();
        controller->focusSelectedTarget(QStringLiteral("custom-volume"));
        controller->focusSelectedTarget(QStringLiteral("pose"));
        controller->focusSelectedTarget(QStringLiteral("no-such-kind"));
        // Four requests give three signals, since the unknown kind is dropped without one.
        QCOMPARE(any.count(), 3);
        QCOMPARE(any.at(0).at(0).toString(), QStringLiteral("cuboid"));
        QCOMPARE(any.at(1).at(0).toString(), QStringLiteral("custom-volume"));
        QCOMPARE(any.at(2).at(0).toString(), QStringLiteral("pose"));
        // Asking for a pose by its kind raises the pose's own signal too, and both must carry the
        // same position.
        QCOMPARE(pose.count(), 1);
        QCOMPARE(any.at(2).at(1).value<QVector3D>(), pose.at(0).at(0).value<QVector3D>());
        QCOMPARE(any.at(2).at(2).value<QVector3D>(), QVector3D(4.0f, 2.5f, 7.0f));
        // A signal of a kind emitted by itself, as a peer may, is tagged too.
        emit controller->cuboidFocusRequested(QVector3D(1, 2, 3), QVector3D(1, 1, 1));
        // No focus method was called for this one. The count still goes up, so the tagging hangs
        // on the signals themselves and not on the methods that emit them.
        QCOMPARE(any.count(), 4);
        QCOMPARE(any.at(3).at(1).value<QVector3D>(), QVector3D(1, 2, 3));
    }

    void drawingStartsOnlyForTheCustomVolumeTarget()
    {
        const auto controller = makeController();
        // With a cuboid target selected, the request to draw is ignored and the flag stays false.
        controller->setEvaluationTargetId("volume-entry-time");
        controller->beginCustomVolumeDrawing();
        QVERIFY(!controller->customVolumeDrawing());
        controller->setEvaluationTargetId("custom-volume-entry-time");
        QSignalSpy drawing(controller.get(), &SearchController::customVolumeDrawingChanged);
        controller->beginCustomVolumeDrawing();
        QVERIFY(controller->customVolumeDrawing());
        controller->cancelCustomVolumeDrawing();
        QVERIFY(!controller->customVolumeDrawing());
        // One change for beginning and one for cancelling. The spy was made after the refused
        // attempt, so that is not part of this count.
        QCOMPARE(drawing.count(), 2);
    }

    void dialogsOpenWhereThePathsAre()
    {
        const AppSearchGame& game = AppSearchGame::get();
        // The test keeps its own pointer to the chooser it hands over, so it can set the next
        // answer and read which titles and start folders were asked for.
        const auto chooser = std::make_shared<ScriptedFileChooser>();
        const auto controller = makeController(chooser);
        SignalRecorder recorder(*controller);
        // No answer has been set yet, which stands for a cancelled dialog: no path changes and no
        // signal is emitted. With both paths empty, the dialogs open in the home directory.
        controller->browseForPacksDirectory();
        controller->browseForReplay();
        QCOMPARE(chooser->starts, (QStringList{QDir::homePath(), QDir::homePath()}));
        QCOMPARE(chooser->titles, (QStringList{"Select Packs directory", "Select replay or challenge"}));
        QCOMPARE(recorder.names, QStringList());

        chooser->answer = game.replayPath();
        controller->browseForReplay();
        QCOMPARE(controller->replayPath(), game.replayPath());
        // The chooser appends to its list with each dialog, so it is cleared to leave only the
        // next start folder.
        chooser->starts.clear();
        controller->browseForReplay();
        // The replay dialog opens in the folder that holds the chosen file, while the Packs dialog
        // further down opens in the chosen directory itself.
        QCOMPARE(chooser->starts, QStringList{QFileInfo(game.replayPath()).absolutePath()});

        chooser->answer = game.packsDirectory();
        controller->browseForPacksDirectory();
        QCOMPARE(controller->packsDirectory(), game.packsDirectory());
        QCOMPARE(stored("paths/packsDirectory").toString(), game.packsDirectory());
        chooser->starts.clear();
        controller->browseForPacksDirectory();
        QCOMPARE(chooser->starts, QStringList{QFileInfo(game.packsDirectory()).absoluteFilePath()});
    }

    // Samples both palettes in the active and the disabled colour group. The dark text is read in
    // both groups, because a palette that sets only the active colours would leave disabled text
    // looking enabled.
    void paletteColours()
    {
        const QPalette dark = applicationPalette(true);
        QCOMPARE(dark.color(QPalette::Active, QPalette::Window), QColor("#171a18"));
        QCOMPARE(dark.color(QPalette::Disabled, QPalette::Text), QColor("#737b74"));
        QCOMPARE(dark.color(QPalette::Active, QPalette::Text), QColor("#f0f3ef"));
        const QPalette light = applicationPalette(false);
        QCOMPARE(light.color(QPalette::Active, QPalette::Window), QColor("#eceeeb"));
        QCOMPARE(light.color(QPalette::Active, QPalette::Base), QColor(Qt::white));
        QCOMPARE(light.color(QPalette::Disabled, QPalette::Button), QColor("#ecefe9"));
    }
};

QUENWICK_APP_TEST(SearchControllerStateTest)

}  // namespace search_controller_state_test

#include "SearchControllerStateTest.moc"

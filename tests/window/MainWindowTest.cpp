// The window with the real controller and viewer on the synthetic installed
// game: its controls show and write the controller, and a search started
// from the run controls improves, stops and is shown.

#include "MainWindowFixture.h"
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace main_window_test {

using namespace quenwick;
using namespace quenwick::test;

// A wait returns as soon as its condition holds, so this bound costs time only when something
// fails. It serves loads, the preview run, the drive, replay extraction and the stop of a search.
constexpr int kRunTimeoutMs = 120000;
// Two improvements take the search a number of iterations, not a time: on a
// busy 2-core machine that also draws the window in software GL they have
// taken longer than two minutes.
constexpr int kImprovementsTimeoutMs = 600000;

// QQuickItem::isVisible() is the effective state: an item under a hidden parent reads as not
// visible. It takes no account of scrolling or clipping, which is what inSight() is for. A name
// that finds no item gives false, so `!visible(...)` holds for an absent item too.
bool visible(const MainWindowFixture& window, const char* objectName)
{
    const QQuickItem* item = window.item(objectName);
    return item != nullptr && item->isVisible();
}

// Effective like visible(): an item under a disabled parent reads as disabled, whatever its own
// property says. An absent item also gives false.
bool enabled(const MainWindowFixture& window, const char* objectName)
{
    const QQuickItem* item = window.item(objectName);
    return item != nullptr && item->isEnabled();
}

// Where the item lies in the window.
QRectF windowRect(const MainWindowFixture& window, const char* objectName)
{
    // Scene coordinates are those of the window's content, so two rectangles taken at different
    // moments can be compared to tell whether an item moved. An absent item gives a null
    // rectangle.
    const QQuickItem* item = window.item(objectName);
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

// Forwards to the fixture so that the checks below read the same way as visible() and enabled().
bool inSight(const MainWindowFixture& window, const char* objectName)
{
    return window.inSight(objectName);
}

// Loads the game's map from the settings panel's button and waits for it.
bool loadTheGamesMap(MainWindowFixture& window, const AppSearchGame& game)
{
    // Both paths have to be set before the click: the load button stays disabled until the
    // controller has the two of them, as typingAPathWritesTheController() checks.
    window.controller().setPacksDirectory(game.packsDirectory());
    window.controller().setReplayPath(game.replayPath());
    // A click that fails returns false at once, without the wait. The wait runs the event loop, so
    // the load's results can arrive, and asks for both conditions so that it ends neither before a
    // map is there nor while a load is still under way.
    return window.click("loadMapButton")
           && QTest::qWaitFor([&] { return window.viewer().loaded() && !window.viewer().loading(); }, kRunTimeoutMs);
}

// Qt Test runs each private slot as a test function, in the order declared, and takes a slot
// ending in `_data` as the table of rows for the function of the same name. A failed QVERIFY or
// QCOMPARE returns from the function at that point, so nothing after it runs. Each function starts
// by taking the window with fresh() and so doesn't build on the state another one left in the
// controller or viewer.
class MainWindowTest : public AppTestCase {
    Q_OBJECT

private slots:
    void theWindowOpensOnTheControllersState()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(window.window() != nullptr);
        QVERIFY(window.window()->isVisible());
        QCOMPARE(window.window()->title(), QStringLiteral("Quenwick"));
        // The names are QML object names; renaming one in the QML breaks the lookup here. The name
        // is also passed as the failure message, since the line alone wouldn't tell which item of
        // the loop was missing.
        for (const char* name : {"workspaceContent", "timelinePanel", "raceTimeline", "raceViewport", "settingsPanel",
                                 "settingsScroll", "packsDirectorySection", "replaySection", "baseInputScriptSection",
                                 "toolTabs", "bruteforceTabContent", "startSearchButton", "stopSearchButton"}) {
            QVERIFY2(visible(window, name), name);
        }
        // The labels are compared with the controller's and viewer's own texts, so rewording a
        // status there needs no change here.
        QCOMPARE(window.property("searchStatusLabel", "text").toString(), window.controller().statusText());
        QCOMPARE(window.property("viewerStatusLabel", "text").toString(), window.viewer().statusText());
        QCOMPARE(window.property("timelineTickLabel", "text").toString(), QStringLiteral("100 physics ticks / second"));
        // With nothing set up there is nothing to start or stop, and the validation label is on
        // show to say what is lacking.
        QVERIFY(!enabled(window, "startSearchButton"));
        QVERIFY(!enabled(window, "stopSearchButton"));
        QVERIFY(!visible(window, "searchMetricsRow"));
        QVERIFY(visible(window, "validationMessageLabel"));
    }

    void typingAPathWritesTheController()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        // The button is followed through three states: disabled with no path, still disabled with
        // the packs directory alone, and enabled once the replay path is there too.
        QVERIFY(!enabled(window, "loadMapButton"));

        QQuickItem* packsField = window.item("packsDirectoryField");
        QVERIFY(packsField != nullptr);
        // Key events are sent to the window, which hands them to the item with active focus, so
        // the field needs the focus before the first key.
        packsField->forceActiveFocus();
        // One key click per character, as a user would type. toLatin1() gives 0 for a character
        // outside Latin-1, so the synthetic game's directory has to be free of them.
        for (const QChar character : game.packsDirectory()) {
            QTest::keyClick(window.window(), character.toLatin1());
        }
        // Checked with the focus still in the field: it writes to the controller while being typed
        // into, unlike the base script editor, which waits until it loses focus.
        QCOMPARE(window.controller().packsDirectory(), game.packsDirectory());
        QVERIFY(!enabled(window, "loadMapButton"));

        // The other direction of the binding: a path set on the controller shows up in the field.
        window.controller().setReplayPath(game.replayPath());
        QCOMPARE(window.property("replayPathField", "text").toString(), game.replayPath());
        QVERIFY(enabled(window, "extractReplayInputsButton"));
        QVERIFY(enabled(window, "loadMapButton"));
    }

    void loadMapLoadsTheMapIntoTheViewer()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(loadTheGamesMap(window, game));
        QCOMPARE(window.viewer().loadedReplayPath(), game.replayPath());
        QCOMPARE(window.property("viewerStatusLabel", "text").toString(), QStringLiteral("Map loaded"));
        // The header counts what the 3D view draws: the map's visual batches.
        QVERIFY(window.viewer().visualBatchCount() > 0);
        // Only the start is compared, as more text follows the last separator. The numbers have no
        // digit grouping: 1200 triangles in 8 batches must read "1200 triangles · 8 batches · ".
        QVERIFY(window.property("raceViewerSubtitle", "text")
                    .toString()
                    .startsWith(QStringLiteral("%1 triangles · %2 batches · ")
                                    .arg(window.viewer().visualTriangleCount())
                                    .arg(window.viewer().visualBatchCount())));
        QVERIFY(window.viewer().triangleCount() > 0);
        QVERIFY(enabled(window, "loadMapButton"));
        // The base script's preview follows the load: the car on the road.
        QTRY_VERIFY_WITH_TIMEOUT(window.viewer().runCount() > 0, kRunTimeoutMs);
        // The run's clock text fits the timeline's column whole.
        QVERIFY(window.property("timelineTimeLabel", "contentWidth").toReal()
                <= window.property("timelineTimeLabel", "width").toReal());
        // Taken after the preview run has arrived, so the picture has the car as well as the map.
        QVERIFY(window.saveScreenshot(QStringLiteral("main-window-map-loaded.png")));
    }

    void aDriveFromTheDockShowsItsKeysAndKeepsItsRun()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(loadTheGamesMap(window, game));
        viewer::RaceViewerController& viewer = window.viewer();

        QVERIFY(window.click("manualDriveButton"));
        // No wait between the click and this check: driving must have begun by the time the click
        // returns, with the manual run already selected.
        QVERIFY(viewer.manualDriving());
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("manual"));
        QVERIFY(visible(window, "manualDriveStatus"));
        // The inputs are set on the viewer rather than through key events; the mapping from keys
        // to controls has its own test, manualDriveKeysMapBothLayouts().
        viewer.setManualInput(QStringLiteral("accelerate"), true);
        viewer.setManualInput(QStringLiteral("left"), true);
        QVERIFY(window.property("manualAccelerateKeyCap", "lit").toBool());
        QVERIFY(window.property("manualLeftKeyCap", "lit").toBool());
        // The brake was never pressed, so its dark cap shows that the caps follow their own inputs
        // and don't all light up together.
        QVERIFY(!window.property("manualBrakeKeyCap", "lit").toBool());
        // The second condition ends the wait early if the drive stops by itself. The next line
        // then fails at once instead of after the full timeout.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.timeMs() >= 1500 || !viewer.manualDriving(), kRunTimeoutMs);
        QVERIFY(viewer.manualDriving());
        // The same button starts and stops the drive; its text tells which of the two the next
        // click does.
        QCOMPARE(window.property("manualDriveButton", "text").toString(), QStringLiteral("Stop"));
        QVERIFY(window.saveScreenshot(QStringLiteral("main-window-manual-drive.png")));

        // Stopping lets go of the keys; the run keeps what was driven.
        QVERIFY(window.click("manualDriveButton"));
        QVERIFY(!viewer.manualDriving());
        QVERIFY(!visible(window, "manualDriveStatus"));
        QVERIFY(!viewer.manualAccelerate() && !viewer.manualLeft());
        // The clock had reached 1500 ms before the stop, so a shorter run would mean that driven
        // time was lost.
        QVERIFY(viewer.durationMs() >= 1500);
        // Holding "accelerate" is written into the run's script as "press up", the same wording
        // the base scripts in these tests use.
        QVERIFY(viewer.currentInputScript().contains(QStringLiteral("press up")));
    }

    void aFailedLoadIsToldWhereItWasAskedFor()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(loadTheGamesMap(window, game));
        // The label has to be hidden after a good load, or finding it visible later would prove
        // nothing.
        QVERIFY(!visible(window, "mapLoadErrorLabel"));

        // With the map on show, a text file given as the map source.
        QTemporaryDir folder;
        const QString notes = folder.filePath(QStringLiteral("Notes.txt"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a replay\n");
        // Closing flushes the text to disk before the load opens the file. The folder and what is
        // in it are deleted when `folder` goes out of scope at the end of the function.
        file.close();
        window.controller().setReplayPath(notes);
        QVERIFY(window.click("loadMapButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.viewer().loading(), kRunTimeoutMs);
        QVERIFY(visible(window, "mapLoadErrorLabel"));
        // The whole sentence is compared, with the path in quotes, so a change of wording in the
        // loader has to be made here too.
        QCOMPARE(window.property("mapLoadErrorLabel", "text").toString(),
                 QStringLiteral("loading scenario failed: \"%1\" is not a replay or challenge file").arg(notes));

        // A folder that is none, then a load that works: the label goes.
        window.controller().setPacksDirectory(folder.filePath(QStringLiteral("NoPacks")));
        QVERIFY(window.click("loadMapButton"));
        // Read straight after the click, with no wait: a packs directory that doesn't exist must
        // be reported by the time the click returns. The replay path is still the text file here,
        // yet the message has to name the folder.
        QVERIFY(window.property("mapLoadErrorLabel", "text").toString().contains(folder.filePath(QStringLiteral("NoPacks"))));
        // Both paths were made bad above, so both must be put back for the load to work.
        window.controller().setPacksDirectory(game.packsDirectory());
        window.controller().setReplayPath(game.replayPath());
        QVERIFY(window.click("loadMapButton"));
        // Checked twice: here, right after the click, since the old error must not stay up while
        // the new load runs, and again once the load has ended.
        QVERIFY(!visible(window, "mapLoadErrorLabel"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.viewer().loading(), kRunTimeoutMs);
        QVERIFY(!visible(window, "mapLoadErrorLabel"));
    }

    void anIdleWindowDrawsNothingAndSaysSo()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        window.controller().setPacksDirectory(game.packsDirectory());
        window.controller().setReplayPath(game.replayPath());
        QVERIFY(window.click("loadMapButton"));
        // The preview run arrives after the map and brings frames of its own, so it is waited for
        // as well before the window is expected to come to rest.
        QTRY_VERIFY_WITH_TIMEOUT(window.viewer().loaded() && window.viewer().runCount() > 0, kRunTimeoutMs);
        // Takes the focus away from any text field, whose blinking cursor would keep the window
        // drawing.
        window.item("raceViewport")->forceActiveFocus();
        // The load's last frames may still be on their way: the window has
        // settled once a whole second passes without one.
        QSignalSpy frames(window.window(), &QQuickWindow::frameSwapped);
        // Each round of the loop lasts one second, so this allows about twenty rounds. The check
        // after the loop tells a window that settled from one that was still drawing when the time
        // ran out.
        QDeadlineTimer settling(20000);
        do {
            frames.clear();
            QTest::qWait(1000);
        } while (frames.count() > 0 && !settling.hasExpired());
        QCOMPARE(frames.count(), 0);
        // Settled, the header's frame rate reads 0 and no frame is drawn.
        QTRY_COMPARE_WITH_TIMEOUT(window.window()->property("measuredFps").toReal(), 0.0, 5000);
        frames.clear();
        QTest::qWait(3000);
        QCOMPARE(window.window()->property("measuredFps").toReal(), 0.0);
        // One stray frame in the three seconds is accepted. A window redrawing all the time at 60
        // frames a second would count about 180, so the two cases are far apart. The count is the
        // failure message.
        QVERIFY2(frames.count() <= 1, qPrintable(QString::number(frames.count())));
    }

    void extractionAsksFirstOnlyWhenTheScriptHasText()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        window.controller().setPacksDirectory(game.packsDirectory());
        window.controller().setReplayPath(game.replayPath());
        // Looked up as a plain QObject, since the fixture's item() returns only QQuickItems.
        QObject* dialog = window.window()->findChild<QObject*>(QStringLiteral("replaceBaseInputScriptDialog"));
        QVERIFY(dialog != nullptr);

        window.controller().setBaseInputScript(QStringLiteral("0.00 press up"));
        QVERIFY(window.click("extractReplayInputsButton"));
        QVERIFY(dialog->property("visible").toBool());
        // While the question is open the extraction must not have begun, so that rejecting it
        // leaves the script as it was.
        QVERIFY(!window.controller().extractingReplayInputs());
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        // Closing is waited for, as a dialog may stay visible for a moment while it goes; the
        // default QTRY_VERIFY timeout is enough for that.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(window.controller().baseInputScript(), QStringLiteral("0.00 press up"));

        // Blanks, tabs and line breaks alone count as no text: there is nothing to lose, so the
        // extraction starts without asking.
        window.controller().setBaseInputScript(QStringLiteral("  \n\t\n"));
        QVERIFY(window.click("extractReplayInputsButton"));
        QVERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(window.property("replayInputStatusLabel", "text").toString(),
                                  QStringLiteral("Replay inputs extracted"), kRunTimeoutMs);
        // An empty QString and a null one compare equal, so this demands that the extracted script
        // holds something other than white space.
        QVERIFY(window.controller().baseInputScript().trimmed() != QString());
    }

    void theBaseScriptEditorCommitsWhenItLosesFocus()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        window.window()->requestActivate();
        QQuickItem* editor = window.item("baseInputScriptTextArea");
        QVERIFY(editor != nullptr);
        editor->forceActiveFocus();
        QVERIFY(editor->hasActiveFocus());
        // Iterating over a QByteArray stops before the terminating null, which a range-for over
        // the bare string literal would send as one more key.
        for (const char character : QByteArray("0.00 press up")) {
            QTest::keyClick(window.window(), character);
        }
        QCOMPARE(editor->property("text").toString(), QStringLiteral("0.00 press up"));
        // The text is in the editor but not yet in the controller: typing alone commits nothing.
        QCOMPARE(window.controller().baseInputScript(), QString());

        // Moving the focus to another item is what commits the text. The controller is checked
        // directly afterwards, so the commit must happen within the focus change itself.
        window.item("packsDirectoryField")->forceActiveFocus();
        QCOMPARE(window.controller().baseInputScript(), QStringLiteral("0.00 press up"));
    }

    void longStoredScriptsSurviveStartAndSaveAndOpenOnRequest()
    {
        // Longer than the editors lay out at start, with the odd characters
        // and trailing blanks a rewrite would lose.
        QString base;
        for (int line = 0; line < 7000; ++line) {
            base += QStringLiteral("%1.%2 steer %3\n").arg(line / 100).arg(line % 100, 2, 10, QLatin1Char('0')).arg(line * 7 - 20000);
        }
        base += QStringLiteral("  \t\n");
        QString condition;
        for (int term = 0; term < 5000; ++term) {
            condition += QStringLiteral("car.speed > %1 || \u00e9\n").arg(term);
        }
        condition += QStringLiteral("false ");
        // Makes sure both scripts are long enough for the case under test. If the length the
        // editors accept at start is ever raised, the loops above have to grow with it.
        QVERIFY(base.size() > 65536 && condition.size() > 65536);
        // The fixture makes each controller before it destroys the one it
        // replaces, which writes its own script: the first one goes first.
        MainWindowFixture::fresh();
        {
            // The inner scope destroys the QSettings object, which writes out its changes, before
            // the next controller is made and reads them.
            QSettings settings;
            settings.setValue(QStringLiteral("inputs/baseScript"), base);
            settings.setValue(QStringLiteral("search/conditionScript"), condition);
        }

        // A pointer rather than a reference, so that it can be assigned again when a later fresh()
        // is taken below.
        MainWindowFixture* window = &MainWindowFixture::fresh();
        window->window()->requestActivate();
        QCOMPARE(window->controller().baseInputScript(), base);
        QCOMPARE(window->controller().conditionScript(), condition);
        QQuickItem* baseEditor = window->item("baseInputScriptTextArea");
        QQuickItem* conditionEditor = window->item("conditionScriptTextArea");
        QVERIFY(baseEditor != nullptr && conditionEditor != nullptr);
        // For a long script the editor stays empty and a notice stands in for the text, while the
        // controller already holds the whole script. Editor and controller differ on purpose in
        // this state.
        QVERIFY(window->property("baseInputScriptNotice", "visible").toBool());
        QVERIFY(window->property("conditionScriptNotice", "visible").toBool());
        QCOMPARE(baseEditor->property("text").toString(), QString());
        QCOMPARE(conditionEditor->property("text").toString(), QString());
        QVERIFY(window->saveScreenshot(QStringLiteral("main-window-long-scripts.png")));

        // Focus passing by and a save keep both scripts whole.
        window->item("packsDirectoryField")->forceActiveFocus();
        window->item("replayPathField")->forceActiveFocus();
        // The editors are still empty here. If a focus change committed their text, as it does for
        // a script being edited, both scripts would be wiped.
        QCOMPARE(window->controller().baseInputScript(), base);
        QCOMPARE(window->controller().conditionScript(), condition);
        // Replacing the controller makes the old one write its scripts to the settings. They are
        // then read back directly, and must match to the last character, the trailing blanks
        // included.
        MainWindowFixture::fresh();
        {
            QSettings settings;
            QCOMPARE(settings.value(QStringLiteral("inputs/baseScript")).toString(), base);
            QCOMPARE(settings.value(QStringLiteral("search/conditionScript")).toString(), condition);
        }
        window = &MainWindowFixture::fresh();
        QCOMPARE(window->controller().baseInputScript(), base);
        QCOMPARE(window->controller().conditionScript(), condition);

        // On request the editors show the scripts, and editing works as ever.
        baseEditor = window->item("baseInputScriptTextArea");
        conditionEditor = window->item("conditionScriptTextArea");
        QVERIFY(window->click("showBaseInputScriptButton"));
        QVERIFY(window->click("showConditionScriptButton"));
        QVERIFY(!window->property("baseInputScriptNotice", "visible").toBool());
        QVERIFY(!window->property("conditionScriptNotice", "visible").toBool());
        // The text passes through the editor unchanged: the tabs, the accented letters and the
        // blanks at the end must all still be there once it is shown.
        QCOMPARE(baseEditor->property("text").toString(), base);
        QCOMPARE(conditionEditor->property("text").toString(), condition);
        QCOMPARE(window->controller().conditionScript(), condition);
        baseEditor->forceActiveFocus();
        QVERIFY(baseEditor->hasActiveFocus());
        // The insertion is made through the editor's own method, so it counts as an edit. As with
        // typing, the controller gets it when the focus leaves, with the new line in front of the
        // untouched rest.
        QVERIFY(QMetaObject::invokeMethod(baseEditor, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("0.00 press up\n"))));
        window->item("packsDirectoryField")->forceActiveFocus();
        QCOMPARE(window->controller().baseInputScript(), QStringLiteral("0.00 press up\n") + base);
        // The script is still over the length that brings up the notice at start, yet once opened
        // the editor must stay open after a commit.
        QVERIFY(baseEditor->isVisible());

        // Empties both scripts, so that the long ones aren't what this controller writes when it
        // is replaced.
        window->controller().setBaseInputScript(QString());
        window->controller().setConditionScript(QString());
    }

    void undoTakesBackTypingThenACopiedRace()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        window.window()->requestActivate();
        window.controller().setPacksDirectory(game.packsDirectory());
        window.controller().setReplayPath(game.replayPath());
        const QString own = QStringLiteral("0.00 press up\n1.00 steer -20000");
        window.controller().setBaseInputScript(own);
        QVERIFY(window.click("loadMapButton"));
        // A loaded map isn't enough: copying also needs a run whose inputs can be copied, and that
        // comes later.
        QTRY_VERIFY_WITH_TIMEOUT(window.viewer().loaded() && window.viewer().canCopyCurrentInputs(), kRunTimeoutMs);
        window.viewer().setTimeMs(500);

        // The copy replaces the script and gives the editor the keyboard.
        QVERIFY(window.click("copyCurrentRaceInputsButton"));
        const QString copied = window.controller().baseInputScript();
        // The rest depends on the two scripts being different; if they were equal, the undo checks
        // couldn't tell one step from the other.
        QVERIFY(copied != own);
        QQuickItem* editor = window.item("baseInputScriptTextArea");
        // Waited for, as the focus may reach the editor only after the click has returned.
        QTRY_VERIFY(editor->hasActiveFocus());

        // Typing comes back first, then the script before the copy.
        QTest::keyClick(window.window(), Qt::Key_X);
        // Compared in the editor rather than the controller, which gets typed text only when the
        // editor loses focus.
        QVERIFY(editor->property("text").toString() != copied);
        QTest::keySequence(window.window(), QKeySequence::Undo);
        QCOMPARE(editor->property("text").toString(), copied);
        QCOMPARE(window.controller().baseInputScript(), copied);
        // The copy must have gone onto the editor's undo stack as a single step, so one undo
        // brings back the whole earlier script. The controller has to follow at once, without a
        // focus change.
        QTest::keySequence(window.window(), QKeySequence::Undo);
        QCOMPARE(window.controller().baseInputScript(), own);
        QCOMPARE(editor->property("text").toString(), own);
    }

    void aHorizonThatIsNotAlignedStopsTheStart()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        window.controller().setPacksDirectory(game.packsDirectory());
        window.controller().setReplayPath(game.replayPath());
        window.controller().setBaseInputScript(QStringLiteral("0.00 press up"));
        // Starts from a set-up that is valid, so the horizon set next is the only thing that can
        // disable the button. If it isn't valid, the controller's message tells why.
        QVERIFY2(enabled(window, "startSearchButton"), qPrintable(window.controller().validationMessage()));

        // 5 breaks both rules at once: it is below the least value of 10 and not a multiple of 10.
        window.controller().setSimulationHorizonMs(QStringLiteral("5"));
        QVERIFY(!enabled(window, "startSearchButton"));
        QVERIFY(visible(window, "validationMessageLabel"));
        QCOMPARE(window.property("validationMessageLabel", "text").toString(),
                 QStringLiteral("Simulation horizon must be a whole number of milliseconds between 10 and "
                                "2147481030, aligned to 10 ms."));
    }

    void eachBackendShowsItsOwnControls_data()
    {
        // Column names and types have to match the QFETCH lines of the test function. A new
        // backend needs a row here with its identifier, which groups of controls it shows and its
        // exact description.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("workers");
        QTest::addColumn<bool>("cuda");
        QTest::addColumn<QString>("description");
        QTest::newRow("reference") << "reference" << false << false << "Broadest compatibility";
        QTest::newRow("optimized") << "optimized-cpu" << false << false
                                   << "Faster runtime optimized for Vudiriz, may break compatibility in other "
                                      "environments";
        QTest::newRow("threads") << "multi-threaded-cpu" << true << false
                                 << "Runs independent optimized CPU simulations across multiple worker threads";
        QTest::newRow("cuda") << "cuda" << false << true
                              << "Fastest runtime optimized for Vudiriz, needs a modern NVIDIA GPU and may break "
                                 "compatibility in other environments";
    }

    void eachBackendShowsItsOwnControls()
    {
        QFETCH(QString, backend);
        QFETCH(bool, workers);
        QFETCH(bool, cuda);
        QFETCH(QString, description);
        MainWindowFixture& window = MainWindowFixture::fresh();
        // The backend is chosen on the controller; the combo box, the description and the groups
        // of settings have to follow.
        window.controller().setSimulationBackendId(backend);
        QCOMPARE(window.property("simulationBackendCombo", "currentValue").toString(), backend);
        QCOMPARE(window.property("simulationBackendDescription", "text").toString(), description);
        // Hidden controls are checked as well as shown ones. "multi-threaded-cpu" shows the worker
        // settings alone, "cuda" shows the three others, and "reference" and "optimized-cpu" show
        // none of the four.
        QCOMPARE(visible(window, "cpuWorkerSettings"), workers);
        QCOMPARE(visible(window, "cudaParallelSampleSettings"), cuda);
        QCOMPARE(visible(window, "cudaCalibrationCheckBox"), cuda);
        QCOMPARE(visible(window, "cudaSessionSpecializationSection"), cuda);
    }

    void theDarkModeSwitchWritesTheController()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        // The theme at the start isn't assumed: both checks below are relative to it, so the test
        // works from light and from dark.
        const bool before = window.controller().darkMode();
        QQuickItem* toggle = window.item("darkModeToggle");
        QVERIFY(toggle != nullptr);
        QVERIFY(QMetaObject::invokeMethod(toggle, "toggle"));
        // In Qt Quick Controls toggle() changes the checked state, but the toggled signal is
        // emitted only when the user does it, so the signal is emitted here by hand to reach the
        // handler.
        QVERIFY(QMetaObject::invokeMethod(toggle, "toggled"));
        QCOMPARE(window.controller().darkMode(), !before);
        // The window's colour is the opposite theme's: starting dark, it must now be the light
        // "#eceeeb".
        QCOMPARE(window.window()->color(), QColor(before ? "#eceeeb" : "#171a18"));
    }

    void runColoursWrapAndClamp_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("colour");
        // The rows describe a cycle of six colours, 0 to 5: index 6 gives colour 0 again and 7
        // gives colour 1. A negative index doesn't wrap but is held at 0, so -3 gives the first
        // colour.
        QTest::newRow("negative") << -3 << "#ff8a3d";
        QTest::newRow("first") << 0 << "#ff8a3d";
        QTest::newRow("wraps to first") << 6 << "#ff8a3d";
        QTest::newRow("wraps to second") << 7 << "#3d8dff";
        QTest::newRow("last") << 5 << "#54c7c1";
    }

    void runColoursWrapAndClamp()
    {
        QFETCH(int, index);
        QFETCH(QString, colour);
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVariant result;
        // A QML function with untyped parameters takes and returns QVariant. With Q_ARG(int, ...)
        // invokeMethod() wouldn't find it and would return false.
        QVERIFY(QMetaObject::invokeMethod(window.window(), "runColor", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, index)));
        QCOMPARE(result.toString(), colour);
    }

    void manualDriveKeysMapBothLayouts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        // The cast to int is needed because the column is declared as int and Qt Test checks the
        // type of each value put in. In these rows a key has a control or an action or neither,
        // never both.
        QTest::newRow("left") << int(Qt::Key_Left) << "left" << "";
        QTest::newRow("q") << int(Qt::Key_Q) << "left" << "";
        QTest::newRow("d") << int(Qt::Key_D) << "right" << "";
        QTest::newRow("z") << int(Qt::Key_Z) << "accelerate" << "";
        QTest::newRow("s") << int(Qt::Key_S) << "brake" << "";
        QTest::newRow("delete") << int(Qt::Key_Delete) << "" << "give-up";
        QTest::newRow("enter") << int(Qt::Key_Enter) << "" << "respawn";
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "" << "respawn";
        QTest::newRow("other") << int(Qt::Key_X) << "" << "";
    }

    void manualDriveKeysMapBothLayouts()
    {
        QFETCH(int, key);
        QFETCH(QString, control);
        QFETCH(QString, action);
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVariant foundControl;
        QVariant foundAction;
        // Both functions are asked about each key. An empty expected string means that the
        // function must have no answer, so Delete, for example, must give "give-up" as its action
        // and no control.
        QVERIFY(QMetaObject::invokeMethod(window.window(), "manualControlForKey", Q_RETURN_ARG(QVariant, foundControl),
                                          Q_ARG(QVariant, key)));
        QVERIFY(QMetaObject::invokeMethod(window.window(), "manualActionForKey", Q_RETURN_ARG(QVariant, foundAction),
                                          Q_ARG(QVariant, key)));
        QCOMPARE(foundControl.toString(), control);
        QCOMPARE(foundAction.toString(), action);
    }

    void aSearchFromTheRunControlsImprovesStopsAndIsShown()
    {
        const AppSearchGame& game = AppSearchGame::get();
        MainWindowFixture& window = MainWindowFixture::fresh();
        app::SearchController& controller = window.controller();
        controller.setPacksDirectory(game.packsDirectory());
        controller.setReplayPath(game.replayPath());
        controller.setBaseInputScript(badlySteeredDrive());
        // Both ends of the first pass's time range get the same value, which narrows the range to
        // one moment. The settings are passed as text, hence the conversion.
        controller.setModifierPassSetting(0, "minTimeMs", QString::number(kBadSteeringMs));
        controller.setModifierPassSetting(0, "maxTimeMs", QString::number(kBadSteeringMs));
        QVERIFY2(enabled(window, "startSearchButton"), qPrintable(controller.validationMessage()));
        QVERIFY(!visible(window, "validationMessageLabel"));
        // The spy is set up before the start, so no improvement can slip by uncounted.
        QSignalSpy improvements(&controller, &app::SearchController::searchImprovement);
        // At the window's first size, with no scrolling.
        QCOMPARE(window.window()->size(), QSize(1420, 820));
        QVERIFY(inSight(window, "startSearchButton"));
        QVERIFY(inSight(window, "stopSearchButton"));
        // Remembered before the start, to be compared once the metrics row has appeared: the Stop
        // button must not move from under the pointer during a run.
        const QRectF stopBefore = windowRect(window, "stopSearchButton");

        QVERIFY(window.click("startSearchButton"));
        // The running state is checked without a wait, so it has to be set by the time the click
        // returns, and the buttons and fields below change with it.
        QVERIFY(controller.running());
        QVERIFY(!enabled(window, "startSearchButton"));
        QVERIFY(enabled(window, "stopSearchButton"));
        // What the search was started with can't be edited while it runs.
        QVERIFY(!enabled(window, "packsDirectoryField"));
        QVERIFY(!enabled(window, "simulationBackendCombo"));
        QVERIFY(QTest::qWaitFor([&] { return improvements.count() >= 2; }, kImprovementsTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(visible(window, "searchMetricsRow"), kRunTimeoutMs);
        // Compared with the controller's own text instead of a fixed number, as the count depends
        // on how far the search has got.
        QCOMPARE(window.property("iterationsMetricValue", "text").toString(), controller.iterationCountText());
        // The run's controls and figures stay in sight, and Stop where it was.
        for (const char* name : {"startSearchButton", "stopSearchButton", "searchStatusLabel", "searchMetricsRow",
                                 "searchProgressBar"}) {
            QVERIFY2(inSight(window, name), name);
        }
        QCOMPARE(windowRect(window, "stopSearchButton"), stopBefore);
        QVERIFY(window.saveScreenshot(QStringLiteral("main-window-during-search.png")));

        QVERIFY(window.click("stopSearchButton"));
        // A click on Stop only asks for the end; the search takes a while to wind down, so this is
        // waited for before the results are read.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.running(), kRunTimeoutMs);
        QCOMPARE(window.property("searchStatusLabel", "text").toString(), controller.statusText());
        QVERIFY(visible(window, "searchResultLabel"));
        QVERIFY(visible(window, "bestInputsBlock"));
        QCOMPARE(window.property("bestInputsTextArea", "text").toString(), controller.bestInputsText());
        // The set-up is still valid after the stop, so another search can be started straight
        // away.
        QVERIFY(enabled(window, "startSearchButton"));
        QVERIFY(window.saveScreenshot(QStringLiteral("main-window-after-search.png")));

        // The run's outcome, scrolled into view as a user would.
        QQuickItem* scroll = window.item("settingsScroll");
        QVERIFY(scroll != nullptr);
        // The scroll view's contentItem is the Flickable that does the scrolling, and the
        // Flickable has a contentItem of its own that holds the content. Both steps are needed to
        // get a position within the scrolled content.
        auto* flickable = scroll->property("contentItem").value<QQuickItem*>();
        QVERIFY(flickable != nullptr);
        QQuickItem* result = window.item("searchResultLabel");
        // A position in the content's coordinates doesn't change with the scroll. With the label
        // at 900, contentY becomes 700 and the label stands 200 pixels below the top of the view.
        const qreal resultY = result->mapToItem(flickable->property("contentItem").value<QQuickItem*>(), QPointF()).y();
        flickable->setProperty("contentY", resultY - 200);
        QVERIFY(window.saveScreenshot(QStringLiteral("main-window-search-result.png")));
    }
};

QUENWICK_APP_TEST(MainWindowTest)

}  // namespace main_window_test

#include "MainWindowTest.moc"

// What QML sees of the controller: its properties in their order, which of
// them QML may write, and the slots the settings pages call.

#include "app/controller/SearchController.h"
#include "harness/AppTestCase.h"

#include <QtCore/QMetaProperty>
#include <QtTest/QTest>

namespace search_controller_surface_test {

// Checks the controller's Qt meta-object against hand-written lists, so a renamed, reordered or
// dropped member fails here rather than at run time in QML. Both tests read the static meta-object
// and never construct a controller. They share no state and can run in either order.
class SearchControllerSurfaceTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void propertiesInTheirOrder()
    {
        // Order counts, because the whole list is compared at once: a new property must be
        // inserted here at the position where the controller declares it.
        const QStringList expected{
            "packsDirectory", "autoDetectedPacksDirectory", "replayPath", "baseInputScript", "baseInputScriptError",
            "canUndoBaseInputScript", "extractingReplayInputs", "canExtractReplayInputs", "replayInputStatusText",
            "simulationBackendOptions", "simulationBackendId", "simulationHorizonMs", "conditionScript",
            "cpuWorkerCount", "cudaParallelSampleCount", "cudaCalibrationEnabled", "cudaSessionSpecializationEnabled",
            "randomizeSeedsOnStart", "drawTargetsThroughBlocks", "darkMode", "searchAlgorithmOptions",
            "modifierOptions", "evaluationTargetOptions", "searchAlgorithmId", "evaluationTargetId",
            "searchAlgorithmSettings", "modifierPasses", "evaluationTargetSettings", "cuboidTargets",
            "customVolumeTargets", "customVolumeDrawing", "poseTargets", "canStart", "running", "stopping",
            "progressIndeterminate", "progressValue", "validationMessage", "statusText", "liveMetricsVisible",
            "iterationCountText", "throughputText", "elapsedText", "resultText", "bestInputsText"};
        // Only membership matters here, so the order is free. A property that gains or loses its
        // setter must be added or removed.
        const QStringList writable{"packsDirectory", "replayPath", "baseInputScript", "simulationBackendId",
                                   "simulationHorizonMs", "conditionScript", "cpuWorkerCount",
                                   "cudaParallelSampleCount", "cudaCalibrationEnabled",
                                   "cudaSessionSpecializationEnabled", "randomizeSeedsOnStart",
                                   "drawTargetsThroughBlocks", "darkMode", "searchAlgorithmId", "evaluationTargetId"};
        const QMetaObject& meta = quenwick::app::SearchController::staticMetaObject;
        QStringList names;
        // Starting at propertyOffset() skips inherited properties such as QObject's objectName,
        // which would otherwise shift every entry.
        for (int index = meta.propertyOffset(); index < meta.propertyCount(); ++index) {
            const QMetaProperty property = meta.property(index);
            const QString name = QString::fromLatin1(property.name());
            names.append(name);
            // Works both ways: a listed property without write access fails, and so does a
            // writable one that is not listed. A failure returns from the test at once, so the
            // order check below is then not reached.
            QCOMPARE(property.isWritable(), writable.contains(name));
            // A QML binding needs a notify signal to be re-evaluated; only a constant property can
            // do without one.
            QVERIFY2(property.isConstant() || property.hasNotifySignal(), property.name());
        }
        QCOMPARE(names, expected);
    }

    void slotsThePagesCall()
    {
        // Signatures must be in Qt's normalized form, without spaces and with a const QString&
        // parameter written as QString, since indexOfSlot() matches the text exactly. Return types
        // are not part of it.
        const char* const signatures[] = {
            "setSearchAlgorithmSetting(QString,QString)", "setEvaluationTargetSetting(QString,QString)",
            "addModifierPass(QString)", "removeModifierPass(int)", "moveModifierPass(int,int)",
            "setModifierPassId(int,QString)", "setModifierPassSetting(int,QString,QString)",
            "focusSelectedTarget(QString)", "focusSelectedCuboid()", "focusSelectedCustomVolume()", "focusSelectedPoseTarget()",
            "beginCustomVolumeDrawing()", "finishCustomVolumeDrawing()", "cancelCustomVolumeDrawing()",
            "browseForPacksDirectory()", "applyAutoDetectedPacksDirectory()", "browseForReplay()",
            "formatCompactNumber(double)", "extractReplayInputs()", "undoBaseInputScript()", "startSearch()",
            "stopSearch()"};
        const QMetaObject& meta = quenwick::app::SearchController::staticMetaObject;
        for (const char* signature : signatures) {
            // indexOfSlot() gives -1 when nothing matches, and 0 is a valid index. A method that
            // is merely Q_INVOKABLE does not count as a slot and fails too.
            QVERIFY2(meta.indexOfSlot(signature) >= 0, signature);
        }
    }
};

QUENWICK_APP_TEST(SearchControllerSurfaceTest)

}  // namespace search_controller_surface_test

#include "SearchControllerSurfaceTest.moc"

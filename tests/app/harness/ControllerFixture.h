/*
 * Builds a search controller whose outside contacts are under the test's control, and records what
 * it announces. makeController hands over a scripted dialog and a fixed list of places to search;
 * a test that wants to steer the dialog keeps its own shared pointer to it. A SignalRecorder is
 * then attached to the finished controller, after any setup whose signals should not be counted.
 */
#pragma once

#include "app/controller/SearchController.h"
#include "app/dialogs/FileChooser.h"

#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>

#include <memory>
#include <vector>

namespace quenwick::test {

// A dialog that answers what the test set, and records where it opened.
class ScriptedFileChooser final : public app::FileChooser {
public:
    // Returned for folders and files alike. It starts out empty, which is what a dialog returns
    // when the user cancels.
    QString answer;
    QStringList starts;
    QStringList titles;

    QString chooseExistingDirectory(const QString& title, const QString& startDirectory) override
    {
        titles.append(title);
        starts.append(startDirectory);
        return answer;
    }
    QString chooseExistingFile(const QString& title, const QString& startPath) override
    {
        titles.append(title);
        // Records the folder worked out from the start path, not the path itself, unlike the
        // folder dialog above.
        starts.append(app::fileDialogFolder(startPath));
        return answer;
    }
};

// A controller that searches no disk for the game unless given places to
// look, with a scripted dialog.
inline std::unique_ptr<app::SearchController> makeController(
    std::shared_ptr<ScriptedFileChooser> chooser = std::make_shared<ScriptedFileChooser>(),
    QStringList discoveryCandidates = {})
{
    app::SearchControllerServices services;
    services.fileChooser = std::move(chooser);
    // An empty list is passed on as it is, so by default there are no places to search.
    services.discoveryCandidates = std::move(discoveryCandidates);
    return std::make_unique<app::SearchController>(std::move(services));
}

// The controller's argument-free signals by name, in the order emitted.
class SignalRecorder {
public:
    explicit SignalRecorder(app::SearchController& controller)
    {
        using C = app::SearchController;
        // The pointer type admits only signals without arguments, so one that carries a value,
        // such as searchImprovement, cannot be listed. A new signal is recorded only once it has a
        // row here.
        const std::pair<const char*, void (C::*)()> announcements[] = {
            {"packsDirectoryChanged", &C::packsDirectoryChanged},
            {"autoDetectedPacksDirectoryChanged", &C::autoDetectedPacksDirectoryChanged},
            {"replayPathChanged", &C::replayPathChanged},
            {"baseInputScriptChanged", &C::baseInputScriptChanged},
            {"replayInputStateChanged", &C::replayInputStateChanged},
            {"simulationBackendIdChanged", &C::simulationBackendIdChanged},
            {"simulationHorizonMsChanged", &C::simulationHorizonMsChanged},
            {"conditionScriptChanged", &C::conditionScriptChanged},
            {"cpuWorkerCountChanged", &C::cpuWorkerCountChanged},
            {"cudaParallelSampleCountChanged", &C::cudaParallelSampleCountChanged},
            {"cudaCalibrationEnabledChanged", &C::cudaCalibrationEnabledChanged},
            {"cudaSessionSpecializationEnabledChanged", &C::cudaSessionSpecializationEnabledChanged},
            {"randomizeSeedsOnStartChanged", &C::randomizeSeedsOnStartChanged},
            {"drawTargetsThroughBlocksChanged", &C::drawTargetsThroughBlocksChanged},
            {"darkModeChanged", &C::darkModeChanged},
            {"searchAlgorithmIdChanged", &C::searchAlgorithmIdChanged},
            {"evaluationTargetIdChanged", &C::evaluationTargetIdChanged},
            {"searchAlgorithmSettingsChanged", &C::searchAlgorithmSettingsChanged},
            {"modifierPassesChanged", &C::modifierPassesChanged},
            {"evaluationTargetSettingsChanged", &C::evaluationTargetSettingsChanged},
            {"canStartChanged", &C::canStartChanged},
            {"runningChanged", &C::runningChanged},
            {"stoppingChanged", &C::stoppingChanged},
            {"progressChanged", &C::progressChanged},
            {"validationChanged", &C::validationChanged},
            {"statusChanged", &C::statusChanged},
            {"metricsChanged", &C::metricsChanged},
            {"resultChanged", &C::resultChanged},
            {"customVolumeDrawingChanged", &C::customVolumeDrawingChanged},
        };
        for (const auto& [name, signal] : announcements) {
            // The controller is also the receiving context, so on its own thread the lambda runs
            // inside the emit and the names keep the order of emission. Each lambda holds this
            // recorder's address, so the recorder must stay where it was built.
            connections_.push_back(QObject::connect(&controller, signal, &controller,
                                                    [this, name = QString::fromLatin1(name)] { names.append(name); }));
        }
    }
    ~SignalRecorder()
    {
        // Without this, a controller that outlives the recorder would go on appending to a
        // destroyed list.
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
    }

    int count(const QString& name) const { return static_cast<int>(names.count(name)); }

    // Open to the tests, which clear it to start a new stretch of recording.
    QStringList names;

private:
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace quenwick::test

#pragma once

#include "search/records/SearchTimelineSample.h"
#include "viewer/cameras/CarCameraRig.h"
#include "viewer/cameras/RaceCameraResources.h"
#include "viewer/debugger/SimulationDebuggerModel.h"
#include "viewer/debugger/SimulationDebuggerTools.h"
#include "viewer/geometry/RaceGeometry.h"
#include "viewer/loading/MapLoadQueue.h"
#include "viewer/loading/RaceViewerSceneLoadResult.h"
#include "viewer/manual/ManualDriveSession.h"
#include "viewer/playback/PlaybackClock.h"
#include "viewer/preview/InputPreviewBuild.h"
#include "viewer/preview/NewestBuildWorker.h"
#include "viewer/runs/DebuggerRun.h"
#include "viewer/runs/PhysicsBackend.h"
#include "viewer/runs/RaceViewerRunList.h"
#include "viewer/telemetry/TelemetryOverlay.h"
#include "viewer/trajectories/TrajectoryList.h"
#include "viewer/whiteboard/WhiteboardModel.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QQuaternion>
#include <QtGui/QVector2D>
#include <QtGui/QVector3D>
#include <QtQuick3D/QQuick3DGeometry>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quenwick::viewer {

// The gas, brake and steering of one tick of the selected run.
struct TickInputs {
    float accelerate = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;
};

// What a finished map load hands the viewer that its runs, playback and
// cameras depend on.
struct RaceViewerLoadedMap {
    QString packsDirectory;
    QString replayPath;
    PhysicsBackend backend = PhysicsBackend::OptimizedCpu;
    QVector3D sceneBoundsMin;
    QVector3D sceneBoundsMax;
    // Null when the map's environment has no race cameras.
    std::shared_ptr<const RaceCameraResources> cameraResources;
    // The map's live simulation; null when it has none.
    std::shared_ptr<ManualDriveRuntime> runtime;
};

// The race viewer as QML sees it: the runs on the loaded map and the one
// selected, playback time and the car's pose, the car cameras, telemetry
// text and the trajectories drawn into the scene. Lives on the GUI thread.
//
// The members are spread over files by concern: this object with its scene
// and status; playback, time and the car camera; runs and their timing;
// trajectories; telemetry; the reference debugger's run. Each feature keeps
// its state in an object of its own folder (the run list, the playback
// clock, the camera rig, the telemetry overlay, the map-load queue, the
// manual drive's session, the debugger's run, the trajectory list, the
// preview and rebuild workers); this object ties them together and
// announces what changed.
class RaceViewerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(quenwick::viewer::SimulationDebuggerModel* simulationDebugger READ simulationDebugger CONSTANT)
    Q_PROPERTY(quenwick::viewer::WhiteboardModel* whiteboard READ whiteboard CONSTANT)
    Q_PROPERTY(QQuick3DGeometry* trackFilledGeometry READ trackFilledGeometry CONSTANT)
    Q_PROPERTY(QQuick3DGeometry* trackWireGeometry READ trackWireGeometry CONSTANT)
    Q_PROPERTY(QQuick3DGeometry* ellipsoidFilledGeometry READ ellipsoidFilledGeometry CONSTANT)
    Q_PROPERTY(QQuick3DGeometry* selectedEllipsoidFilledGeometry READ selectedEllipsoidFilledGeometry NOTIFY
                   selectedRunChanged)
    Q_PROPERTY(QVariantList ellipsoidFilledGeometries READ ellipsoidFilledGeometries CONSTANT)
    Q_PROPERTY(QQuick3DGeometry* ellipsoidWireGeometry READ ellipsoidWireGeometry CONSTANT)
    Q_PROPERTY(QVariantList carEllipsoids READ carEllipsoids NOTIFY sceneChanged)
    Q_PROPERTY(QVariantList visualInstances READ visualBatches NOTIFY sceneChanged)
    Q_PROPERTY(QVariantList visualBatches READ visualBatches NOTIFY sceneChanged)
    Q_PROPERTY(QVariantList visualMaterials READ visualMaterials NOTIFY sceneChanged)
    Q_PROPERTY(QVariantList trajectoryPaths READ trajectoryPaths NOTIFY trajectoriesChanged)
    Q_PROPERTY(qlonglong trajectoryCount READ trajectoryCount NOTIFY trajectoriesChanged)
    Q_PROPERTY(QString previewInputScript READ previewInputScript WRITE setPreviewInputScript NOTIFY
                   previewInputScriptChanged)
    Q_PROPERTY(qlonglong simulationHorizonMs READ simulationHorizonMs WRITE setSimulationHorizonMs NOTIFY
                   simulationHorizonMsChanged)
    Q_PROPERTY(QVariantList runOptions READ runOptions NOTIFY runsChanged)
    Q_PROPERTY(QVariantList runPoses READ runPoses NOTIFY poseChanged)
    Q_PROPERTY(qlonglong runCount READ runCount NOTIFY runsChanged)
    Q_PROPERTY(QString selectedRunId READ selectedRunId WRITE setSelectedRunId NOTIFY selectedRunChanged)
    Q_PROPERTY(int selectedRunIndex READ selectedRunIndex NOTIFY selectedRunChanged)
    Q_PROPERTY(QVector3D carPosition READ carPosition NOTIFY poseChanged)
    Q_PROPERTY(QQuaternion carRotation READ carRotation NOTIFY poseChanged)
    Q_PROPERTY(int cameraPreset READ cameraPreset WRITE setCameraPreset NOTIFY cameraPresetChanged)
    Q_PROPERTY(bool carCameraAvailable READ carCameraAvailable NOTIFY cameraChanged)
    Q_PROPERTY(QVector3D carCameraPosition READ carCameraPosition NOTIFY cameraChanged)
    Q_PROPERTY(QQuaternion carCameraRotation READ carCameraRotation NOTIFY cameraChanged)
    Q_PROPERTY(QVector3D carCameraTarget READ carCameraTarget NOTIFY cameraChanged)
    Q_PROPERTY(double carCameraFieldOfView READ carCameraFieldOfView NOTIFY cameraChanged)
    Q_PROPERTY(bool hideSelectedCar READ hideSelectedCar NOTIFY cameraChanged)
    Q_PROPERTY(QString telemetryScript READ telemetryScript WRITE setTelemetryScript NOTIFY telemetryScriptChanged)
    Q_PROPERTY(QString defaultTelemetryScript READ defaultTelemetryScript CONSTANT)
    Q_PROPERTY(qlonglong durationMs READ durationMs NOTIFY timelineChanged)
    Q_PROPERTY(qlonglong timeMs READ timeMs WRITE setTimeMs NOTIFY timeChanged)
    Q_PROPERTY(qlonglong currentTick READ currentTick WRITE setCurrentTick NOTIFY timeChanged)
    Q_PROPERTY(qlonglong tickCount READ tickCount NOTIFY timelineChanged)
    Q_PROPERTY(int tickDurationMs READ tickDurationMs CONSTANT)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeChanged)
    Q_PROPERTY(QVariantList checkpointSplits READ checkpointSplits NOTIFY timeChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged)
    Q_PROPERTY(bool takeOverOnInput READ takeOverOnInput WRITE setTakeOverOnInput NOTIFY takeOverOnInputChanged)
    Q_PROPERTY(bool manualDriving READ manualDriving NOTIFY manualDrivingChanged)
    Q_PROPERTY(bool manualSteeringTakenOver READ manualSteeringTakenOver NOTIFY manualInputChanged)
    Q_PROPERTY(bool manualLongitudinalTakenOver READ manualLongitudinalTakenOver NOTIFY manualInputChanged)
    Q_PROPERTY(bool manualLeft READ manualLeft NOTIFY manualInputChanged)
    Q_PROPERTY(bool manualRight READ manualRight NOTIFY manualInputChanged)
    Q_PROPERTY(bool manualAccelerate READ manualAccelerate NOTIFY manualInputChanged)
    Q_PROPERTY(bool manualBrake READ manualBrake NOTIFY manualInputChanged)
    Q_PROPERTY(bool canCopyCurrentInputs READ canCopyCurrentInputs NOTIFY timelineChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    // Why the last map load failed, naming its file; empty once a load starts.
    Q_PROPERTY(QString mapLoadError READ mapLoadError NOTIFY stateChanged)
    Q_PROPERTY(qlonglong triangleCount READ triangleCount NOTIFY sceneChanged)
    Q_PROPERTY(qlonglong visualTriangleCount READ visualTriangleCount NOTIFY sceneChanged)
    Q_PROPERTY(qlonglong visualMeshCount READ visualMeshCount NOTIFY sceneChanged)
    Q_PROPERTY(qlonglong visualBatchCount READ visualBatchCount NOTIFY sceneChanged)
    Q_PROPERTY(qlonglong sourceVisualObjectCount READ sourceVisualObjectCount NOTIFY sceneChanged)
    Q_PROPERTY(qlonglong shadowCount READ shadowCount NOTIFY sceneChanged)
    Q_PROPERTY(qlonglong materialCount READ materialCount NOTIFY sceneChanged)
    Q_PROPERTY(qlonglong diagnosticCount READ diagnosticCount NOTIFY sceneChanged)
    Q_PROPERTY(qlonglong ellipsoidCount READ ellipsoidCount NOTIFY sceneChanged)
    Q_PROPERTY(double sceneRadius READ sceneRadius NOTIFY sceneChanged)
    Q_PROPERTY(QVector3D sceneBoundsMin READ sceneBoundsMin NOTIFY sceneChanged)
    Q_PROPERTY(QVector3D sceneBoundsMax READ sceneBoundsMax NOTIFY sceneChanged)

public:
    explicit RaceViewerController(QObject* parent = nullptr);
    // Tests point the debugger at their own tools.
    RaceViewerController(const SimulationDebuggerTools& debuggerTools, QObject* parent);
    ~RaceViewerController() override;

    SimulationDebuggerModel* simulationDebugger() { return &simulationDebugger_; }
    WhiteboardModel* whiteboard() { return &whiteboard_; }
    // The GPU ray tracer's scene; null before a map is loaded. Its render
    // thread takes a copy only while the GUI thread is blocked.
    std::shared_ptr<const RayTracingSceneData> rayTracingScene() const { return rayTracingScene_; }
    QQuick3DGeometry* trackFilledGeometry() { return &trackFilledGeometry_; }
    QQuick3DGeometry* trackWireGeometry() { return &trackWireGeometry_; }
    QQuick3DGeometry* ellipsoidFilledGeometry() { return ellipsoidGeometries_.front().get(); }
    QQuick3DGeometry* selectedEllipsoidFilledGeometry() const;
    QVariantList ellipsoidFilledGeometries() const;
    QQuick3DGeometry* ellipsoidWireGeometry() { return &ellipsoidWireGeometry_; }
    QVariantList carEllipsoids() const { return carEllipsoids_; }
    QVariantList visualBatches() const { return visualBatches_; }
    QVariantList visualMaterials() const { return visualMaterials_; }
    QVariantList trajectoryPaths() const { return trajectories_.paths(); }
    qlonglong trajectoryCount() const { return trajectories_.paths().size(); }
    QString previewInputScript() const { return previewInputScript_; }
    qlonglong simulationHorizonMs() const { return simulationHorizonMs_; }
    QVariantList runOptions() const;
    QVariantList runPoses() const;
    qlonglong runCount() const { return static_cast<qlonglong>(runs_.size()); }
    QString selectedRunId() const { return runs_.selectedId(); }
    int selectedRunIndex() const { return runs_.selectedIndex(); }
    QVector3D carPosition() const { return carPosition_; }
    QQuaternion carRotation() const { return carRotation_; }
    int cameraPreset() const { return carCamera_.preset(); }
    bool carCameraAvailable() const { return carCamera_.available(); }
    QVector3D carCameraPosition() const { return carCamera_.pose().position; }
    QQuaternion carCameraRotation() const { return carCamera_.pose().rotation; }
    QVector3D carCameraTarget() const { return carCamera_.pose().target; }
    double carCameraFieldOfView() const { return carCamera_.pose().fieldOfView; }
    bool hideSelectedCar() const { return carCamera_.hidesSelectedCar(); }
    QString telemetryScript() const { return telemetry_.script(); }
    QString defaultTelemetryScript() const;
    qlonglong durationMs() const { return playback_.durationMs(); }
    qlonglong timeMs() const { return playback_.timeMs(); }
    qlonglong currentTick() const;
    qlonglong tickCount() const;
    int tickDurationMs() const { return 10; }
    QString timeText() const;
    QVariantList checkpointSplits() const;
    bool playing() const { return playback_.playing(); }
    bool takeOverOnInput() const { return takeOverOnInput_; }
    bool manualDriving() const { return manual_.driving(); }
    bool manualSteeringTakenOver() const { return manual_.takeover().steeringTakenOver(); }
    bool manualLongitudinalTakenOver() const { return manual_.takeover().longitudinalTakenOver(); }
    bool manualLeft() const { return manual_.takeover().held[ManualDriveTakeover::Left]; }
    bool manualRight() const { return manual_.takeover().held[ManualDriveTakeover::Right]; }
    bool manualAccelerate() const { return manual_.takeover().held[ManualDriveTakeover::Accelerate]; }
    bool manualBrake() const { return manual_.takeover().held[ManualDriveTakeover::Brake]; }
    bool canCopyCurrentInputs() const;
    bool loaded() const { return loaded_; }
    bool loading() const { return loading_; }
    QString statusText() const { return statusText_; }
    QString mapLoadError() const { return mapLoadError_; }
    qlonglong triangleCount() const { return triangleCount_; }
    qlonglong visualTriangleCount() const { return visualTriangleCount_; }
    qlonglong visualMeshCount() const { return visualMeshCount_; }
    qlonglong visualBatchCount() const { return static_cast<qlonglong>(visualBatchGeometries_.size()); }
    qlonglong sourceVisualObjectCount() const { return sourceVisualObjectCount_; }
    qlonglong shadowCount() const { return 0; }
    qlonglong materialCount() const { return materialCount_; }
    qlonglong diagnosticCount() const { return diagnosticCount_; }
    qlonglong ellipsoidCount() const { return carEllipsoids_.size(); }
    double sceneRadius() const { return sceneRadius_; }
    QVector3D sceneBoundsMin() const { return sceneBoundsMin_; }
    QVector3D sceneBoundsMax() const { return sceneBoundsMax_; }

    // Outside the QML interface.
    void setStatusText(const QString& text);
    // Zero outside the selected run's frames.
    TickInputs inputsAtTick(std::int64_t tick) const;
    // The latest time a seek may reach: the selected run's last frame, within
    // the timeline.
    std::int64_t seekLimitMs() const;
    PhysicsBackend loadedBackend() const { return loadedBackend_; }
    const QString& loadedPacksDirectory() const { return loadedPacksDirectory_; }
    const QString& loadedReplayPath() const { return loadedReplayPath_; }
    const std::vector<RaceViewerRun>& runs() const { return runs_.all(); }
    void updatePoses();
    void updateCarCamera();

    // Adds a run, or replaces the run of that id in its place. A run without
    // frames is ignored.
    void addOrReplaceRun(const QString& id, const QString& label, RaceViewerFrames frames,
                         vantorel::experimental::PhysicsSandboxInputEvents inputs, bool select,
                         std::shared_ptr<ManualDriveRuntime> runtime);
    // A finished search's best run; it waits for its map when another is loaded.
    void addSearchBestRun(const QString& packsDirectory, const QString& replayPath, const SearchTimeline& frames,
                          const vantorel::experimental::PhysicsSandboxInputEvents& bestInputs,
                          const QString& backendId);
    // A running search's improvement, drawn as a line; it waits for its map
    // like the best run.
    void addSearchImprovementTrajectory(const QString& packsDirectory, const QString& replayPath,
                                        const SearchTimeline& frames, const QString& backendId,
                                        std::uint64_t searchId, std::uint64_t improvementNumber);
    // True when the improvement's line exists afterwards.
    bool addImprovementTrajectory(std::uint64_t searchId, std::uint64_t improvementNumber,
                                  const RaceViewerFrames& frames);
    void updateBestTrajectory(const QString& label, const RaceViewerFrames& frames);

    // Makes a loaded map the viewer's: its runs and trajectories start empty,
    // then the search results that waited for it are shown.
    void applyLoadedMap(const RaceViewerLoadedMap& map);
    // Applies the result of the load of that generation; an older one is dropped.
    void finishMapLoad(std::uint64_t generation, RaceViewerSceneLoadResult result);
    void applyPendingBestRun();
    // True when nothing of the loaded map was left waiting.
    bool applyPendingImprovements();
    bool hasPendingBestRun() const { return pendingBestRun_.has_value(); }
    std::size_t pendingImprovementCount() const { return pendingImprovements_.size(); }

public slots:
    void setTimeMs(qlonglong value);
    void setCurrentTick(qlonglong tick);
    void setSelectedRunId(const QString& value);
    void setPreviewInputScript(const QString& value);
    void setSimulationHorizonMs(qlonglong value);
    void setTakeOverOnInput(bool value);
    void setCameraPreset(int value);
    void setTelemetryScript(const QString& value);
    void play();
    void pause();
    void togglePlayback();
    void jumpToStart();
    void jumpToEnd();
    void stopManualDrive();
    void loadMap(const QString& packsDirectory, const QString& replayPath);
    void loadMap(const QString& packsDirectory, const QString& replayPath, const QString& backendId);
    void startManualDrive();
    bool giveUpManualDrive();
    bool respawnManualDrive();
    void setManualInput(const QString& input, bool active);
    void releaseManualInputs();
    QString currentInputScript() const;
    bool startSimulationDebugger();
    void stopSimulationDebugger();
    bool hasTrajectoryForRun(const QString& runId) const;
    bool trajectoryVisibleForRun(const QString& runId) const;
    void setTrajectoryVisibleForRun(const QString& runId, bool visible);
    bool hasPreviewTrajectories() const;
    void clearPreviewTrajectories();
    QVector2D cameraClipPlanes(const QVector3D& cameraPosition, double cameraDistance) const;
    QString renderTelemetry(const QString& script, const QVector3D& cameraPosition) const;
    QString telemetryScriptError(const QString& script) const;

signals:
    void sceneChanged();
    void poseChanged();
    void timelineChanged();
    void timeChanged();
    void playbackChanged();
    void takeOverOnInputChanged();
    void manualDrivingChanged();
    void manualInputChanged();
    void stateChanged();
    void runsChanged();
    void selectedRunChanged();
    void trajectoriesChanged();
    void previewInputScriptChanged();
    void simulationHorizonMsChanged();
    void cameraPresetChanged();
    void cameraChanged();
    void telemetryScriptChanged();

private:
    const RaceViewerRun* selectedRun() const { return runs_.selected(); }
    RaceViewerRun* findRun(const QString& id) { return runs_.find(id); }
    // Takes the selected run's duration, the time kept within it.
    void fitTimelineToSelectedRun();
    void haltPlayback();
    void playbackStep();
    // Moves the time and announces it when it changed.
    void moveTimeTo(std::int64_t timeMs);
    // Map loads: one worker at a time, the newest waiting request next.
    void beginMapLoad(const QString& packsDirectory, const QString& replayPath, PhysicsBackend backend);
    void queueMapLoad(const RaceViewerMapLoadRequest& request);
    // A load that failed: its reason as the status and as `mapLoadError`.
    void reportMapLoadFailure(const QString& reason);
    void clearMapLoadError();
    void finishMapLoadThread(QThread* thread);
    void installLoadedScene(RaceViewerSceneLoadResult& result);
    // Each asks its worker for a fresh build: at once when idle, else when
    // the running one ends.
    void requestInputPreview();
    void requestStoredRunRebuilds();
    void retireInputPreview();
    void retireStoredRunRebuilds();
    void startInputPreviewBuild();
    void applyInputPreviewResult(std::uint64_t previewGeneration, std::uint64_t mapGeneration,
                                 RaceViewerInputPreviewResult result);
    void removeInputPreview();
    void startStoredRunRebuilds();
    void finishStoredRunRebuilds(std::uint64_t rebuildGeneration, std::uint64_t mapGeneration,
                                 StoredRunRebuildResults& results);
    float pathHalfWidth() const;
    // Manual drive and takeover.
    bool beginManualDrive(const QString& statusText, bool keepHeldKeys);
    void manualDriveStep();
    bool takeOverSelectedRun(const QString& input, bool active);
    void finishManualDrive(const QString& text, bool releaseInputs);
    // The reference debugger's session, seen as the run "debug".
    void consumeDebuggerFrame(const QVariantMap& state);
    void followDebuggerState();
    void finishDebuggerSession();

    SimulationDebuggerModel simulationDebugger_;
    // Made without a parent; its boards follow the loaded map.
    WhiteboardModel whiteboard_;
    RaceGeometry trackFilledGeometry_;
    RaceGeometry trackWireGeometry_;
    std::vector<std::unique_ptr<RaceGeometry>> visualBatchGeometries_;
    // What the ray-traced view draws: the same triangles as the batches.
    std::shared_ptr<const RayTracingSceneData> rayTracingScene_;
    std::vector<std::unique_ptr<RaceGeometry>> ellipsoidGeometries_;
    RaceGeometry ellipsoidWireGeometry_;
    RaceViewerRunList runs_;
    std::optional<RaceViewerPendingBestRun> pendingBestRun_;
    std::vector<RaceViewerPendingImprovement> pendingImprovements_;
    QVariantList carEllipsoids_;
    QVariantList visualBatches_;
    QVariantList visualMaterials_;
    TrajectoryList trajectories_;
    QVector3D carPosition_;
    QQuaternion carRotation_;
    TelemetryOverlay telemetry_;
    QString statusText_ = QStringLiteral("No map loaded");
    QString mapLoadError_;
    QString loadedPacksDirectory_;
    QString loadedReplayPath_;
    QString previewInputScript_;
    qint64 simulationHorizonMs_ = 6000;
    qint64 triangleCount_ = 0;
    qint64 visualTriangleCount_ = 0;
    qint64 sourceVisualObjectCount_ = 0;
    qint64 visualMeshCount_ = 0;
    qint64 materialCount_ = 0;
    qint64 diagnosticCount_ = 0;
    double sceneRadius_ = 1.0;
    QVector3D sceneBoundsMin_;
    QVector3D sceneBoundsMax_;
    bool loaded_ = false;
    bool loading_ = false;
    bool takeOverOnInput_ = false;
    PlaybackClock playback_;
    // Holds the loaded map's live simulation.
    ManualDriveSession manual_;
    std::shared_ptr<ManualDriveRuntime> previewRuntime_;
    MapLoadQueue mapLoads_;
    NewestBuildWorker preview_{this};
    NewestBuildWorker rebuilds_{this};
    // Grows with every map applied. Preview and rebuild results carry the
    // value of the map they simulated: a load starts before its map is
    // applied, so its own generation cannot tell the maps apart.
    std::uint64_t appliedMapGeneration_ = 0;
    CarCameraRig carCamera_;
    // Over the debugger, the runs and playback, declared before it.
    DebuggerRun debuggerRun_;
    PhysicsBackend loadedBackend_ = PhysicsBackend::OptimizedCpu;
};

}  // namespace quenwick::viewer

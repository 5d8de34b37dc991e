#pragma once

#include "search/records/SearchBackend.h"

#include <QtCore/QString>

namespace quenwick::app {

// The search page's settings that are one stored value each (paths, the
// backend and its numbers, switches): read once at the start, each written
// under its own key when it changes. The scripts and the composition are
// stored elsewhere.
class PlainSearchSettings {
public:
    // The defaults, before the stored values are read; the worker count's
    // follows the machine.
    explicit PlainSearchSettings(QString defaultCpuWorkerCount);
    // The stored values, each one's default where none is stored.
    void read();

    const QString& packsDirectory() const { return packsDirectory_; }
    const QString& replayPath() const { return replayPath_; }
    SearchBackend simulationBackend() const { return simulationBackend_; }
    const QString& simulationHorizonMs() const { return simulationHorizonMs_; }
    const QString& cpuWorkerCount() const { return cpuWorkerCount_; }
    const QString& cudaParallelSampleCount() const { return cudaParallelSampleCount_; }
    bool cudaCalibrationEnabled() const { return cudaCalibrationEnabled_; }
    bool cudaSessionSpecializationEnabled() const { return cudaSessionSpecializationEnabled_; }
    bool randomizeSeedsOnStart() const { return randomizeSeedsOnStart_; }
    bool drawTargetsThroughBlocks() const { return drawTargetsThroughBlocks_; }
    bool darkMode() const { return darkMode_; }

    // Each stores a new value and returns true; an unchanged one is neither
    // kept nor written.
    bool setPacksDirectory(const QString& value);
    bool setReplayPath(const QString& value);
    // Stored as the id it was chosen by.
    bool setSimulationBackend(SearchBackend backend, const QString& id);
    bool setSimulationHorizonMs(const QString& value);
    bool setCpuWorkerCount(const QString& value);
    bool setCudaParallelSampleCount(const QString& value);
    bool setCudaCalibrationEnabled(bool value);
    bool setCudaSessionSpecializationEnabled(bool value);
    bool setRandomizeSeedsOnStart(bool value);
    bool setDrawTargetsThroughBlocks(bool value);
    bool setDarkMode(bool value);

private:
    QString defaultCpuWorkerCount_;
    QString packsDirectory_;
    QString replayPath_;
    SearchBackend simulationBackend_ = SearchBackend::Reference;
    QString simulationHorizonMs_;
    QString cpuWorkerCount_;
    QString cudaParallelSampleCount_;
    bool cudaCalibrationEnabled_ = false;
    bool cudaSessionSpecializationEnabled_ = true;
    bool randomizeSeedsOnStart_ = true;
    bool drawTargetsThroughBlocks_ = false;
    bool darkMode_ = false;
};

}  // namespace quenwick::app

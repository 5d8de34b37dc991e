#pragma once

#include "viewer/debugger/SimulationDebuggerModel.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// A small source tree on disk in place of the embedded one, and waiting for
// the model's background work.
namespace debuggertest {

// The runtime file's lines: code on 3, 5, 6 and 8, a comment on 7.
extern const char* const kRuntimeFile;
inline const QString kRuntimePath = QStringLiteral("src/simulation/runtime/ReplaySimulationRuntime.cpp");

class SourceTreeFixture {
public:
    // Files by path below the tree; without any, the runtime file and a
    // physics file.
    explicit SourceTreeFixture(const QList<QPair<QString, QByteArray>>& files = {});

    QString root() const { return directory_.path(); }

private:
    QTemporaryDir directory_;
};

// Tools over the tree; a tool given as empty is missing.
quenwick::viewer::SimulationDebuggerTools ToolsFor(const SourceTreeFixture& tree, const QString& program);

// Waits until the model has prepared its sources.
bool WaitUntilPrepared(const quenwick::viewer::SimulationDebuggerModel& model);

}  // namespace debuggertest

/*
 * Supplies default tool settings, mostly from build-time macros, and looks for the worker program
 * relative to the running application.
 */
#include "viewer/debugger/SimulationDebuggerTools.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace quenwick::viewer {

SimulationDebuggerTools DefaultSimulationDebuggerTools()
{
    return {
        QStringLiteral(":/simulation-debug"),
        QStringLiteral(QUENWICK_WORKER_SOURCE_ROOT),
        QString(),
        QStringLiteral(QUENWICK_LLDB_PATH),
        QStringLiteral(QUENWICK_TERMINAL_BRIDGE_PATH),
    };
}

QString DefaultWorkerProgramPath()
{
    const QDir directory(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral(QUENWICK_WORKER_FILE_NAME);
    const QString beside = directory.filePath(name);
    // The bin path is returned without a check, so the result may name a file that does not exist.
    return QFileInfo::exists(beside) ? beside : directory.filePath(QStringLiteral("bin/") + name);
}

}  // namespace quenwick::viewer

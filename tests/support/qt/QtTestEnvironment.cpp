/*
 * Makes the config and runtime folders under a temporary home and exports their paths as
 * environment variables; on failure it returns false with no variable changed.
 */
#include "support/qt/QtTestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace quenwick::test {

bool PrepareQtTestEnvironment(const QTemporaryDir& home)
{
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    // The XDG rules want the runtime folder open to its owner alone.
    if (!QDir().mkpath(config) || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        return false;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return true;
}

}  // namespace quenwick::test

/*
 * Decides, before any settings are opened, whether a run uses the stored files or an empty folder
 * of its own. The install step registers the format, then examines each candidate file by its
 * metadata, without opening it. The first unusable one sends both scopes to a temporary folder and
 * yields the user's message; otherwise the native paths stay.
 */
#include "app/settings/SettingsStorage.h"

#include "app/settings/SettingsFileFormat.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace quenwick::app {

namespace settings_storage_detail {

QString Unusable(const QString& path)
{
    const QFileInfo info(path);
    // Asked first, since isFile() is also false for a missing path, which is no problem here.
    if (!info.exists()) {
        return QString();
    }
    if (!info.isFile()) {
        return QStringLiteral("The settings file %1 is not a regular file.").arg(QDir::toNativeSeparators(path));
    }
    // Exactly 268435456 bytes (256 MiB) still passes; one byte more does not.
    if (info.size() > kMaximumSettingsFileBytes) {
        return QStringLiteral("The settings file %1 is larger than any this program writes.")
            .arg(QDir::toNativeSeparators(path));
    }
    return QString();
}

// Lives until the program ends, with whatever the run stored in it.
const QTemporaryDir& RunSettingsFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

}  // namespace settings_storage_detail

QSettings::Format ApplicationSettingsFormat()
{
    // The extension must match the one ApplicationSettingsFiles appends, or the check would
    // examine other files than QSettings opens.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), ReadSettingsFile, WriteSettingsFile, Qt::CaseSensitive);
    return format;
}

QStringList ApplicationSettingsFiles()
{
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
    folders += QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders += QLibraryInfo::path(QLibraryInfo::SettingsPath);
    // The writable folder usually recurs among the standard locations; the first occurrence stays,
    // so the order holds.
    folders.removeDuplicates();
    QStringList files;
    for (const QString& folder : folders) {
        files += QDir(folder).filePath(organisation + u'/' + application + QStringLiteral(".conf"));
        files += QDir(folder).filePath(organisation + QStringLiteral(".conf"));
    }
    return files;
}

QString InstallApplicationSettings()
{
    using namespace settings_storage_detail;
    const QSettings::Format format = ApplicationSettingsFormat();
    QSettings::setDefaultFormat(format);
    for (const QString& file : ApplicationSettingsFiles()) {
        const QString problem = Unusable(file);
        if (problem.isEmpty()) {
            continue;
        }
        const QTemporaryDir& folder = RunSettingsFolder();
        QSettings::setPath(format, QSettings::UserScope, folder.path());
        // QSettings falls back to the system scope for keys the user scope lacks, so moving only
        // the latter could still open the refused file.
        QSettings::setPath(format, QSettings::SystemScope, folder.path());
        return problem + QStringLiteral(" The window starts with the default settings and keeps nothing of this "
                                        "run; the file is left as it is.");
    }
    return QString();
}

}  // namespace quenwick::app

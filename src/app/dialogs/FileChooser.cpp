/*
 * Shows Qt's folder and file dialogs and works out where they open. The start helpers turn a
 * stored path into an existing place, with the home folder as last resort, and the chooser reduces
 * a file path to its folder before it shows the dialog. Both dialogs first pass the widgets check,
 * and a failed check answers as a cancel does.
 */
#include "app/dialogs/FileChooser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

namespace quenwick::app {

namespace file_chooser_detail {

bool widgetsAvailable()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // The class name is checked through Qt's meta-object, so a plain QGuiApplication fails and a
    // class derived from QApplication passes.
    return application != nullptr && application->inherits("QApplication");
}

class SystemFileChooser final : public FileChooser {
public:
    QString chooseExistingDirectory(const QString& title, const QString& startDirectory) override
    {
        if (!widgetsAvailable()) {
            return {};
        }
        return QFileDialog::getExistingDirectory(nullptr, title, startDirectory, QFileDialog::ShowDirsOnly);
    }

    QString chooseExistingFile(const QString& title, const QString& startPath) override
    {
        if (!widgetsAvailable()) {
            return {};
        }
        // Any existing file: whether it is a replay is judged afterwards.
        return QFileDialog::getOpenFileName(nullptr, title, fileDialogFolder(startPath));
    }
};

}  // namespace file_chooser_detail

QString packsDirectoryDialogStart(const QString& packsDirectory, const QString& suggestion)
{
    // The suggestion counts only while no directory is set: a set path that no longer exists leads
    // to the home folder, not to the suggestion.
    const QFileInfo start(packsDirectory.isEmpty() ? suggestion : packsDirectory);
    if (!start.filePath().isEmpty() && start.isDir()) {
        return start.absoluteFilePath();
    }
    return QDir::homePath();
}

QString replayDialogStart(const QString& replayPath)
{
    const QFileInfo start(replayPath);
    if (!replayPath.isEmpty() && start.isFile()) {
        return start.absoluteFilePath();
    }
    return QDir::homePath();
}

QString fileDialogFolder(const QString& startPath)
{
    const QFileInfo start(startPath);
    // For the file "/r/lap.Replay.Gbx" this gives "/r", even when the file itself is gone.
    return start.isDir() ? startPath : start.absolutePath();
}

std::unique_ptr<FileChooser> makeSystemFileChooser()
{
    return std::make_unique<file_chooser_detail::SystemFileChooser>();
}

}  // namespace quenwick::app

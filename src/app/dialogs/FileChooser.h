#pragma once

#include <QtCore/QString>

#include <memory>

namespace quenwick::app {

// The two path dialogs of the search page. Each answers the chosen path, or
// the empty text when the user cancelled or no dialog could be shown.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Opens in the start directory.
    virtual QString chooseExistingDirectory(const QString& title, const QString& startDirectory) = 0;
    // Opens in the start path when it is a directory, else in the folder
    // that holds it.
    virtual QString chooseExistingFile(const QString& title, const QString& startPath) = 0;
};

// The folder the packs dialog opens in: the packs directory, else the
// suggestion, when that names an existing directory; else the home folder.
QString packsDirectoryDialogStart(const QString& packsDirectory, const QString& suggestion);

// The replay's own path when it names an existing file, else the home folder.
QString replayDialogStart(const QString& replayPath);

// Where an existing-file dialog opens for a start path.
QString fileDialogFolder(const QString& startPath);

// Qt's file dialogs, modal on the GUI thread. They need a widgets
// application; under any other application object nothing is shown.
std::unique_ptr<FileChooser> makeSystemFileChooser();

}  // namespace quenwick::app

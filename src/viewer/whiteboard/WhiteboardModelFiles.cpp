/*
 * Moves the model's drawings to and from a board set document on the local disk. Both directions
 * return whether they succeeded and describe refused input in the operation message. Export
 * serializes the whole of boards_ and puts the finished document in place in one step. Import
 * parses into a vector of its own and checks that completely before it touches boards_, so a
 * refused document leaves the drawings as they were.
 */
#include "viewer/whiteboard/WhiteboardBoardSet.h"
#include "viewer/whiteboard/WhiteboardModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace quenwick::viewer {

bool WhiteboardModel::exportBoardSet(const QUrl& fileUrl)
{
    const QString path = WhiteboardLocalFilePath(fileUrl);
    if (path.isEmpty() || boards_.empty()) {
        setOperationMessage(QStringLiteral("Choose a file after placing at least one drawing."));
        return false;
    }
    QSaveFile file(path);
    // The failures name the file and the system's reason: a wrong folder
    // typed in the dialog shows for what it is.
    if (!file.open(QIODevice::WriteOnly)) {
        setOperationMessage(QStringLiteral("The whiteboard set could not be opened for writing: %1 (%2).")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    // The set is named after the file without its last suffix, so "routes.v2.json" offers
    // "routes.v2" for normalization. A name that normalizes to nothing gets the fixed name below.
    QString setName = NormalizeWhiteboardBoardName(QFileInfo(path).completeBaseName());
    if (setName.isEmpty()) {
        setName = QStringLiteral("Whiteboard set");
    }
    QByteArray document = SerializeWhiteboardBoardSet(boards_, setName);
    // Indented, a large set would be more than the import reads.
    if (document.size() > kWhiteboardMaximumBoardSetBytes) {
        document = SerializeWhiteboardBoardSet(boards_, setName, WhiteboardDocumentForm::Compact);
    }
    // QSaveFile writes to a temporary file and replaces the target in commit(). A short write ends
    // the condition before commit() runs, so an existing file at the path keeps its content.
    if (file.write(document) != document.size() || !file.commit()) {
        setOperationMessage(QStringLiteral("The whiteboard set could not be saved: %1 (%2).")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    setOperationMessage(QStringLiteral("Whiteboard set exported."));
    return true;
}

bool WhiteboardModel::importBoardSet(const QUrl& fileUrl)
{
    const QString path = WhiteboardLocalFilePath(fileUrl);
    QFile file(path);
    // Only a regular file is read, and never more than the cap, whatever
    // its size claims.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() <= 0 || info.size() > kWhiteboardMaximumBoardSetBytes ||
        !file.open(QIODevice::ReadOnly)) {
        setOperationMessage(QStringLiteral("Choose a valid whiteboard set smaller than 16 MB."));
        return false;
    }
    // Asks for one byte more than the cap, so a file that grew after the size check shows as too
    // large instead of being cut to a prefix and parsed.
    const QByteArray document = file.read(kWhiteboardMaximumBoardSetBytes + 1);
    if (document.isEmpty() || document.size() > kWhiteboardMaximumBoardSetBytes) {
        setOperationMessage(QStringLiteral("Choose a valid whiteboard set smaller than 16 MB."));
        return false;
    }
    std::vector<WhiteboardBoard> imported;
    QString error;
    const bool parsed = ParseWhiteboardBoardSet(document, &imported, &error);
    // Compares with the room that is left: with a limit of 10 and 8 drawings present, 2 may come
    // in and 3 are refused. The set is taken whole or not at all.
    if (!parsed || int(imported.size()) > kWhiteboardMaximumBoardCount - boardCount()) {
        setOperationMessage(error.isEmpty() ? QStringLiteral("The imported set exceeds the drawing limit.") : error);
        return false;
    }
    // A board without a map key takes the current map's key further down. With no map loaded there
    // is none to take, so a single such board refuses the set while boards_ is still unchanged.
    if (mapKey_.isEmpty()) {
        for (const WhiteboardBoard& board : imported) {
            if (board.mapKey.isEmpty()) {
                setOperationMessage(QStringLiteral("Load a map before importing map-neutral drawings."));
                return false;
            }
        }
    }
    const size_t previousCount = boards_.size();
    for (WhiteboardBoard& board : imported) {
        // The id from the document is dropped, so importing a set that was exported from this
        // model does not bring back the ids of drawings it still holds.
        board.id = NewWhiteboardId();
        if (board.mapKey.isEmpty()) {
            board.mapKey = mapKey_;
        }
        boards_.push_back(std::move(board));
    }
    if (!persistBoards()) {
        // The imported boards stand at the end, so cutting back to the old count removes exactly
        // those: 3 before and 2 imported, then resize(3). Views are signalled after this point, so
        // they hear nothing of a failed import.
        boards_.resize(previousCount);
        return false;
    }
    emit boardsChanged();
    // The boards were moved out one by one, but the vector keeps its length, so size() still gives
    // the imported count.
    setOperationMessage(QStringLiteral("Imported %1 drawing(s).").arg(imported.size()));
    return true;
}

}  // namespace quenwick::viewer

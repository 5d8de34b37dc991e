#pragma once

#include "viewer/whiteboard/WhiteboardBoard.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QVector3D>

#include <vector>

// The board-set document: JSON that carries whiteboard drawings, both in
// files the user exchanges and in the settings that keep them across runs.
namespace quenwick::viewer {

inline constexpr qint64 kWhiteboardMaximumBoardSetBytes = 16 * 1024 * 1024;

enum class WhiteboardDocumentForm {
    Indented,  // a file for people
    Compact,   // the settings, and a file too large to read indented
};

// The document, members sorted by key, version 3. A map name is written
// with every "$" doubled, so that the reader's cleaning gives back the
// stored (already clean) name instead of cleaning it a second time.
QByteArray SerializeWhiteboardBoardSet(const std::vector<WhiteboardBoard>& boards, const QString& setName,
                                       WhiteboardDocumentForm form = WhiteboardDocumentForm::Indented);

enum class WhiteboardBoardCount {
    AtLeastOne,  // a file the user imports
    MayBeEmpty,  // the persisted list, which the user may have emptied
};

// Reads a document of version 2 or 3, checking every limit; on failure
// `boards` is left empty and `error` holds one message. False without
// touching anything when a pointer is null.
bool ParseWhiteboardBoardSet(const QByteArray& document, std::vector<WhiteboardBoard>* boards, QString* error,
                             WhiteboardBoardCount count = WhiteboardBoardCount::AtLeastOne);

// A member that exists, is a JSON number and is finite.
bool ReadWhiteboardNumber(const QJsonObject& object, const QString& key, double* value);
// An array of exactly three finite JSON numbers, narrowed to single precision.
bool ReadWhiteboardVector3(const QJsonValue& value, QVector3D* vector);

// The absolute local path of a file URL or a bare path; empty for any other scheme.
QString WhiteboardLocalFilePath(const QUrl& url);

}  // namespace quenwick::viewer

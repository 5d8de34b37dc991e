#pragma once

#include "viewer/debugger/InlineValues.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

// What one LLDB answer says: the worker's state and error lines, a debug
// print block, frame variables and where the worker stopped. Read on a pool
// thread.
namespace quenwick::viewer {

struct ProcessedDebuggerOutput {
    QString rawText;
    QString cleanText;
    QString stopFile;  // the last source location, cleaned; empty when none
    QStringList errors;  // worker errors and unreadable state lines, in order
    QStringList debugPrintLines;
    QVariantList frames;  // state frames, in line order
    QVariantList variables;  // maps "name", "value", "type", by name
    InlineValuesByPath inlineValues;
    qint64 textRevision = 0;
    int stopLine = -1;
    bool hasError = false;
    bool atTickBoundary = false;
};

inline constexpr int kMaximumFrameVariables = 512;

ProcessedDebuggerOutput ProcessDebuggerOutput(const QString& answer, bool isFrameVariables, bool isExecution,
                                              const QString& debugPrintId);

// The frame the viewer gets from one state line's JSON object.
QVariantMap StateFrameFromJson(const QJsonObject& state);

// LLDB reported an error, anywhere in the text.
bool HoldsDebuggerError(const QString& text);

// The begin and end lines an evaluated print statement writes around its
// output.
QString DebugPrintBeginMarker(const QString& token);
QString DebugPrintEndMarker(const QString& token);

}  // namespace quenwick::viewer

#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One file of the embedded source tree as the debugger shows it. Rows are
// display lines (after live edits); each row carries the line the worker was
// built with (its native line), which is all LLDB ever sees.
namespace quenwick::viewer {

// A change from the tick on which it applies; `executable` when the worker
// must stop at its line and act.
struct QueuedChange {
    qint64 tick = 0;
    bool executable = false;
};

// Inserted rows are numbered from here, so they never meet loaded rows.
inline constexpr qint64 kFirstInsertedLineId = qint64(1) << 32;

struct SourceFile {
    QString path;  // below the tree's root, beginning with "src/"
    QString nativePath;  // as the worker's debug information names it
    QStringList embeddedLines;
    // One element per row, in display order.
    QStringList currentLines;
    // The rows in colour, made when the file is first shown (the tree holds
    // over a thousand files) and again after a change of its rows or theme.
    mutable QStringList highlightedLines;
    mutable bool highlightedDark = false;
    QStringList inlineValues;
    QList<qint64> lineIds;
    QList<int> embeddedLineNumbers;  // 0 for an inserted row
    QList<int> nativeLineNumbers;
    QHash<qint64, QueuedChange> liveEdits;  // by row identity
    QHash<int, QueuedChange> deletedLines;  // by native line
    QSet<qint64> breakpointLineIds;
    QSet<int> executableNativeLines;

    bool HasEdits() const { return !liveEdits.isEmpty() || !deletedLines.isEmpty(); }
    int RowCount() const { return int(currentLines.size()); }
    // The 0-based row of an identity, -1 when no row has it.
    int RowOf(qint64 lineId) const { return int(lineIds.indexOf(lineId)); }
};

// "path:line", the key of breakpoints and stops.
QString LocationKey(const QString& path, int line);

// The 1-based display line that stands for native line N: its own row, else
// a row mapped onto it, else the next row after it, else the last row; -1 for
// N below 1 or an empty file.
int DisplayLineOfNativeLine(const SourceFile& file, int nativeLine);

// A file as loaded: rows 1..n, no edits.
SourceFile LoadedSourceFile(const QString& path, const QString& nativePath, const QStringList& lines);

// Puts the rows back to the embedded text with identities 1..n.
void RebuildRowsFromEmbeddedText(SourceFile& file);

// The rows in colour for the theme, highlighted now unless they already are.
const QStringList& HighlightedRows(const SourceFile& file, bool dark);

}  // namespace quenwick::viewer

/*
 * Builds a source file's rows from its embedded lines, translates native line numbers into display
 * lines, and colours rows on demand. Loading sets the paths and text, then the rebuild derives the
 * parallel per-row lists, which must stay equally long and in the same order. Lookups and
 * colouring read those lists later.
 */
#include "viewer/debugger/SourceFile.h"

#include "viewer/debugger/SourceHighlighter.h"

namespace quenwick::viewer {

QString LocationKey(const QString& path, int line)
{
    return path + QLatin1Char(':') + QString::number(line);
}

int DisplayLineOfNativeLine(const SourceFile& file, int nativeLine)
{
    if (nativeLine < 1) {
        return -1;
    }
    // Inserted rows hold 0 here and nativeLine is at least 1, so they cannot match.
    const qsizetype own = file.embeddedLineNumbers.indexOf(nativeLine);
    if (own >= 0) {
        return int(own) + 1;
    }
    const qsizetype mapped = file.nativeLineNumbers.indexOf(nativeLine);
    if (mapped >= 0) {
        return int(mapped) + 1;
    }
    for (int row = 0; row < file.RowCount(); ++row) {
        if (file.embeddedLineNumbers[row] > nativeLine) {
            return row + 1;
        }
    }
    return file.RowCount() > 0 ? file.RowCount() : -1;
}

SourceFile LoadedSourceFile(const QString& path, const QString& nativePath, const QStringList& lines)
{
    SourceFile file;
    file.path = path;
    file.nativePath = nativePath;
    file.embeddedLines = lines;
    RebuildRowsFromEmbeddedText(file);
    return file;
}

// Leaves the recorded edits, deletions and breakpoints as they are.
void RebuildRowsFromEmbeddedText(SourceFile& file)
{
    const qsizetype count = file.embeddedLines.size();
    file.currentLines = file.embeddedLines;
    file.highlightedLines.clear();
    file.lineIds.clear();
    file.embeddedLineNumbers.clear();
    file.lineIds.reserve(count);
    file.embeddedLineNumbers.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        file.lineIds.push_back(index + 1);
        file.embeddedLineNumbers.push_back(int(index) + 1);
    }
    file.nativeLineNumbers = file.embeddedLineNumbers;
    file.inlineValues = QStringList(count, QString());
}

// Fills a mutable cache through a const file, so two threads must not call it on the same file at
// once.
const QStringList& HighlightedRows(const SourceFile& file, bool dark)
{
    // An edit clears the rows; a row count that differs means the same.
    if (file.highlightedDark != dark || file.highlightedLines.size() != file.currentLines.size()) {
        file.highlightedLines.clear();
        file.highlightedLines.reserve(file.currentLines.size());
        for (const QString& line : file.currentLines) {
            file.highlightedLines.push_back(HighlightSourceLine(line, dark));
        }
        file.highlightedDark = dark;
    }
    return file.highlightedLines;
}

}  // namespace quenwick::viewer

// The selected file's rows as the source view shows them, and the inline
// values of the current stop.
#include "viewer/debugger/SimulationDebuggerModel.h"

#include "viewer/debugger/SourceHighlighter.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>

namespace quenwick::viewer {

// Builds one map per row by reading the file's parallel lists at the same index, so each of them
// needs RowCount() entries. An unknown selected path gives an empty list.
QVariantList SimulationDebuggerModel::lines() const
{
    const SourceFile* file = findFile(selectedFilePath_);
    if (file == nullptr) {
        return {};
    }
    const bool activeFile = file->path == activeFilePath_;
    const QStringList& highlighted = HighlightedRows(*file, darkMode_);
    QVariantList rows;
    rows.reserve(file->RowCount());
    for (int row = 0; row < file->RowCount(); ++row) {
        const qint64 lineId = file->lineIds[row];
        // Zero marks a row that was inserted; otherwise the number is 1-based, so 12 takes its
        // original text from embeddedLines[11]. A number beyond the list yields an empty original.
        const int embedded = file->embeddedLineNumbers[row];
        const bool inserted = embedded == 0;
        const bool breakpoint = file->breakpointLineIds.contains(lineId);
        // Rows count from 0 and activeLine_ from 1, so its idle value of -1 matches no row.
        const bool activeRow = activeFile && row + 1 == activeLine_;
        rows.push_back(QVariantMap{
            {QStringLiteral("number"), row + 1},
            {QStringLiteral("lineId"), qulonglong(lineId)},
            {QStringLiteral("text"), file->currentLines[row]},
            {QStringLiteral("original"),
             embedded >= 1 && embedded <= file->embeddedLines.size() ? file->embeddedLines[embedded - 1] : QString()},
            {QStringLiteral("highlighted"), highlighted[row]},
            {QStringLiteral("active"), active_ && activeRow},
            {QStringLiteral("breakpoint"), breakpoint},
            {QStringLiteral("modified"), file->liveEdits.contains(lineId)},
            {QStringLiteral("inserted"), inserted},
            {QStringLiteral("editable"), inserted || IsCodeLine(file->currentLines[row])},
            {QStringLiteral("executable"),
             file->executableNativeLines.contains(file->nativeLineNumbers[row]) || breakpoint || activeRow},
            {QStringLiteral("inlineValue"), file->inlineValues[row]},
        });
    }
    return rows;
}

QString SimulationDebuggerModel::inlineValueForLine(const QString& text) const
{
    QList<QPair<QString, QString>> namesAndValues;
    namesAndValues.reserve(qsizetype(frameVariables_.size()));
    for (const FrameVariable& variable : frameVariables_) {
        namesAndValues.push_back({variable.name, variable.value});
    }
    return InlineValueForLine(InlineValueMatchers(namesAndValues), text);
}

void SimulationDebuggerModel::applyInlineValues(const InlineValuesByPath& valuesByPath)
{
    for (SourceFile& file : files_) {
        QStringList values = valuesByPath.value(file.path);
        // A file without computed values gets an empty list here; the resize pads it with empty
        // strings so that lines() can index it for each row.
        values.resize(file.RowCount());
        file.inlineValues = values;
    }
}

InlineValuesByPath SimulationDebuggerModel::currentLinesByPath() const
{
    InlineValuesByPath linesByPath;
    linesByPath.reserve(qsizetype(files_.size()));
    for (const SourceFile& file : files_) {
        // The string lists are implicitly shared, so this copies no text, and a later edit
        // detaches from the snapshot the pool thread is reading.
        linesByPath.insert(file.path, file.currentLines);
    }
    return linesByPath;
}

void SimulationDebuggerModel::refreshInlineValueCacheAsync(const QVariantList& variables)
{
    // Text and revision are taken together, before the task starts, so the revision describes
    // exactly the text being searched.
    const InlineValuesByPath linesByPath = currentLinesByPath();
    const qint64 revision = textRevision_;
    const qint64 generation = ++inlineValuesGeneration_;
    auto* watcher = new QFutureWatcher<InlineValuesByPath>(this);
    connect(watcher, &QFutureWatcher<InlineValuesByPath>::finished, this,
            [this, watcher, generation, revision, variables] {
                const InlineValuesByPath values = watcher->result();
                watcher->deleteLater();
                // Tested before the revision so that a superseded result cannot start another
                // computation: with calls 4 and 5 under way, 4 ends here and 5 decides.
                if (generation != inlineValuesGeneration_) {
                    return;
                }
                // The text changed meanwhile, so values could land on the wrong rows; the same
                // variables are matched again against the new text.
                if (revision != textRevision_) {
                    refreshInlineValueCacheAsync(variables);
                    return;
                }
                applyInlineValues(values);
                emit linesChanged();
            });
    // Set after the connection so that a quick task cannot finish unnoticed.
    watcher->setFuture(QtConcurrent::run(ComputeInlineValues, variables, linesByPath));
}

}  // namespace quenwick::viewer

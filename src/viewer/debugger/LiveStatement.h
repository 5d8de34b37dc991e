#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// A live edit as LLDB evaluates it in the stopped worker, and the extent of
// the embedded statement that it replaces.
namespace quenwick::viewer {

// The statement with string literals, character literals and comments
// blanked (a line comment cuts the rest), so that only code is searched.
QString CodeOnlyScanCopy(const QString& statement);

// The statement calls a print function (printf, puts, streams, qDebug...).
bool IsPrintingStatement(const QString& statement);

// The edited row's text as LLDB gets it after "expression -- ": trimmed, one
// trailing semicolon dropped; a printing statement writes through the
// builtin printf and is wrapped between the begin and end markers of
// `printToken`. Debian's LLDB rejects __builtin_puts in expressions, so puts
// becomes a printf of the text and a line feed.
QString PrepareLiveStatement(const QString& rowText, const QString& printToken);

// The last embedded line of the statement that begins on `line` (1-based):
// where its brackets close and it ends with ';', '{' or a lone '}'.
int StatementEndLine(const QStringList& embeddedLines, int line);

}  // namespace quenwick::viewer

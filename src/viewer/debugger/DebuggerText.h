#pragma once

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QVariantList>

// Small text helpers of the LLDB dialogue.
namespace quenwick::viewer {

// LLDB's answer without carriage returns, blank lines and the noise lines of
// its standard library members, trimmed.
QString CleanDebuggerText(const QString& text);

// The elements of a JSON array as doubles (0 for a non-number); not an array:
// empty.
QVariantList JsonNumberList(const QJsonValue& value);

// One argument of an LLDB command line, in double quotes. LLDB evaluates a
// backtick even inside quotes, so it is escaped too.
QString LldbQuoted(const QString& text);

// One word of a POSIX shell command line, in single quotes.
QString ShellQuoted(const QString& text);

// The last '/'-separated segment of a path.
QString LastPathSegment(const QString& path);

// Whether the text holds a character that would end an LLDB command line or
// signal the terminal LLDB runs in (any control character but tab), so that
// it cannot be sent as part of a command.
bool HoldsTerminalControlCharacter(const QString& text);

}  // namespace quenwick::viewer

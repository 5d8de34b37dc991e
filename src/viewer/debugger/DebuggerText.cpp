/*
 * Helpers that clean LLDB's answers, read number lists from JSON and prepare text for command
 * lines. Each works on its arguments alone, with no shared state. Quoting does not remove line
 * breaks or other control characters, so HoldsTerminalControlCharacter is a separate check on text
 * meant for a command.
 */
#include "viewer/debugger/DebuggerText.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>

namespace quenwick::viewer {

QString CleanDebuggerText(const QString& text)
{
    // LLDB answers through a terminal, whose line ends are CR LF.
    QString unixText = text;
    unixText.remove(QLatin1Char('\r'));
    QStringList kept;
    for (const QString& line : unixText.split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("DW_TAG_member '_M_t'")) && !line.trimmed().isEmpty()) {
            kept.push_back(line);
        }
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

QVariantList JsonNumberList(const QJsonValue& value)
{
    QVariantList numbers;
    const QJsonArray array = value.toArray();
    numbers.reserve(array.size());
    for (const QJsonValue& element : array) {
        numbers.push_back(QVariant(element.toDouble()));
    }
    return numbers;
}

QString LldbQuoted(const QString& text)
{
    QString quoted = text;
    // Backslashes must be doubled first; done later, this step would also double the ones added
    // before quotes and backticks.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    quoted.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ShellQuoted(const QString& text)
{
    QString quoted = text;
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString LastPathSegment(const QString& path)
{
    // A path without a slash comes back whole, and one that ends in a slash gives an empty text.
    return path.section(QLatin1Char('/'), -1);
}

bool HoldsTerminalControlCharacter(const QString& text)
{
    for (const QChar character : text) {
        if ((character.unicode() < 0x20 && character != QLatin1Char('\t')) || character.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

}  // namespace quenwick::viewer

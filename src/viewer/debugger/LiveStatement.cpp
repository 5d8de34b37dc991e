/*
 * Rewrites an edited source row into an expression that LLDB can evaluate, and finds where an
 * embedded statement ends. PrepareLiveStatement tidies the row and asks IsPrintingStatement, which
 * searches the copy from CodeOnlyScanCopy, whether output must be captured; only then are the
 * calls renamed and the markers added. StatementEndLine is independent of that path and scans the
 * embedded text itself. Nothing is kept between calls but the compiled patterns.
 */
#include "viewer/debugger/LiveStatement.h"

#include "viewer/debugger/DebuggerOutput.h"

#include <QtCore/QRegularExpression>

namespace quenwick::viewer {

namespace live_statement_detail {

// The stream names count only with std:: before them, so a bare cout is not taken as printing.
const QRegularExpression& PrintCallPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(\b(?:__builtin_)?(?:printf|fprintf|puts|fputs)\s*\(|\bstd::(?:printf|fprintf|puts|cout|cerr|clog)\b|)"
        R"(\bq(?:Debug|Info|Warning|Critical)\s*\()"));
    return pattern;
}

// The lookahead leaves the opening parenthesis in place, so only the name is replaced. The
// character class before it rules out members and other scopes, such as log.printf( or p->printf(,
// and also __builtin_printf(, whose underscore precedes the name.
const QRegularExpression& PrintfNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((^|[^A-Za-z0-9_.>:])(?:std::)?printf(?=\s*\())"));
    return pattern;
}

// This match includes the opening parenthesis, because the replacement brings its own along with
// the format: puts(text) becomes __builtin_printf("%s\n", text).
const QRegularExpression& PutsCallPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((^|[^A-Za-z0-9_.>:])(?:std::)?puts\s*\()"));
    return pattern;
}

// Each match keeps the character before the name (capture 1) and has the
// rest replaced by `replacement`, taken literally.
QString ReplaceCalls(const QString& statement, const QRegularExpression& pattern, const QString& replacement)
{
    QString result;
    qsizetype copiedTo = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(statement);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(statement).mid(copiedTo, match.capturedStart() - copiedTo);
        result += match.captured(1) + replacement;
        copiedTo = match.capturedEnd();
    }
    result += QStringView(statement).mid(copiedTo);
    return result;
}

}  // namespace live_statement_detail

QString CodeOnlyScanCopy(const QString& statement)
{
    enum class State { Outside, BlockComment, Literal };
    QString copy = statement;
    State state = State::Outside;
    QChar quote;
    for (qsizetype at = 0; at < copy.size(); ++at) {
        const QChar character = copy[at];
        const QChar next = at + 1 < copy.size() ? copy[at + 1] : QChar();
        switch (state) {
        case State::Outside:
            if (character == QLatin1Char('"') || character == QLatin1Char('\'')) {
                quote = character;
                state = State::Literal;
                copy[at] = QLatin1Char(' ');
            } else if (character == QLatin1Char('/') && next == QLatin1Char('/')) {
                copy.truncate(at);
                return copy;
            } else if (character == QLatin1Char('/') && next == QLatin1Char('*')) {
                copy[at] = copy[at + 1] = QLatin1Char(' ');
                ++at;
                state = State::BlockComment;
            }
            break;
        case State::BlockComment:
            copy[at] = QLatin1Char(' ');
            if (character == QLatin1Char('*') && next == QLatin1Char('/')) {
                copy[at + 1] = QLatin1Char(' ');
                ++at;
                state = State::Outside;
            }
            break;
        case State::Literal:
            copy[at] = QLatin1Char(' ');
            // An escaped character is skipped together with its backslash; otherwise the \" inside
            // a string would end the literal early.
            if (character == QLatin1Char('\\') && at + 1 < copy.size()) {
                copy[at + 1] = QLatin1Char(' ');
                ++at;
            } else if (character == quote) {
                state = State::Outside;
            }
            break;
        }
    }
    return copy;
}

bool IsPrintingStatement(const QString& statement)
{
    return live_statement_detail::PrintCallPattern().match(CodeOnlyScanCopy(statement)).hasMatch();
}

QString PrepareLiveStatement(const QString& rowText, const QString& printToken)
{
    using namespace live_statement_detail;
    QString statement = rowText.trimmed();
    // The text becomes an operand inside parentheses below, where a semicolon would be a syntax
    // error.
    if (statement.endsWith(QLatin1Char(';'))) {
        statement.chop(1);
    }
    if (printToken.isEmpty() || !IsPrintingStatement(statement)) {
        return statement;
    }
    statement = ReplaceCalls(statement, PrintfNamePattern(), QStringLiteral("__builtin_printf"));
    statement = ReplaceCalls(statement, PutsCallPattern(), QStringLiteral(R"(__builtin_printf("%s\n", )"));
    // The comma operator runs begin marker, statement and end marker in that order within one
    // expression, and the casts to void let the statement have any type or none. All three texts
    // go into a single arg call, so a %2 inside the statement, as in printf("%2d", n), is not
    // taken for a placeholder.
    return QStringLiteral("(void)(__builtin_printf(\"%1\\n\"), (void)(%2), __builtin_printf(\"%3\\n\"))")
        .arg(DebugPrintBeginMarker(printToken), statement, DebugPrintEndMarker(printToken));
}

int StatementEndLine(const QStringList& embeddedLines, int line)
{
    int parentheses = 0;
    int brackets = 0;
    bool openerSeen = false;
    for (int current = line; current <= embeddedLines.size(); ++current) {
        const QString& text = embeddedLines[current - 1];
        // The quote state starts afresh on each line, while the bracket counts carry over.
        QChar quote;
        for (qsizetype at = 0; at < text.size(); ++at) {
            const QChar character = text[at];
            if (!quote.isNull()) {
                if (character == QLatin1Char('\\')) {
                    ++at;
                } else if (character == quote) {
                    quote = QChar();
                }
            } else if (character == QLatin1Char('"') || character == QLatin1Char('\'')) {
                quote = character;
            } else if (character == QLatin1Char('(')) {
                ++parentheses;
                openerSeen = true;
            } else if (character == QLatin1Char(')')) {
                --parentheses;
            } else if (character == QLatin1Char('[')) {
                ++brackets;
                openerSeen = true;
            } else if (character == QLatin1Char(']')) {
                --brackets;
            }
        }
        if (parentheses > 0 || brackets > 0) {
            continue;
        }
        const QString trimmed = text.trimmed();
        // As long as no bracket has been opened, the scan goes at most one line past the first.
        if (trimmed.endsWith(QLatin1Char(';')) || trimmed.endsWith(QLatin1Char('{')) || trimmed == QStringLiteral("}") ||
            (current > line && !openerSeen)) {
            return current;
        }
    }
    // With no end found before the text runs out, the statement counts as one line.
    return line;
}

}  // namespace quenwick::viewer

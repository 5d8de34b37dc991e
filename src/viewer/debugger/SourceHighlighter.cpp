/*
 * Turns one line of C++ into a coloured HTML fragment and tells code lines from the rest. The text
 * is escaped first, then regular expressions wrap literals, numbers and keywords in spans, and the
 * line comment is wrapped last. Since each pass rereads the markup of the ones before it, that
 * markup must not contain anything a later pattern matches.
 */
#include "viewer/debugger/SourceHighlighter.h"

#include <QtCore/QRegularExpression>

namespace quenwick::viewer {

namespace source_highlighter_detail {

struct ThemeColours {
    const char* literal;
    const char* number;
    const char* keyword;
    const char* comment;
};

// The number pass runs over the literal span, so the literal colour must not be digits alone:
// "#123456" would be matched as a number and break the tag.
constexpr ThemeColours kDark{"#e9b86c", "#d9a0e8", "#80b9ef", "#91a092"};
constexpr ThemeColours kLight{"#8a4f27", "#8b3fa3", "#235f9e", "#6b786b"};

const QRegularExpression& LiteralPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((".*?"|'.*?'))"));
    return pattern;
}

const QRegularExpression& NumberPattern()
{
    // The word boundaries take "1.5f" as a whole but leave the digit in "x2" alone.
    static const QRegularExpression pattern(QStringLiteral(R"(\b([0-9]+(?:\.[0-9]+)?[fFuUlL]*)\b)"));
    return pattern;
}

const QRegularExpression& KeywordPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(\b(auto|bool|break|case|catch|class|const|constexpr|continue|default|do|double|else|enum|explicit|)"
        R"(false|float|for|if|inline|int|namespace|noexcept|nullptr|private|protected|public|return|sizeof|)"
        R"(static|struct|switch|template|this|throw|true|try|typename|using|void|while)\b)"));
    return pattern;
}

QString Span(const char* colour)
{
    // arg() fills %1 with the colour and leaves \1 for the regular expression to replace with its
    // capture.
    return QStringLiteral("<span style=\"color:%1\">\\1</span>").arg(QLatin1String(colour));
}

}  // namespace source_highlighter_detail

QString HighlightSourceLine(const QString& text, bool dark)
{
    using namespace source_highlighter_detail;
    const ThemeColours& colours = dark ? kDark : kLight;

    QString html = text;
    // The ampersand goes first; done last, it would turn the "&lt;" made from '<' into "&amp;lt;".
    html.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    html.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    html.replace(QLatin1Char('>'), QStringLiteral("&gt;"));

    html.replace(LiteralPattern(), Span(colours.literal));
    html.replace(NumberPattern(), Span(colours.number));
    html.replace(KeywordPattern(),
                 QStringLiteral("<span style=\"color:%1;font-weight:600\">\\1</span>")
                     .arg(QLatin1String(colours.keyword)));

    // Numbers and keywords after the slashes keep their inner spans, so the comment colour shows
    // on the rest.
    const qsizetype comment = html.indexOf(QStringLiteral("//"));
    if (comment >= 0) {
        html = html.left(comment) + QStringLiteral("<span style=\"color:%1\">").arg(QLatin1String(colours.comment)) +
               html.mid(comment) + QStringLiteral("</span>");
    }
    return QStringLiteral("<pre style=\"margin:0; white-space:pre\">%1</pre>").arg(html);
}

bool IsCodeLine(const QString& text)
{
    // Just an exact lone brace is ruled out after trimming; "};" still counts as code.
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith(QStringLiteral("//")) && !trimmed.startsWith(QLatin1Char('#')) &&
           trimmed != QStringLiteral("{") && trimmed != QStringLiteral("}");
}

}  // namespace quenwick::viewer

/*
 * Turns the variables of a stopped frame into label texts, one string per source line.
 * ComputeInlineValues builds the matchers once and then tries them on each line of each file, so
 * no pattern is rebuilt per line. The functions share no state and work only on their arguments.
 */
#include "viewer/debugger/InlineValues.h"

#include <QtCore/QVariantMap>

namespace quenwick::viewer {

namespace inline_values_detail {

constexpr int kLabelsPerLine = 3;

}  // namespace inline_values_detail

QList<InlineValueMatcher> InlineValueMatchers(const QList<QPair<QString, QString>>& namesAndValues)
{
    QList<InlineValueMatcher> matchers;
    matchers.reserve(namesAndValues.size());
    for (const auto& [name, value] : namesAndValues) {
        if (name.isEmpty() || name == QStringLiteral("this")) {
            continue;
        }
        // The name is escaped, so characters special to a pattern count literally. With the name i
        // and the value 3 the label is "i = 3"; a[i] matches, while index does not, because the n
        // after its i is an identifier character.
        matchers.push_back({name + QStringLiteral(" = ") + value,
                            QRegularExpression(QStringLiteral("(^|[^A-Za-z0-9_])%1([^A-Za-z0-9_]|$)")
                                                   .arg(QRegularExpression::escape(name)))});
    }
    return matchers;
}

QList<InlineValueMatcher> InlineValueMatchersFromVariables(const QVariantList& variables)
{
    QList<QPair<QString, QString>> namesAndValues;
    namesAndValues.reserve(variables.size());
    for (const QVariant& variable : variables) {
        const QVariantMap map = variable.toMap();
        namesAndValues.push_back({map.value(QStringLiteral("name")).toString(),
                                  map.value(QStringLiteral("value")).toString()});
    }
    return InlineValueMatchers(namesAndValues);
}

QString InlineValueForLine(const QList<InlineValueMatcher>& matchers, const QString& text)
{
    QStringList labels;
    for (const InlineValueMatcher& matcher : matchers) {
        // Earlier variables win: once three labels are found, the later matchers are not tried.
        if (labels.size() == inline_values_detail::kLabelsPerLine) {
            break;
        }
        if (matcher.pattern.match(text).hasMatch()) {
            labels.push_back(matcher.label);
        }
    }
    return labels.join(QStringLiteral("   "));
}

InlineValuesByPath ComputeInlineValues(const QVariantList& variables, const InlineValuesByPath& linesByPath)
{
    const QList<InlineValueMatcher> matchers = InlineValueMatchersFromVariables(variables);
    InlineValuesByPath values;
    values.reserve(linesByPath.size());
    for (auto file = linesByPath.cbegin(); file != linesByPath.cend(); ++file) {
        QStringList lineValues;
        lineValues.reserve(file.value().size());
        for (const QString& line : file.value()) {
            // A line without a match still gets an empty string, so each result keeps the index of
            // its line.
            lineValues.push_back(InlineValueForLine(matchers, line));
        }
        values.insert(file.key(), lineValues);
    }
    return values;
}

}  // namespace quenwick::viewer
